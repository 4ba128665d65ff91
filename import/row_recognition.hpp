// Row recognition: finds plate records in a table of text cells, through a
// header row's titles where the table has one, else in the template layout
// (plate first) or the system layout (row number first), and reports what it
// did (import_report.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/plate_field.hpp"
#include "core/plate_row.hpp"
#include "core/plate_row_view.hpp"
#include "import/cell_rows.hpp"
#include "import/date_text.hpp"
#include "import/import_report.hpp"
#include "import/status_words.hpp"

namespace lpr {

// The longest plate, trimmed, in bytes, that a system row may hold. Plates
// are a dozen characters; a cell far longer is a note, a title or a file
// that is no plate list, and its row is not a record.
inline constexpr std::size_t kPlateTextBudget = 1024;

// A header row is looked for among the table's first rows (sheet rows from
// the top of the used range, or CSV lines).
inline constexpr std::uint32_t kHeaderSearchRows = 30;

// The cells up to and including the last non-blank one.
std::size_t usedCellCount(const CellRows& rows, std::size_t row);

// At least seven used cells, an all-digit first cell and a second cell (the
// plate) within kPlateTextBudget.
bool isSystemRow(const CellRows& rows, std::size_t row);

// A first cell (the plate) without white space and within kPlateTextBudget,
// and a second cell empty or all digits: the test of a table without a
// header row, where header and title rows must fail it.
bool isTemplateRow(const CellRows& rows, std::size_t row);

// The rows a reader keeps for recognition: those within the header search
// and those that hold a value. Blank rows past them tell nothing.
bool mayMatterToRecognition(const CellRows& rows, std::size_t row);

// The trimmed text, or the empty text for an empty or "-" date.
std::string_view cleanDateText(std::string_view text);

// The cell each field is read from; kNoColumn reads as empty.
inline constexpr std::size_t kNoColumn = std::numeric_limits<std::size_t>::max();
struct ColumnMap {
  std::array<std::size_t, kPlateFields.size()> field{};
  std::size_t surname = kNoColumn;  // joined after the owner ("nombre" + "apellidos")

  std::size_t of(PlateField f) const { return field[static_cast<std::size_t>(f)]; }
};

// The columns chosen for a whole table, the rows that hold a record, and
// the start and end texts that recognition wrote rather than found (dates
// converted once, not at every pass over the rows).
struct RecognizedRows {
  ColumnMap columns;
  std::vector<std::uint32_t> rows;  // table row indexes, in order

  // Record `index`'s written start (bound 0) or end (1); the empty text
  // when the cell is stored as it stands (a written date is never empty).
  std::string_view writtenDate(std::size_t index, std::size_t bound) const {
    if (writtenAt.empty()) return {};
    const std::uint32_t at = writtenAt[2 * index + bound];
    if (at == kNotWritten) return {};
    return {written[at].data(), kStoredDateLength};
  }

  // Each record's status, read once: the word in its cell normalised.
  std::vector<bool> inactive;

  static constexpr std::uint32_t kNotWritten = 0xFFFFFFFF;
  std::vector<std::uint32_t> writtenAt;  // two indexes into `written` per record once any is written; else empty
  std::vector<StoredDateText> written;   // the written texts, each converted into its place here
};

// Finds the header row or the layout, and the record rows. With a report,
// also fills in the layout and columns, the rows read, taken and left out,
// and the values changed or kept on the way.
// Columns the user chose instead of those recognition finds: records are
// the rows after `headerRow` (a source row number; 0 for none) whose cell
// in the plate column looks like a plate, or with `everyPlate`, is not blank
// (rows this system wrote itself, whatever plates they hold).
struct ColumnChoice {
  ColumnMap columns;
  std::uint32_t headerRow = 0;
  bool everyPlate = false;
};

// With a choice, reads through its columns instead of finding them.
RecognizedRows findPlateRows(const CellRows& rows, ImportReport* report = nullptr,
                             const ColumnChoice* choice = nullptr);

// Buffers for the fields of one row that are written rather than viewed.
struct FieldBuffers {
  std::string start;
  std::string end;
  std::string owner;
};

// The six fields of the record at `index` of the recognised rows, read
// through the column map: trimmed cells, the dates and status recognition
// wrote for it. The views point into the table, the recognised rows or the
// buffers.
PlateRowView readRecognizedRow(const CellRows& rows, const RecognizedRows& recognized, std::size_t index,
                               FieldBuffers& buffers);

// The recognised rows of a table as a row source, without building records.
// The table must outlive the source.
class RecognizedRowSource final : public PlateRowSource {
 public:
  RecognizedRowSource(const CellRows& table, RecognizedRows recognized)
      : table_(table), recognized_(std::move(recognized)) {}

  std::size_t size() const override { return recognized_.rows.size(); }
  PlateRowView row(std::size_t index) const override { return readRecognizedRow(table_, recognized_, index, buffers_); }

 private:
  const CellRows& table_;
  RecognizedRows recognized_;
  mutable FieldBuffers buffers_;
};

// The records of recognised rows, in row order, each with a fresh id.
std::vector<PlateRow> plateRecordsOf(const CellRows& rows, const RecognizedRows& recognized);

// The plate records of the table, in row order, each with a fresh id.
std::vector<PlateRow> recognizePlateRows(const CellRows& rows, ImportReport* report = nullptr);

}  // namespace lpr

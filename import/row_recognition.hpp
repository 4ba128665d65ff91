// Row recognition: finds plate records in a table of text cells, in the
// template layout (plate first) or the system layout (row number first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/plate_row.hpp"
#include "core/plate_row_view.hpp"
#include "import/cell_rows.hpp"

namespace lpr {

// The longest plate, trimmed, in bytes, that a row may hold to pass either
// layout's test. Plates are a dozen characters; a cell far longer is a note,
// a title or a file that is no plate list, and its row is not a record.
inline constexpr std::size_t kPlateTextBudget = 1024;

// The cells up to and including the last non-blank one.
std::size_t usedCellCount(const CellRows& rows, std::size_t row);

// At least seven used cells, an all-digit first cell and a second cell (the
// plate) within kPlateTextBudget.
bool isSystemRow(const CellRows& rows, std::size_t row);

// A first cell (the plate) without white space and within kPlateTextBudget,
// and a second cell empty or all digits.
bool isTemplateRow(const CellRows& rows, std::size_t row);

// A row that passes either layout's test: any other row gives no record,
// whichever layout the table turns out to have.
bool mayHoldPlateRecord(const CellRows& rows, std::size_t row);

// "Inactive" for inactive, inactiva, inactivo or 0 (any case), else "Active".
std::string_view normalizeStatus(std::string_view text);

// The trimmed text, or the empty text for an empty or "-" date.
std::string_view cleanDateText(std::string_view text);

// The layout chosen for a whole table, and the rows that hold a record: those
// that pass the layout's test and whose plate, card or owner is not blank.
struct RecognizedRows {
  bool systemLayout = false;
  std::vector<std::uint32_t> rows;  // table row indexes, in order
};
RecognizedRows findPlateRows(const CellRows& rows);

// The six fields of one table row, read by the layout's column map: trimmed
// cells, cleaned dates, the normalised status. The views point into the table,
// except a start or end converted from a day serial, which is written into
// the matching buffer.
PlateRowView readPlateFields(const CellRows& rows, bool systemLayout, std::size_t row, std::string& startBuffer,
                             std::string& endBuffer);

// The recognised rows of a table as a row source, without building records.
// The table must outlive the source.
class RecognizedRowSource final : public PlateRowSource {
 public:
  RecognizedRowSource(const CellRows& table, RecognizedRows recognized)
      : table_(table), recognized_(std::move(recognized)) {}

  std::size_t size() const override { return recognized_.rows.size(); }
  PlateRowView row(std::size_t index) const override {
    return readPlateFields(table_, recognized_.systemLayout, recognized_.rows[index], startBuffer_, endBuffer_);
  }

 private:
  const CellRows& table_;
  RecognizedRows recognized_;
  mutable std::string startBuffer_;
  mutable std::string endBuffer_;
};

// The plate records of the table, in row order, each with a fresh id.
std::vector<PlateRow> recognizePlateRows(const CellRows& rows);

}  // namespace lpr

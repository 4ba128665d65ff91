// What an import did, beside the rows it gives: which sheet was read, where
// the columns were found, which rows were left out and why, and which values
// were changed or left as they were. Plain data, made by the core for every
// caller (the page, lpr-convert --json and its messages).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/plate_field.hpp"

namespace lpr {

// Why a row that holds a value gave no record.
inline constexpr std::string_view kNoPlateReason = "sin matrícula";
inline constexpr std::string_view kNotAPlateReason = "no parece una matrícula";

// How the columns of the records were found.
enum class ColumnLayout : std::uint8_t {
  HeaderRow,  // by the titles of a header row
  Template,   // no header row: plate, card, owner, start, end, status
  System,     // the system CSV's own: row number, then the six fields
};

// Where one field's column came from.
enum class ColumnSource : std::uint8_t {
  Title,       // its title in the header row
  TitleAbove,  // its title in the row just above (a header of two rows)
  Position,    // its place counted from the plate's column, or the layout's
  Chosen,      // chosen by the user (ImportChoices)
  None,        // no column: the field reads as empty
};

struct FieldColumn {
  ColumnSource source = ColumnSource::None;
  std::size_t column = 0;  // cell position in the table, from 0
};

// A row that holds a value but gave no record.
struct LeftOutRow {
  std::uint32_t sourceRow;         // sheet row or CSV line, from 1
  std::vector<std::string> cells;  // up to its last non-blank cell
  std::string_view reason;         // kNoPlateReason or kNotAPlateReason
};

// What a report lists at most, so that a file of junk costs no more than
// its table: left-out rows past either bound, and kept values past the
// third, are counted but not listed.
inline constexpr std::size_t kListedLeftOutRows = 100000;
inline constexpr std::size_t kListedLeftOutText = std::size_t{32} << 20;  // bytes of cell text
inline constexpr std::size_t kListedKeptValues = 10000;                   // different texts of each kind

// A value kept as it was: an unknown status word (read as Active) or a date
// in no known form. Each text once, with where it first stood and how often.
struct KeptValue {
  std::string text;
  std::uint32_t firstSourceRow;
  std::size_t count;
};

struct ImportReport {
  // The file's reading, for a CSV file not read as UTF-8 with commas.
  std::string readingNote;

  // Workbooks: the sheet read, the sheet chosen first when it gave no record
  // and another was read instead, and every other sheet in workbook order.
  bool fromWorkbook = false;
  std::string sheet;
  std::optional<std::string> chosenSheetWithoutRecords;
  std::vector<std::string> otherSheets;

  ColumnLayout layout = ColumnLayout::Template;
  std::uint32_t headerRow = 0;           // source row of the header row; 0 without one
  std::vector<std::string> headerCells;  // its cells, trimmed, up to the last non-blank one
  std::array<FieldColumn, kPlateFields.size()> columns{};
  // The column of "apellidos" joined to an owner column titled "nombre".
  std::optional<std::size_t> surnameColumn;

  std::size_t rowsRead = 0;         // rows that hold a value, the header's included
  std::size_t rowsTaken = 0;        // rows that gave a record
  std::size_t rowsLeftOut = 0;      // rows after the header that hold a value but gave none
  std::vector<LeftOutRow> leftOut;  // the first of them, within kListedLeftOutRows and kListedLeftOutText
  std::size_t leftOutText = 0;      // bytes of cell text in leftOut

  std::size_t datesConverted = 0;       // start and end texts written in the stored form
  std::size_t endsSetToDayEnd = 0;      // ends given as a day alone, now at 23:59:59
  std::size_t statusWordsRead = 0;      // statuses other than "Active" and "Inactive" read as one
  std::vector<KeptValue> statusesKept;  // within kListedKeptValues texts
  std::vector<KeptValue> datesKept;
  std::size_t statusesKeptUnlisted = 0;  // cells whose text came past the list's end
  std::size_t datesKeptUnlisted = 0;

  const FieldColumn& columnOf(PlateField field) const { return columns[static_cast<std::size_t>(field)]; }
};

// The message when a file gave no record: "No se han encontrado matrículas
// en el archivo." and what was read and looked for.
std::string noPlatesFoundText(const ImportReport& report);

// The short form of the report, one line each, for a person: the sheet
// read (when the workbook has others), the header row and each field's
// column, the rows left out (at most `listedRows` of them, then a count),
// the values changed and those kept as they were. Nothing for a plain file
// read without a word to say.
std::vector<std::string> reportLines(const ImportReport& report, std::size_t listedRows);

}  // namespace lpr

// Row recognition: picks the column layout once for the whole table (the
// system layout when any row is numbered and reaches the status column, the
// template layout otherwise) and turns every row that passes the layout's
// test into a plate record. Finding the rows and reading a row's fields are
// apart, so that a caller can read the fields as views straight from the
// table (RecognizedRowSource) instead of building records.
#include "import/row_recognition.hpp"

#include <fast_float/fast_float.h>

#include "core/text/text.hpp"
#include "import/serial_date.hpp"

namespace lpr {
namespace {

// Cell positions of the record fields, counted from 0.
struct ColumnMap {
  std::size_t plate;
  std::size_t card;
  std::size_t owner;
  std::size_t start;
  std::size_t end;
  std::size_t status;
};
constexpr ColumnMap kTemplateColumns{0, 1, 2, 3, 4, 5};
constexpr ColumnMap kSystemColumns{1, 2, 3, 4, 5, 6};  // cell 0 holds the row number

// The status column of the system layout is the seventh cell.
constexpr std::size_t kSystemRowMinimumCells = 7;

constexpr std::string_view kInactiveWords[] = {"inactive", "inactiva", "inactivo", "0"};

bool isBlank(std::string_view cell) { return cell.empty() || trimField(cell).empty(); }

bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool equalsAsciiLowerCased(std::string_view text, std::string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerWord[i]) return false;
  }
  return true;
}

// True when some cell at `from` or beyond is non-blank.
bool hasUsedCellFrom(const CellRows& rows, std::size_t row, std::size_t from) {
  for (std::size_t column = rows.storedCellCount(row); column > from; --column) {
    if (!isBlank(rows.cell(row, column - 1))) return true;
  }
  return false;
}

// A start or end cell. A workbook number strictly between 20000 and 80000 is
// a day serial that lost its date format, and is written as a date-time
// into the buffer.
std::string_view readDateCell(const CellRows& rows, std::size_t row, std::size_t column, std::string& buffer) {
  const std::string_view cell = rows.cell(row, column);
  if (rows.isPlainNumber(row, column)) {
    double value = 0;
    const auto result = fast_float::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (result.ec == std::errc() && result.ptr == cell.data() + cell.size() && looksLikeDaySerial(value)) {
      buffer = formatDateTime(serialToDateTime(value, rows.date1904()));
      return buffer;
    }
  }
  return cleanDateText(cell);
}

}  // namespace

std::size_t usedCellCount(const CellRows& rows, std::size_t row) {
  std::size_t count = rows.storedCellCount(row);  // the padding after is blank
  while (count > 0 && isBlank(rows.cell(row, count - 1))) --count;
  return count;
}

bool isSystemRow(const CellRows& rows, std::size_t row) {
  return isAsciiDigits(trimField(rows.cell(row, 0))) && trimField(rows.cell(row, 1)).size() <= kPlateTextBudget &&
         hasUsedCellFrom(rows, row, kSystemRowMinimumCells - 1);
}

bool isTemplateRow(const CellRows& rows, std::size_t row) {
  const std::string_view plate = trimField(rows.cell(row, 0));
  if (plate.empty() || plate.size() > kPlateTextBudget || containsWhiteSpace(plate)) return false;
  const std::string_view card = trimField(rows.cell(row, 1));
  return card.empty() || isAsciiDigits(card);
}

bool mayHoldPlateRecord(const CellRows& rows, std::size_t row) {
  return isTemplateRow(rows, row) || isSystemRow(rows, row);
}

std::string_view normalizeStatus(std::string_view text) {
  const std::string_view trimmed = trimField(text);
  if (isAscii(trimmed)) {
    // Default lower-casing of ASCII text is ASCII lower-casing.
    for (const std::string_view word : kInactiveWords) {
      if (equalsAsciiLowerCased(trimmed, word)) return kStatusInactive;
    }
    return kStatusActive;
  }
  const std::string lowered = toLowerFull(trimmed);
  for (const std::string_view word : kInactiveWords) {
    if (lowered == word) return kStatusInactive;
  }
  return kStatusActive;
}

std::string_view cleanDateText(std::string_view text) {
  const std::string_view trimmed = trimField(text);
  return trimmed == "-" ? std::string_view() : trimmed;
}

RecognizedRows findPlateRows(const CellRows& rows) {
  RecognizedRows found;
  const std::size_t rowCount = rows.rowCount();
  bool systemLayout = false;
  for (std::size_t row = 0; row < rowCount && !systemLayout; ++row) systemLayout = isSystemRow(rows, row);
  found.systemLayout = systemLayout;
  found.rows.reserve(rowCount);  // pages never written cost no memory
  const ColumnMap& columns = systemLayout ? kSystemColumns : kTemplateColumns;

  for (std::size_t row = 0; row < rowCount; ++row) {
    if (!(systemLayout ? isSystemRow(rows, row) : isTemplateRow(rows, row))) continue;
    if (isBlank(rows.cell(row, columns.plate)) && isBlank(rows.cell(row, columns.card)) &&
        isBlank(rows.cell(row, columns.owner))) {
      continue;
    }
    // A table holds far fewer than 2^32 rows: each row takes at least eight
    // bytes of memory, and a workbook sheet at most 2^20 rows.
    found.rows.push_back(static_cast<std::uint32_t>(row));
  }
  return found;
}

PlateRowView readPlateFields(const CellRows& rows, bool systemLayout, std::size_t row, std::string& startBuffer,
                             std::string& endBuffer) {
  const ColumnMap& columns = systemLayout ? kSystemColumns : kTemplateColumns;
  PlateRowView fields;
  fields.plate = trimField(rows.cell(row, columns.plate));
  fields.card = trimField(rows.cell(row, columns.card));
  fields.owner = trimField(rows.cell(row, columns.owner));
  fields.start = readDateCell(rows, row, columns.start, startBuffer);
  fields.end = readDateCell(rows, row, columns.end, endBuffer);
  fields.status = normalizeStatus(rows.cell(row, columns.status));
  return fields;
}

std::vector<PlateRow> recognizePlateRows(const CellRows& rows) {
  const RecognizedRowSource source(rows, findPlateRows(rows));
  std::vector<PlateRow> records;
  records.reserve(source.size());
  for (std::size_t index = 0; index < source.size(); ++index) {
    const PlateRowView view = source.row(index);
    PlateFields fields;
    fields.plate = view.plate;
    fields.card = view.card;
    fields.owner = view.owner;
    fields.start = view.start;
    fields.end = view.end;
    fields.status = view.status;
    records.push_back(newPlateRow(std::move(fields)));
  }
  return records;
}

}  // namespace lpr

// Tab-separated text in and out (delimited_text.hpp), and the choice between
// it and CSV.
#include "import/clipboard_rows.hpp"

#include "core/user_texts.hpp"
#include "import/delimited_text.hpp"
#include "import/row_recognition.hpp"

namespace lpr {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kTab = '\t';

// True when the first line holds a tab outside quotes. A quote opens a
// quoted run at the start of a cell (tab- or comma-separated) only.
bool firstLineHasTab(std::string_view text) {
  bool quoted = false;
  bool cellStart = true;
  bool justClosed = false;  // a quote right after a closing one is a doubled quote
  for (const char character : text) {
    if (quoted) {
      if (character == '"') {
        quoted = false;
        justClosed = true;
      }
      continue;
    }
    if (character == '"' && (cellStart || justClosed)) {
      quoted = true;
      justClosed = false;
      continue;
    }
    justClosed = false;
    if (character == '\t') return true;
    if (character == '\n' || character == '\r') return false;
    cellStart = character == ',';
  }
  return false;
}

// The header writeClipboardRows puts first: the fields' titles in order.
bool startsWithOwnHeader(const CellRows& cells) {
  if (cells.rowCount() == 0 || cells.storedCellCount(0) != kPlateFields.size()) return false;
  for (const PlateFieldInfo& info : kPlateFields) {
    if (cells.cell(0, info.templateColumn) != info.title) return false;
  }
  return true;
}

}  // namespace

std::string writeClipboardRows(const std::vector<const PlateRow*>& rows) {
  std::string out = "Matrícula\tTarjeta\tPropietario\tInicio\tFin\tEstado\r\n";
  for (const PlateRow* row : rows) {
    for (const PlateField field :
         {PlateField::Plate, PlateField::Card, PlateField::Owner, PlateField::Start, PlateField::End}) {
      appendDelimitedField(out, fieldOf(*row, field), kTab);
      out += '\t';
    }
    appendDelimitedField(out, statusLabel(row->status), kTab);
    out += "\r\n";
  }
  return out;
}

CellRows readClipboardCells(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  CellRows cells;
  readDelimitedText(
      text,
      firstLineHasTab(text) ? DelimitedDialect{kTab, QuoteStyle::Clipboard} : DelimitedDialect{',', QuoteStyle::Csv},
      cells);
  return cells;
}

std::vector<PlateRow> readClipboardRows(std::string_view text) {
  const CellRows cells = readClipboardCells(text);
  if (!startsWithOwnHeader(cells)) return recognizePlateRows(cells);
  // Rows this page copied read back as they were, whatever plates they hold.
  ColumnChoice own;
  for (const PlateFieldInfo& info : kPlateFields)
    own.columns.field[static_cast<std::size_t>(info.field)] = info.templateColumn;
  own.headerRow = cells.sourceRowNumber(0);
  own.everyPlate = true;
  return plateRecordsOf(cells, findPlateRows(cells, nullptr, &own));
}

}  // namespace lpr

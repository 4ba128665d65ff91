// Tab-separated text in and out (delimited_text.hpp), and the choice between
// it and CSV.
#include "import/clipboard_rows.hpp"

#include <algorithm>
#include <array>

#include "core/user_texts.hpp"
#include "import/delimited_text.hpp"
#include "import/row_recognition.hpp"

namespace lpr {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kTab = '\t';
constexpr std::string_view kLineEnd = "\r\n";

// The fields in template column order, the order pasted rows are read in.
constexpr std::array<PlateFieldInfo, kPlateFields.size()> kTemplateOrder = [] {
  std::array<PlateFieldInfo, kPlateFields.size()> order = kPlateFields;
  std::sort(order.begin(), order.end(), [](const PlateFieldInfo& left, const PlateFieldInfo& right) {
    return left.templateColumn < right.templateColumn;
  });
  return order;
}();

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
  std::string out;
  for (std::size_t column = 0; column < kTemplateOrder.size(); ++column) {
    if (column != 0) out += kTab;
    out += kTemplateOrder[column].title;
  }
  out += kLineEnd;
  for (const PlateRow* row : rows) {
    for (std::size_t column = 0; column < kTemplateOrder.size(); ++column) {
      const PlateFieldInfo& info = kTemplateOrder[column];
      if (column != 0) out += kTab;
      const std::string_view text = fieldOf(*row, info.field);
      appendDelimitedField(out, info.kind == PlateFieldKind::Status ? statusLabel(text) : text, kTab);
    }
    out += kLineEnd;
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

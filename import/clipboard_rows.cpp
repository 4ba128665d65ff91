// Tab-separated text in and out, and the choice between it and CSV.
#include "import/clipboard_rows.hpp"

#include "core/user_texts.hpp"
#include "import/csv_reader.hpp"
#include "import/row_recognition.hpp"

namespace lpr {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void appendCell(std::string& out, std::string_view cell) {
  if (cell.find_first_of("\t\r\n\"") == std::string_view::npos) {
    out += cell;
    return;
  }
  out += '"';
  for (const char character : cell) {
    if (character == '"') out += '"';
    out += character;
  }
  out += '"';
}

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

CellRows readTabSeparated(std::string_view text) {
  CellRows cells;
  std::string cell;
  std::size_t at = 0;
  const std::size_t size = text.size();
  cells.addRow();
  while (at < size) {
    cell.clear();
    if (text[at] == '"') {
      // Quoted: up to the quote that is not doubled; line ends inside are LF.
      ++at;
      while (at < size) {
        const char character = text[at];
        if (character == '"') {
          if (at + 1 < size && text[at + 1] == '"') {
            cell += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        if (character == '\r') {
          cell += '\n';
          at += (at + 1 < size && text[at + 1] == '\n') ? 2 : 1;
          continue;
        }
        cell += character;
        ++at;
      }
    }
    // Unquoted text, or what follows a closing quote, up to the cell's end.
    while (at < size && text[at] != '\t' && text[at] != '\r' && text[at] != '\n') cell += text[at++];
    cells.addCell(cell);
    if (at >= size) break;
    if (text[at] == '\t') {
      ++at;
      if (at == size) cells.addCell("");
      continue;
    }
    // A line end: CR LF, CR or LF; the last one starts no row.
    at += (text[at] == '\r' && at + 1 < size && text[at + 1] == '\n') ? 2 : 1;
    if (at < size) cells.addRow();
  }
  return cells;
}

}  // namespace

std::string writeClipboardRows(const std::vector<const PlateRow*>& rows) {
  std::string out = "Matrícula\tTarjeta\tPropietario\tInicio\tFin\tEstado\r\n";
  for (const PlateRow* row : rows) {
    for (const PlateField field :
         {PlateField::Plate, PlateField::Card, PlateField::Owner, PlateField::Start, PlateField::End}) {
      appendCell(out, fieldOf(*row, field));
      out += '\t';
    }
    appendCell(out, statusLabel(row->status));
    out += "\r\n";
  }
  return out;
}

CellRows readClipboardCells(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (firstLineHasTab(text)) return readTabSeparated(text);
  return parseCsvText(text);
}

std::vector<PlateRow> readClipboardRows(std::string_view text) { return recognizePlateRows(readClipboardCells(text)); }

}  // namespace lpr

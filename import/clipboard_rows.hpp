// Rows on the clipboard, as spreadsheet applications exchange them: copied
// rows become tab-separated text with a header row in the template's column
// order; pasted text (tab-separated, or CSV as a text editor holds it) is
// read into cells and recognised exactly as an imported file is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/plate_field.hpp"
#include "core/plate_row.hpp"
#include "import/cell_rows.hpp"

namespace lpr {

// A header of the fields' titles ("Matrícula", "Tarjeta", "Propietario",
// "Inicio", "Fin", "Estado") in template column order, then the rows' fields
// in that order, tab-separated, CR LF after every line; the status by its
// shown label. A cell holding a tab, a line end or a double
// quote is quoted, with its quotes doubled.
std::string writeClipboardRows(const std::vector<const PlateRow*>& rows);

// Tab-separated text when its first line holds a tab outside quotes, else
// CSV. Tab-separated cells follow spreadsheet quoting: a cell that starts
// with a double quote runs to the matching quote, tabs and line ends
// included, with doubled quotes read as one. A leading byte-order mark is
// dropped; CR LF, CR and LF end lines.
CellRows readClipboardCells(std::string_view text);

// The plate records in pasted text, each with a fresh id.
std::vector<PlateRow> readClipboardRows(std::string_view text);

}  // namespace lpr

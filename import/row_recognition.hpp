// Row recognition: finds plate records in a table of text cells, in the
// template layout (plate first) or the system layout (row number first).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/plate_row.hpp"
#include "import/cell_rows.hpp"

namespace lpr {

// The cells up to and including the last non-blank one.
std::size_t usedCellCount(const CellRows& rows, std::size_t row);

// At least seven used cells and an all-digit first cell.
bool isSystemRow(const CellRows& rows, std::size_t row);

// A first cell without white space and a second cell empty or all digits.
bool isTemplateRow(const CellRows& rows, std::size_t row);

// "Inactive" for inactive, inactiva, inactivo or 0 (any case), else "Active".
std::string_view normalizeStatus(std::string_view text);

// The trimmed text, or the empty text for an empty or "-" date.
std::string_view cleanDateText(std::string_view text);

// The plate records of the table, in row order, each with a fresh id.
std::vector<PlateRow> recognizePlateRows(const CellRows& rows);

}  // namespace lpr

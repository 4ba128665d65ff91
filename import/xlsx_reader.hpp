// The .xlsx reader: an ECMA-376 SpreadsheetML package (a ZIP) into CellRows.
#pragma once

#include <cstdint>
#include <span>

#include "import/cell_rows.hpp"

namespace lpr {

// Reads the sheet "Matriculas", else the first sheet. Throws ReaderError.
CellRows readXlsxRows(std::span<const std::uint8_t> bytes);

}  // namespace lpr

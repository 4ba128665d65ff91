// The workbook reader: the bytes of an .xlsx or .xls file into CellRows,
// from the sheet "Matriculas" or else the first sheet. The format is chosen
// by the content; anything else fails with a ReaderError.
#pragma once

#include <cstdint>
#include <span>

#include "import/cell_rows.hpp"

namespace lpr {

CellRows readWorkbookRows(std::span<const std::uint8_t> bytes);

}  // namespace lpr

// One worksheet substream of a BIFF8 workbook stream, read into CellRows.
#pragma once

#include <cstdint>
#include <span>

#include "import/biff8_workbook.hpp"
#include "import/cell_rows.hpp"

namespace lpr::biff8 {

// Reads the cells of the sheet whose BOF lies at sheet.streamOffset, over its
// DIMENSIONS range. Number cells with a date style become date-times, other
// numbers plain numbers; error cells are empty. Throws ReaderError.
CellRows readSheet(std::span<const std::uint8_t> stream, const WorkbookGlobals& globals, const SheetEntry& sheet);

}  // namespace lpr::biff8

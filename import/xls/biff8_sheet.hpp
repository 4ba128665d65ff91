// One worksheet substream of a BIFF8 workbook stream, read into CellRows.
#pragma once

#include <cstdint>
#include <span>

#include "import/cell_rows.hpp"
#include "import/sheet_settings.hpp"
#include "import/xls/biff8_workbook.hpp"

namespace lpr::biff8 {

// Reads the cells of the sheet whose BOF lies at sheet.streamOffset, over its
// DIMENSIONS range. Number cells with a date style become date-times, other
// numbers plain numbers, in the date system of the settings; error cells are empty. Throws ReaderError.
CellRows readSheet(std::span<const std::uint8_t> stream, const WorkbookGlobals& globals, const SheetEntry& sheet,
                   const SheetSettings& settings);

}  // namespace lpr::biff8

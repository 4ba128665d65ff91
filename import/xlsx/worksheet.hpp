// One worksheet part of an .xlsx package read into CellRows.
#pragma once

#include <vector>

#include "import/cell_rows.hpp"
#include "import/number_format.hpp"
#include "import/sheet_settings.hpp"
#include "import/xlsx/shared_strings.hpp"
#include "import/zip/zip.hpp"

namespace lpr::xlsx {

// The sheet's used range: <dimension ref> when present, else the smallest
// range holding every value. Cells refer to the shared strings by index and
// to the date styles by style index. Throws ReaderError.
CellRows readWorksheet(const ZipArchive& zip, const ZipEntry& part, const SharedStrings& strings,
                       const std::vector<DateDisplay>& dateStyles, const SheetSettings& settings);

}  // namespace lpr::xlsx

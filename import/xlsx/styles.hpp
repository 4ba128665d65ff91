// The styles part of an .xlsx package, read for one thing: which cell
// formats (cellXfs, by index) show dates, and whether with the time of day.
#pragma once

#include <vector>

#include "import/number_format.hpp"
#include "import/zip/zip.hpp"

namespace lpr::xlsx {

// By cell format index: what its number format, built-in or a custom code
// of numFmts, shows of a date.
std::vector<DateDisplay> readDateStyles(const ZipArchive& zip, const ZipEntry& stylesPart);

}  // namespace lpr::xlsx

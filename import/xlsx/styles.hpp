// The styles part of an .xlsx package, read for one thing: which cell
// formats (cellXfs, by index) show dates.
#pragma once

#include <vector>

#include "import/zip/zip.hpp"

namespace lpr::xlsx {

// By cell format index: true where its number format is a built-in date
// format or a custom format code with date or time parts (numFmts).
std::vector<bool> readDateStyles(const ZipArchive& zip, const ZipEntry& stylesPart);

}  // namespace lpr::xlsx

// The largest file an import is given, so that a file no import could hold
// is refused from its size before a byte of it is read (a 1 GB sparse file
// would otherwise be read whole, and copied again into the page).
//
// The bound is the sheet's text budget plus 4 bytes for each cell the cell
// budget allows. A CSV file, the least compact form a template comes in, is
// its cells' text (what the text budget counts) and, for each cell, at most
// a pair of quotes and the separator or line end after it (CR LF comes
// once a row, and a row has a cell). So every UTF-8 CSV an import could read
// is within it, but for one that doubles most of its quotes; a workbook
// (.xlsx, .ods: compressed; .xls: the text at most twice, as UTF-16, but
// limited to 65,536 rows) stays far below it; and a UTF-16 CSV passes it
// only beyond some 90 MiB of text, near the page's whole budget. A million
// plate rows, some 80 MiB of CSV, are well inside.
#pragma once

#include <cstdint>

#include "import/sheet_settings.hpp"

namespace lpr {

constexpr std::uint64_t largestImportFile(std::uint64_t textBudget) { return textBudget + 4 * kSheetCellBudget; }

// What this build's import may be given (lpr-convert's: 320 MiB natively).
inline constexpr std::uint64_t kLargestImportFile = largestImportFile(kSheetTextBudget);

// What the desktop program hands its page to import, by the page's budget
// (192 MiB). A recovery copy holds the list as a CSV holds it, a field's
// text and a separator, so the same bound is what a copy may have.
inline constexpr std::uint64_t kLargestPageImportFile = largestImportFile(kPageSheetTextBudget);

}  // namespace lpr

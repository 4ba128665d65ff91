// The CSV text reader: UTF-8 bytes into CellRows, literally. No trimming, no
// types, no separator other than the comma. Never fails.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/cell_rows.hpp"

namespace lpr {

// Drops up to two leading byte-order marks and decodes UTF-8 as the WHATWG
// decoder does: each maximal ill-formed subpart becomes one U+FFFD.
std::string decodeCsvBytes(std::span<const std::uint8_t> bytes);

// Splits a text into rows and fields. CR LF, CR and LF end lines; a quoted
// run stays open across line ends (a CR LF or CR inside it is kept as LF),
// unless it is still open at the end of the text: then the text from the
// first line of the row holding that run is read line by line, each line
// split by splitCsvLine. Always gives at least one row.
CellRows parseCsvText(std::string_view text);

// The same with limits: rows the filter refuses are dropped as soon as the
// next row starts (the last row is kept), and more text than the budget is
// refused (ReaderError SheetTooLarge).
CellRows parseCsvText(std::string_view text, RowFilter keepRow, std::uint64_t textBudget);

// Splits one line (no CR or LF) at the commas outside double quotes.
std::vector<std::string> splitCsvLine(std::string_view line);

}  // namespace lpr

// The system CSV: the access system's own file layout, and its default name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/plate_row.hpp"

namespace lpr {

inline constexpr std::string_view kSystemCsvHeader =
    "No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,";

// Quotes a field holding a double quote, comma, LF or CR, doubling quotes.
std::string quoteCsvField(std::string_view text);

// "-" for an empty (after trimming) or "-" date, else the trimmed text.
std::string_view exportDate(std::string_view text);

// The whole file: header, one line per row in list order, CR LF after each
// line, UTF-8 without byte-order mark.
std::string writeSystemCsv(const std::vector<PlateRow>& rows);

// The default file name: the source name without one ".xlsx", ".xls" or
// ".csv" ending (any case), plus ".csv"; "lpr.csv" without a source name.
std::string exportFileName(const std::optional<std::string>& sourceName);

}  // namespace lpr

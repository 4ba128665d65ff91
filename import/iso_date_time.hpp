// Date-times written as ISO 8601 text in workbook XML: the t="d" cells of
// .xlsx and the office:date-value of .ods both store "2024-01-05T07:08:09".
#pragma once

#include <optional>
#include <string_view>

#include "core/plate_row.hpp"

namespace lpr {

// "YYYY-MM-DD", optionally followed by "THH:MM" (or a space) and ":SS";
// anything after the seconds (a fraction, a zone) is ignored, so the time is
// cut to whole seconds. Nothing for any other text or an out-of-range field.
std::optional<DateTimeFields> parseIsoDateTime(std::string_view text);

}  // namespace lpr

// Which number formats show a date or time, for the workbook readers.
#pragma once

#include <string_view>

namespace lpr {

// The built-in date and time formats 14-22 and 45-47.
bool isBuiltinDateFormat(int formatId);

// A custom format code with a day, month, year, hour, minute or second part
// outside quoted literal text, backslash-escaped characters and bracketed
// sections other than the elapsed-time [h], [m] and [s].
bool isDateFormatCode(std::string_view code);

}  // namespace lpr

// Which number formats show a date or time, and whether they show the time
// of day, for the workbook readers.
#pragma once

#include <cstdint>
#include <string_view>

namespace lpr {

// What a cell's number format shows of a day serial.
enum class DateDisplay : std::uint8_t {
  NotADate,     // a plain number
  DateOnly,     // the day, no hours, minutes or seconds
  DateAndTime,  // the time of day as well (or a time alone)
};

// The built-in formats: 14-17 show a date (14 the short date), 18-22 and
// 45-47 a time or a date with its time; every other id is no date.
DateDisplay builtinDateDisplay(int formatId);

// A custom format code is a date format when a day, month, year, hour,
// minute or second part stands in it outside quoted literal text,
// backslash-escaped characters and bracketed sections other than the
// elapsed-time [h], [m] and [s]. It shows the time when an hour or second
// part (h or s, or an elapsed-time section) stands there: "m" alone may be
// the month.
DateDisplay formatCodeDateDisplay(std::string_view code);

}  // namespace lpr

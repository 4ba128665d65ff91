// Start and end texts as the user wrote them, into the stored date-time form
// YYYY-MM-DD HH:MM:SS: day first (D/M/YYYY, DD-MM-YYYY, DD.MM.YYYY) or year
// first (YYYY-MM-DD, YYYY/MM/DD), optionally with a time of H:MM or H:MM:SS
// after one space (year first: or a "T"). A day without a time starts at
// 00:00:00 and ends at 23:59:59.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/plate_row.hpp"

namespace lpr {

// The stored form, YYYY-MM-DD HH:MM:SS, has this many bytes; a written one
// is held in a fixed buffer, so that converting a cell allocates nothing.
inline constexpr std::size_t kStoredDateLength = 19;
using StoredDateText = std::array<char, kStoredDateLength>;

// Which bound of the validity period a date is.
enum class DateBound { Start, End };

// A date text read in one of the forms above; none for any other text or a
// date that does not exist (Gregorian, years 1900 to 9999, hours 0-23).
struct WrittenDate {
  DateTimeFields fields;
  bool hasTime;  // a time of day was written
};
std::optional<WrittenDate> parseDateText(std::string_view text);

// What became of a start or end text.
enum class DateTextOutcome {
  Empty,      // empty, blank or "-": no limit
  Unchanged,  // already in the stored form
  Converted,  // written in the stored form (`text` is the buffer)
  NotADate,   // kept as it is, trimmed
};
struct DateTextReading {
  std::string_view text;
  DateTextOutcome outcome;
  bool endOfDay;  // an end given as a day alone, now at 23:59:59
};

// The text to store for a start or end cell; a converted one is written into
// `buffer`, which `text` then views.
DateTextReading readDateText(std::string_view cell, DateBound bound, StoredDateText& buffer);

// The stored text of a date-time of a four-digit year, into `buffer`.
std::string_view writeStoredDate(const DateTimeFields& fields, StoredDateText& buffer);

// The stored text of a day (of a four-digit year) at 23:59:59, into `buffer`.
std::string_view writeEndOfDay(const DateTimeFields& day, StoredDateText& buffer);

}  // namespace lpr

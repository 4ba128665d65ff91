// The date forms of Spanish and ISO spreadsheets: four-digit years only, so
// that no form is ambiguous; day first takes one- or two-digit days and
// months, year first two-digit ones. No fraction and no zone.
#include "import/date_text.hpp"

#include <initializer_list>

#include "core/plate_row_view.hpp"

namespace lpr {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads `min` to `max` digits at `at`, moving past them.
bool readNumber(std::string_view text, std::size_t& at, std::size_t min, std::size_t max, int& value) {
  std::size_t count = 0;
  value = 0;
  while (at < text.size() && count < max && isDigit(text[at])) {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++count;
  }
  return count >= min;
}

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isRealDate(const DateTimeFields& f) {
  return f.year >= 1900 && f.year <= 9999 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
         f.day <= daysInMonth(f.year, f.month);
}

// The time after the date, from `at`: H:MM or H:MM:SS to the end.
bool readTime(std::string_view text, std::size_t at, DateTimeFields& f) {
  if (!readNumber(text, at, 1, 2, f.hour) || f.hour > 23) return false;
  if (at >= text.size() || text[at] != ':') return false;
  ++at;
  if (!readNumber(text, at, 2, 2, f.minute) || f.minute > 59) return false;
  if (at < text.size()) {
    if (text[at] != ':') return false;
    ++at;
    if (!readNumber(text, at, 2, 2, f.second) || f.second > 59) return false;
  }
  return at == text.size();
}

int twoDigits(std::string_view text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

bool digitsAt(std::string_view text, std::initializer_list<std::size_t> places) {
  for (const std::size_t at : places) {
    if (!isDigit(text[at])) return false;
  }
  return true;
}

// DD/MM/YYYY (also with "-" or ".") and YYYY-MM-DD (also with "/"), a day
// alone: the shapes of nearly every date cell, read by position. Where the
// digits of each part stand; none when the text has another shape, which the
// general reading decides then.
struct CommonShape {
  std::size_t year;
  std::size_t month;
  std::size_t day;
};
std::optional<CommonShape> commonShapeOf(std::string_view text) {
  if (text.size() != 10) return std::nullopt;
  const char dayFirst = text[2];
  if ((dayFirst == '/' || dayFirst == '-' || dayFirst == '.') && text[5] == dayFirst &&
      digitsAt(text, {0, 1, 3, 4, 6, 7, 8, 9})) {
    return CommonShape{6, 3, 0};
  }
  const char yearFirst = text[4];
  if ((yearFirst == '-' || yearFirst == '/') && text[7] == yearFirst && digitsAt(text, {0, 1, 2, 3, 5, 6, 8, 9})) {
    return CommonShape{0, 5, 8};
  }
  return std::nullopt;
}

DateTimeFields dayOfShape(std::string_view text, const CommonShape& shape) {
  DateTimeFields f;
  f.year = twoDigits(text, shape.year) * 100 + twoDigits(text, shape.year + 2);
  f.month = twoDigits(text, shape.month);
  f.day = twoDigits(text, shape.day);
  return f;
}

// The stored text of a day of a common shape: its digits copied into place
// after the time of day a start or an end takes.
std::string_view writeDayOfShape(std::string_view text, const CommonShape& shape, DateBound bound,
                                 StoredDateText& buffer) {
  static constexpr StoredDateText kStart = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0',
                                            ' ', '0', '0', ':', '0', '0', ':', '0', '0'};
  static constexpr StoredDateText kEnd = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0',
                                          ' ', '2', '3', ':', '5', '9', ':', '5', '9'};
  buffer = bound == DateBound::End ? kEnd : kStart;
  text.copy(buffer.data(), 4, shape.year);
  text.copy(buffer.data() + 5, 2, shape.month);
  text.copy(buffer.data() + 8, 2, shape.day);
  return {buffer.data(), buffer.size()};
}

}  // namespace

std::optional<WrittenDate> parseDateText(std::string_view text) {
  if (const std::optional<CommonShape> shape = commonShapeOf(text)) {
    const WrittenDate written{dayOfShape(text, *shape), false};
    if (!isRealDate(written.fields)) return std::nullopt;
    return written;
  }
  WrittenDate written{DateTimeFields{}, false};
  DateTimeFields& f = written.fields;
  std::size_t at = 0;
  int first = 0;
  const std::size_t firstStart = at;
  if (!readNumber(text, at, 1, 4, first)) return std::nullopt;
  const std::size_t firstLength = at - firstStart;
  const bool yearFirst = firstLength == 4;
  if (at >= text.size()) return std::nullopt;
  const char separator = text[at];
  ++at;
  if (yearFirst) {
    if (separator != '-' && separator != '/') return std::nullopt;
    f.year = first;
    if (!readNumber(text, at, 2, 2, f.month)) return std::nullopt;
    if (at >= text.size() || text[at] != separator) return std::nullopt;
    ++at;
    if (!readNumber(text, at, 2, 2, f.day)) return std::nullopt;
  } else {
    if (firstLength > 2 || (separator != '/' && separator != '-' && separator != '.')) return std::nullopt;
    f.day = first;
    const std::size_t monthStart = at;
    if (!readNumber(text, at, 1, 2, f.month) || at - monthStart > 2) return std::nullopt;
    if (at >= text.size() || text[at] != separator) return std::nullopt;
    ++at;
    const std::size_t yearStart = at;
    if (!readNumber(text, at, 4, 4, f.year) || (at < text.size() && isDigit(text[at])) || at - yearStart != 4) {
      return std::nullopt;
    }
  }
  if (!isRealDate(f)) return std::nullopt;
  if (at == text.size()) return written;
  const char before = text[at];
  if (before != ' ' && !(yearFirst && before == 'T')) return std::nullopt;
  if (!readTime(text, at + 1, f)) return std::nullopt;
  written.hasTime = true;
  return written;
}

// formatDateTime for four-digit years, written in place: a file's every
// converted date passes here.
std::string_view writeStoredDate(const DateTimeFields& f, StoredDateText& buffer) {
  buffer = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0', ' ', '0', '0', ':', '0', '0', ':', '0', '0'};
  const auto two = [&buffer](int value, std::size_t at) {
    buffer[at] = static_cast<char>('0' + value / 10);
    buffer[at + 1] = static_cast<char>('0' + value % 10);
  };
  two(f.year / 100, 0);
  two(f.year % 100, 2);
  two(f.month, 5);
  two(f.day, 8);
  two(f.hour, 11);
  two(f.minute, 14);
  two(f.second, 17);
  return {buffer.data(), buffer.size()};
}

std::string_view writeEndOfDay(const DateTimeFields& day, StoredDateText& buffer) {
  DateTimeFields end = day;
  end.hour = 23;
  end.minute = 59;
  end.second = 59;
  return writeStoredDate(end, buffer);
}

namespace {

// The stored form "YYYY-MM-DD HH:MM:SS" of an existing date-time: the text
// of every workbook date and of every exported file, read at every pass.
bool isStoredForm(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return false;
  }
  for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
    if (!isDigit(text[at])) return false;
  }
  const auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  DateTimeFields f;
  f.year = number(0, 4);
  f.month = number(5, 2);
  f.day = number(8, 2);
  return isRealDate(f) && number(11, 2) <= 23 && number(14, 2) <= 59 && number(17, 2) <= 59;
}

}  // namespace

DateTextReading readDateText(std::string_view cell, DateBound bound, StoredDateText& buffer) {
  const std::string_view trimmed = trimField(cell);
  if (trimmed.empty() || trimmed == "-") return {{}, DateTextOutcome::Empty, false};
  if (isStoredForm(trimmed)) return {trimmed, DateTextOutcome::Unchanged, false};
  if (const std::optional<CommonShape> shape = commonShapeOf(trimmed)) {
    if (!isRealDate(dayOfShape(trimmed, *shape))) return {trimmed, DateTextOutcome::NotADate, false};
    return {writeDayOfShape(trimmed, *shape, bound, buffer), DateTextOutcome::Converted, bound == DateBound::End};
  }
  const std::optional<WrittenDate> written = parseDateText(trimmed);
  if (!written) return {trimmed, DateTextOutcome::NotADate, false};
  if (!written->hasTime && bound == DateBound::End) {
    return {writeEndOfDay(written->fields, buffer), DateTextOutcome::Converted, true};
  }
  // The stored form itself, the text of every workbook date: nothing to write.
  if (trimmed.size() == 19 && trimmed[4] == '-' && trimmed[10] == ' ' && trimmed[13] == ':') {
    return {trimmed, DateTextOutcome::Unchanged, false};
  }
  return {writeStoredDate(written->fields, buffer), DateTextOutcome::Converted, false};
}

}  // namespace lpr

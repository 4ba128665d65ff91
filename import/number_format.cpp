// Which number formats show a date or time, and whether they show the time
// of day. A custom format code is a date
// format when a day, month, year, hour, minute or second letter (d, m, y, h,
// s in either case) stands in it as a format part: letters inside quoted
// literal text, escaped with a backslash, following "_" (a space as wide as
// that character) or "*" (fill with that character), and inside bracketed
// sections ([Red], [$-409], [DBNum1], [>=100]) are literal text and do not
// count. Only the elapsed-time sections [h], [m] and [s] (and [hh], [mm],
// [ss]...) are date parts.
#include "import/number_format.hpp"

namespace lpr {
namespace {

bool isDatePartLetter(char c) {
  switch (c) {
    case 'd':
    case 'D':
    case 'm':
    case 'M':
    case 'y':
    case 'Y':
    case 'h':
    case 'H':
    case 's':
    case 'S':
      return true;
    default:
      return false;
  }
}

// True for the bracketed section text (without brackets) of an elapsed time:
// one or more of the same letter h, m or s.
bool isElapsedTimeSection(std::string_view section) {
  if (section.empty()) return false;
  const char first = section.front();
  if (first != 'h' && first != 'H' && first != 'm' && first != 'M' && first != 's' && first != 'S') return false;
  for (const char c : section) {
    if (c != first && c != (first ^ 0x20)) return false;
  }
  return true;
}

}  // namespace

DateDisplay builtinDateDisplay(int formatId) {
  // 14-22: the short date, day-month-year, time and date-time formats;
  // 45-47: mm:ss, [h]:mm:ss and mm:ss.0 (ECMA-376 Part 1, 18.8.30).
  if (formatId >= 14 && formatId <= 17) return DateDisplay::DateOnly;
  if ((formatId >= 18 && formatId <= 22) || (formatId >= 45 && formatId <= 47)) return DateDisplay::DateAndTime;
  return DateDisplay::NotADate;
}

DateDisplay formatCodeDateDisplay(std::string_view code) {
  bool date = false;
  std::size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    switch (c) {
      case '"': {
        const std::size_t close = code.find('"', i + 1);
        if (close == std::string_view::npos)
          i = code.size();  // the rest is literal text
        else
          i = close + 1;
        break;
      }
      case '\\':
      case '_':
      case '*':
        i += 2;  // the next character is literal
        break;
      case '[': {
        const std::size_t close = code.find(']', i + 1);
        if (close == std::string_view::npos) {
          i = code.size();
          break;
        }
        if (isElapsedTimeSection(code.substr(i + 1, close - i - 1))) return DateDisplay::DateAndTime;
        i = close + 1;
        break;
      }
      default:
        if (c == 'h' || c == 'H' || c == 's' || c == 'S') return DateDisplay::DateAndTime;
        if (isDatePartLetter(c)) date = true;
        ++i;
        break;
    }
  }
  return date ? DateDisplay::DateOnly : DateDisplay::NotADate;
}

}  // namespace lpr

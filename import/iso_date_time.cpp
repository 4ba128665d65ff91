// ISO 8601 date-time text read field by field, with each field's range
// checked; the day is not checked against its month's length.
#include "import/iso_date_time.hpp"

namespace lpr {

std::optional<DateTimeFields> parseIsoDateTime(std::string_view text) {
  auto number = [&](std::size_t at, std::size_t digits, int& out) {
    if (at + digits > text.size()) return false;
    out = 0;
    for (std::size_t k = 0; k < digits; ++k) {
      const char c = text[at + k];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  DateTimeFields f;
  if (!number(0, 4, f.year) || text.size() < 10 || text[4] != '-' || !number(5, 2, f.month) || text[7] != '-' ||
      !number(8, 2, f.day)) {
    return std::nullopt;
  }
  if (text.size() > 10) {
    if ((text[10] != 'T' && text[10] != ' ') || !number(11, 2, f.hour) || text.size() < 16 || text[13] != ':' ||
        !number(14, 2, f.minute)) {
      return std::nullopt;
    }
    if (text.size() > 16 && text[16] == ':' && !number(17, 2, f.second)) return std::nullopt;
  }
  if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 || f.hour > 23 || f.minute > 59 || f.second > 59) {
    return std::nullopt;
  }
  return f;
}

}  // namespace lpr

// Numbers as text the way the web platform writes and reads a double: the
// shortest round-trip digits, laid out in plain or exponent form by the
// magnitude of the number, and correctly rounded reading of integer texts.
#include "core/number_text.hpp"

#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <cmath>
#include <cstddef>

namespace lpr {

std::string numberToText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";  // -0 included

  // fmt writes the shortest digits that read back to the same double, in a
  // layout of its own ("1e+21", "1.5e-07", "123.25"); keep only the digits
  // and where the decimal point falls.
  // (A format compiled here: only the writer of doubles is built in.)
  const std::string shortest = fmt::format(FMT_COMPILE("{}"), std::fabs(value));
  std::string digits;
  long pointPosition = 0;  // the value is 0.DIGITS × 10^pointPosition
  bool seenPoint = false;
  std::size_t index = 0;
  for (; index < shortest.size() && shortest[index] != 'e'; ++index) {
    const char character = shortest[index];
    if (character == '.') {
      seenPoint = true;
      continue;
    }
    if (digits.empty() && character == '0') {
      if (seenPoint) --pointPosition;  // leading zero after the point
      continue;
    }
    digits.push_back(character);
    if (!seenPoint) ++pointPosition;
  }
  if (index < shortest.size()) pointPosition += std::stol(shortest.substr(index + 1));
  while (!digits.empty() && digits.back() == '0') digits.pop_back();

  // Lay out the digits d1..dk with value 0.d1..dk × 10^n.
  const long k = static_cast<long>(digits.size());
  const long n = pointPosition;
  std::string text = value < 0 ? "-" : "";
  if (k <= n && n <= 21) {
    text += digits;
    text.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    text.append(digits, 0, static_cast<std::size_t>(n));
    text += '.';
    text.append(digits, static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-n), '0');
    text += digits;
  } else {
    text += digits[0];
    if (k > 1) {
      text += '.';
      text.append(digits, 1);
    }
    text += 'e';
    text += n - 1 < 0 ? '-' : '+';
    text += std::to_string(std::labs(n - 1));
  }
  return text;
}

std::optional<double> readLeadingInteger(std::string_view text) {
  std::size_t position = 0;
  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  const std::size_t digitsStart = position;
  while (position < text.size() && text[position] >= '0' && text[position] <= '9') ++position;
  if (position == digitsStart) return std::nullopt;

  double value = 0;
  const auto result = fast_float::from_chars(text.data() + digitsStart, text.data() + position, value);
  if (result.ec != std::errc() || result.ptr != text.data() + position || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace lpr

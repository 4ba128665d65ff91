// Numbers as text the way the web platform writes and reads a double: the
// shortest round-trip digits, laid out in plain or exponent form by the
// magnitude of the number, and correctly rounded reading of integer texts.
#include "core/text/number_text.hpp"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <cmath>
#include <cstddef>

namespace lpr {

std::string numberToText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";  // -0 included

  // The shortest digits that read back to the same double (fmt's Dragonbox,
  // the algorithm behind its "{}" of a double), as significand × 10^exponent.
  // Taken directly rather than through fmt's formatting, whose locale support
  // would bring the whole of std::locale into the page's WebAssembly.
  const auto shortest = fmt::detail::dragonbox::to_decimal(std::fabs(value));
  std::string digits = std::to_string(shortest.significand);
  // The value is 0.DIGITS × 10^pointPosition.
  const long pointPosition = static_cast<long>(digits.size()) + shortest.exponent;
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

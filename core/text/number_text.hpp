// Numbers as text, the way the web platform writes and reads a double.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lpr {

// Shortest round-trip digits; plain form for magnitudes from 1e-6 up to below
// 1e21, exponent form ("1e-7", "1.5e-7", "1e+21") outside; -0 is "0".
std::string numberToText(double value);

// Reads an optional "+" or "-" followed by the longest run of ASCII digits at
// the front of the text (the rest is ignored), correctly rounded. No number
// when no digit follows the sign or the run is too long to be finite.
std::optional<double> readLeadingInteger(std::string_view text);

}  // namespace lpr

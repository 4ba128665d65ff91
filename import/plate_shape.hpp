// Whether a cell under a template's plate column holds a plate, rather than
// a total, a note or a repeated title.
#pragma once

#include <string_view>

namespace lpr {

// Trimmed, without invisible format characters (such as a zero-width space)
// and split at spaces, hyphens and dots into parts: every part only letters
// (any script) and ASCII digits, no part of letters alone longer than three,
// 2 to 12 characters in all and at least one digit. "1234 ABC", "M-1234-AB"
// and "B-MW 1234" look like plates; "TOTAL" and "Ver hoja 2" do not.
bool looksLikePlate(std::string_view cell);

}  // namespace lpr

// Text rules shared by the whole system: the trimming set, white space,
// locale-independent full case mappings and UTF-16 code-unit ordering.
// All texts are UTF-8 in std::string / std::string_view.
#pragma once

#include <string>
#include <string_view>

namespace lpr {

// True for the characters that trimming removes (U+0085 is not one of them).
bool isWhiteSpace(char32_t codePoint);

// The text without white space at either end.
std::string_view trim(std::string_view text);

// True when the text holds a white-space character anywhere.
bool containsWhiteSpace(std::string_view text);

// Unicode default full case mappings, independent of any locale
// ("ß" upper-cases to "SS", "İ" lower-cases to "i" + U+0307).
std::string toUpperFull(std::string_view text);
std::string toLowerFull(std::string_view text);

// The same mappings, appended to `out` (no allocation when it has room).
void appendUpperFull(std::string& out, std::string_view text);
void appendLowerFull(std::string& out, std::string_view text);

// Orders two texts by their UTF-16 code units, a proper prefix first.
// Returns a negative number, zero or a positive number.
int compareUtf16(std::string_view left, std::string_view right);

// True when the text is one or more ASCII digits 0-9 and nothing else.
bool isAsciiDigits(std::string_view text);

}  // namespace lpr

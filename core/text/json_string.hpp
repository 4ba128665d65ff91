// JSON string literals (RFC 8259) that are also safe inside script text: the
// one writer for lpr-convert's --json output and the desktop host's answers
// and calls into the page.
#pragma once

#include <string>
#include <string_view>

namespace lpr {

// Appends `text` (UTF-8) as a JSON string literal. Ill-formed bytes become
// U+FFFD. U+2028 and U+2029 are escaped, since older script engines end a
// line there, and "</" is written "<\/" so that the literal cannot close a
// script element it is placed in.
void appendJsonString(std::string& out, std::string_view text);

// Appends `key` as a JSON string literal and the colon after it.
inline void appendJsonKey(std::string& out, std::string_view key) {
  appendJsonString(out, key);
  out += ':';
}

// The same literal as a text of its own.
std::string jsonString(std::string_view text);

}  // namespace lpr

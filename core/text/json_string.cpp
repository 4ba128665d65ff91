// The JSON string writer: ASCII controls, quotes and backslashes escaped,
// well-formed UTF-8 copied, everything else replaced.
#include "core/text/json_string.hpp"

#include <cstdint>

#include "core/text/utf8.hpp"

namespace lpr {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::uint8_t* const end = bytes + text.size();
  out += '"';
  // No increment here: each path advances `next` itself, by one byte or by a whole UTF-8 sequence.
  for (const std::uint8_t* next = bytes; next < end;) {
    const std::uint8_t byte = *next;
    if (byte >= 0x80) {
      const Utf8Sequence sequence = measureUtf8Sequence(next, end);
      if (!sequence.wellFormed) {
        // Each ill-formed byte is a character of its own.
        out += kReplacementCharacter;
        // Skipping just one byte lets the following byte be judged afresh: in C3 22 the quote
        // after the broken lead byte is still escaped.
        ++next;
        continue;
      }
      const std::string_view character(reinterpret_cast<const char*>(next), sequence.length);
      if (character == "\u2028") {
        out += "\\u2028";
      } else if (character == "\u2029") {
        out += "\\u2029";
      } else {
        out += character;
      }
      next += sequence.length;
      continue;
    }
    ++next;
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '/':
        // `next` is already past the slash, so next[-2] is the byte before it, and the first test
        // keeps a leading slash from reading ahead of the text. "a/b" stays as it is, while "</b"
        // becomes "<\/b".
        out += next - 1 > bytes && next[-2] == '<' ? "\\/" : "/";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += static_cast<char>(byte);
        }
    }
  }
  out += '"';
}

std::string jsonString(std::string_view text) {
  std::string out;
  // Room for the text and its two quotes; escapes can make the string grow further.
  out.reserve(text.size() + 2);
  appendJsonString(out, text);
  return out;
}

}  // namespace lpr

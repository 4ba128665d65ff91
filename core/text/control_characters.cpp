// Control characters written out as "\xHH". C0 controls and DEL are single
// bytes; C1 controls are the UTF-8 pairs C2 80 to C2 9F, and no other
// sequence holds those bytes in that order at a character's start.
#include "core/text/control_characters.hpp"

namespace lpr {
namespace {

void appendEscaped(std::string& out, unsigned codePoint) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHexDigits[codePoint >> 4];
  out += kHexDigits[codePoint & 0xF];
}

bool isSingleByteControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// True when a C1 control starts at `at`.
bool startsC1Control(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
         static_cast<unsigned char>(text[at + 1]) >= 0x80 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

}  // namespace

std::string escapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (isSingleByteControl(byte)) {
      appendEscaped(out, byte);
      ++at;
    } else if (startsC1Control(text, at)) {
      appendEscaped(out, static_cast<unsigned char>(text[at + 1]));
      at += 2;
    } else {
      out += text[at];
      ++at;
    }
  }
  return out;
}

}  // namespace lpr

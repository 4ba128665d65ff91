// Character data decoding for the XML scanner: entities, character
// references and line ends, and the _xHHHH_ escapes of OOXML strings.
#include "import/xml/xml_scanner.hpp"

#include <cstdint>

#include "core/text/utf8.hpp"

namespace lpr {
namespace {

// Zero, the surrogates 0xD800 to 0xDFFF and values above 0x10FFFF fail here; both decoders below
// write U+FFFD in their place.
bool isCharacter(std::uint32_t cp) { return cp != 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one reference starting at raw[i] == '&'; returns the bytes it took,
// or 0 when it is not a well-formed reference.
std::size_t appendReference(std::string& out, std::string_view raw, std::size_t i) {
  const std::size_t semicolon = raw.find(';', i + 1);
  // The limit leaves at most 11 characters between '&' and ';'. Every return of 0 comes before
  // anything is appended, which lets the caller write the '&' itself.
  if (semicolon == std::string_view::npos || semicolon - i > 12) return 0;
  const std::string_view body = raw.substr(i + 1, semicolon - i - 1);
  if (body == "lt") {
    out.push_back('<');
  } else if (body == "gt") {
    out.push_back('>');
  } else if (body == "amp") {
    out.push_back('&');
  } else if (body == "quot") {
    out.push_back('"');
  } else if (body == "apos") {
    out.push_back('\'');
  } else if (body.size() >= 2 && body[0] == '#') {
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    std::uint32_t cp = 0;
    for (const char c : digits) {
      const int d = hex ? hexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
      if (d < 0) return 0;
      cp = cp * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
      // Clamping at each digit keeps the 32-bit value from wrapping: "&#4294967361;" would
      // otherwise come out as 65, an 'A', and not as U+FFFD.
      if (cp > 0x10FFFF) cp = 0x110000;  // stays out of range
    }
    appendUtf8(out, isCharacter(cp) ? cp : 0xFFFD);
  } else {
    return 0;
  }
  return semicolon - i + 1;
}

}  // namespace

// Decoded output is not scanned again, so "&amp;lt;" gives "&lt;", and a carriage return written
// as "&#13;" is not turned into a line feed.
void appendXmlText(std::string& out, std::string_view raw) {
  std::size_t i = 0;
  while (i < raw.size()) {
    std::size_t special = i;
    while (special < raw.size() && raw[special] != '&' && raw[special] != '\r') ++special;
    if (special == raw.size()) {
      out.append(raw.substr(i));
      return;
    }
    out.append(raw.substr(i, special - i));
    i = special;
    if (raw[i] == '\r') {
      out.push_back('\n');
      i += (i + 1 < raw.size() && raw[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    const std::size_t taken = appendReference(out, raw, i);
    // Only the '&' is passed over; what follows is read as ordinary text, so "AT&T" stays whole.
    if (taken == 0) {
      out.push_back('&');
      ++i;
    } else {
      i += taken;
    }
  }
}

void decodeXstringEscapes(std::string& text) {
  std::size_t at = text.find("_x");
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (at != std::string::npos) {
    // The length test comes first, since it makes the four digits and the closing underscore
    // readable.
    bool escape = at + 7 <= text.size() && text[at + 6] == '_';
    std::uint32_t cp = 0;
    for (std::size_t k = 2; escape && k < 6; ++k) {
      const int d = hexValue(text[at + k]);
      if (d < 0) escape = false;
      cp = cp * 16 + static_cast<std::uint32_t>(d);
    }
    if (escape) {
      out.append(text, from, at - from);
      appendUtf8(out, isCharacter(cp) ? cp : 0xFFFD);
      // Resuming after the escape keeps its result out of later matches: "_x005F_x000D_" becomes
      // the literal text "_x000D_".
      from = at + 7;
      at = text.find("_x", from);
    } else {
      // Moving one character on finds an escape that overlaps the failed one: "_x_x0041_" becomes
      // "_xA". The skipped text is copied later, because from has not moved.
      at = text.find("_x", at + 1);
    }
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

}  // namespace lpr

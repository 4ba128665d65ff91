// UTF-8 encoding and decoding of one code point, shared by every part that
// turns code points into text (case mappings, XML references, UTF-16 text,
// JSON escapes) or text into code points (text rules, CSV, JSON).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lpr {

// Appends the UTF-8 form of a code point (at most U+10FFFF).
inline void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// The UTF-8 sequence at the front of a byte range.
struct Utf8Sequence {
  std::size_t length;  // when ill-formed: its maximal subpart, at least 1
  bool wellFormed;
};

// Measures the sequence starting at `begin` (which must be before `end`).
// Continuation bytes are 80..BF, narrowed for the second byte after E0, ED,
// F0 and F4 so that overlong forms, surrogates and code points past U+10FFFF
// are ill-formed (Unicode Table 3-7). The maximal subpart of an ill-formed
// sequence is its lead and the continuation bytes accepted so far; the byte
// that broke it starts the next sequence.
inline Utf8Sequence measureUtf8Sequence(const std::uint8_t* begin, const std::uint8_t* end) {
  const std::uint8_t lead = *begin;
  if (lead < 0x80) return {1, true};
  std::size_t needed = 0;
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    return {1, false};
  }
  std::size_t seen = 1;
  while (seen <= needed) {
    if (begin + seen == end) return {seen, false};
    const std::uint8_t next = begin[seen];
    if (next < lower || next > upper) return {seen, false};
    lower = 0x80;
    upper = 0xBF;
    ++seen;
  }
  return {seen, true};
}

// One decoded character: its code point when the sequence is well-formed;
// else the lead byte, with the length of the sequence's maximal subpart.
struct DecodedUtf8 {
  char32_t codePoint;
  std::size_t length;
  bool wellFormed;
};

// Decodes the character starting at `begin` (which must be before `end`).
inline DecodedUtf8 decodeUtf8(const std::uint8_t* begin, const std::uint8_t* end) {
  const std::uint8_t lead = *begin;
  if (lead < 0x80) return {lead, 1, true};
  const Utf8Sequence sequence = measureUtf8Sequence(begin, end);
  if (!sequence.wellFormed) return {lead, sequence.length, false};
  // The lead keeps 5, 4 or 3 bits for sequences of 2, 3 or 4 bytes.
  char32_t codePoint = lead & (0x7Fu >> sequence.length);
  for (std::size_t index = 1; index < sequence.length; ++index) codePoint = (codePoint << 6) | (begin[index] & 0x3Fu);
  return {codePoint, sequence.length, true};
}

}  // namespace lpr

// Text rules over UTF-8: trimming, white space, full case mappings and
// UTF-16 ordering. Invalid UTF-8 never fails: each byte of a broken sequence
// passes through unchanged and orders as the lone code unit 0xDC00 + byte.
#include "core/text/text.hpp"

#include <algorithm>
#include <cstdint>

#include "core/text/case_tables.hpp"
#include "core/text/utf8.hpp"

namespace lpr {
namespace {

// One decoded character: a code point, or a lone byte of invalid UTF-8.
struct Decoded {
  char32_t codePoint;
  std::size_t length;  // bytes consumed, at least 1
  bool valid;
};

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one character at `position`; strict UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF), else one invalid byte.
Decoded decodeAt(std::string_view text, std::size_t position) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const DecodedUtf8 decoded = decodeUtf8(bytes + position, bytes + text.size());
  if (!decoded.wellFormed) return {decoded.codePoint, 1, false};
  return {decoded.codePoint, decoded.length, true};
}

bool isAsciiWhiteSpace(unsigned char byte) { return byte == 0x20 || (byte >= 0x09 && byte <= 0x0D); }

// Length of the white-space character that ends `text`, or 0. Every
// non-ASCII member of the set is U+00A0 (2 bytes) or a 3-byte character, and
// a complete valid sequence at the very end is always a character of its own.
std::size_t trailingWhiteSpaceLength(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const unsigned char last = bytes[size - 1];
  if (last < 0x80) return isAsciiWhiteSpace(last) ? 1 : 0;
  if (size >= 2 && bytes[size - 2] == 0xC2 && last == 0xA0) return 2;
  if (size >= 3 && bytes[size - 3] >= 0xE0 && bytes[size - 3] <= 0xEF) {
    const Decoded decoded = decodeAt(text, size - 3);
    if (decoded.valid && decoded.length == 3 && isWhiteSpace(decoded.codePoint)) return 3;
  }
  return 0;
}

template <typename Range>
const Range* findRange(const Range* table, std::size_t count, char32_t codePoint) {
  // The last range whose first code point is not above codePoint.
  const Range* end = table + count;
  const Range* found =
      std::upper_bound(table, end, codePoint, [](char32_t value, const Range& range) { return value < range.first; });
  return found == table ? nullptr : found - 1;
}

bool inProperty(const case_tables::CodePointRange* table, std::size_t count, char32_t codePoint) {
  const auto* range = findRange(table, count, codePoint);
  return range != nullptr && codePoint <= range->last;
}

bool isCased(char32_t codePoint) {
  return inProperty(case_tables::kCasedRanges, case_tables::kCasedRangesCount, codePoint);
}

bool isCaseIgnorable(char32_t codePoint) {
  return inProperty(case_tables::kCaseIgnorableRanges, case_tables::kCaseIgnorableRangesCount, codePoint);
}

struct CaseTable {
  const case_tables::DeltaRange* ranges;
  std::size_t rangeCount;
  const case_tables::SpecialMapping* specials;
  std::size_t specialCount;
};

const CaseTable kUpper{case_tables::kUpperRanges, case_tables::kUpperRangesCount, case_tables::kUpperSpecials,
                       case_tables::kUpperSpecialsCount};
const CaseTable kLower{case_tables::kLowerRanges, case_tables::kLowerRangesCount, case_tables::kLowerSpecials,
                       case_tables::kLowerSpecialsCount};

// Appends the full mapping of one (non-ASCII) code point.
void appendMapped(std::string& out, const CaseTable& table, char32_t codePoint) {
  const auto* specialsEnd = table.specials + table.specialCount;
  const auto* special = std::lower_bound(
      table.specials, specialsEnd, codePoint,
      [](const case_tables::SpecialMapping& mapping, char32_t value) { return mapping.codePoint < value; });
  if (special != specialsEnd && special->codePoint == codePoint) {
    for (std::size_t index = 0; index < special->length; ++index) {
      appendUtf8(out, case_tables::kSpecialPool[special->offset + index]);
    }
    return;
  }
  if (const auto* range = findRange(table.ranges, table.rangeCount, codePoint)) {
    const char32_t offset = codePoint - range->first;
    if (offset % range->stride == 0 && offset / range->stride < range->count) {
      appendUtf8(out, static_cast<char32_t>(static_cast<std::int64_t>(codePoint) + range->delta));
      return;
    }
  }
  appendUtf8(out, codePoint);
}

// Final_Sigma, after-context half: no cased letter follows, skipping
// case-ignorable characters (a character that is both counts as ignorable).
bool followedByCased(std::string_view text, std::size_t position) {
  while (position < text.size()) {
    const Decoded decoded = decodeAt(text, position);
    position += decoded.length;
    if (!decoded.valid) return false;
    if (isCaseIgnorable(decoded.codePoint)) continue;
    return isCased(decoded.codePoint);
  }
  return false;
}

template <bool Upper>
void appendCased(std::string& out, std::string_view text) {
  std::size_t position = 0;
  const std::size_t size = text.size();
  // Final_Sigma, before-context half: the nearest character before that is
  // not case-ignorable is cased.
  bool afterCased = false;
  while (position < size) {
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {
      if constexpr (Upper) {
        out.push_back(static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 0x20 : byte));
      } else {
        out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte));
        // ASCII case-ignorable characters: ' . : ^ `
        const bool letter = (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z';
        if (letter) {
          afterCased = true;
        } else if (byte != '\'' && byte != '.' && byte != ':' && byte != '^' && byte != '`') {
          afterCased = false;
        }
      }
      ++position;
      continue;
    }
    const Decoded decoded = decodeAt(text, position);
    if (!decoded.valid) {
      out.push_back(text[position]);
      afterCased = false;
    } else if constexpr (Upper) {
      appendMapped(out, kUpper, decoded.codePoint);
    } else {
      if (decoded.codePoint == 0x03A3) {
        const bool finalSigma = afterCased && !followedByCased(text, position + decoded.length);
        appendUtf8(out, finalSigma ? 0x03C2 : 0x03C3);
      } else {
        appendMapped(out, kLower, decoded.codePoint);
      }
      if (!isCaseIgnorable(decoded.codePoint)) afterCased = isCased(decoded.codePoint);
    }
    position += decoded.length;
  }
}

}  // namespace

bool isWhiteSpace(char32_t codePoint) {
  if (codePoint < 0x80) return codePoint == 0x20 || (codePoint >= 0x09 && codePoint <= 0x0D);
  switch (codePoint) {
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return codePoint >= 0x2000 && codePoint <= 0x200A;
  }
}

std::string_view trim(std::string_view text) {
  // Most texts start and end with a printable ASCII character.
  if (text.empty()) return text;
  const auto first = static_cast<unsigned char>(text.front());
  const auto last = static_cast<unsigned char>(text.back());
  if (first > 0x20 && first < 0x80 && last > 0x20 && last < 0x80) return text;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto byte = static_cast<unsigned char>(text[begin]);
    if (byte < 0x80) {
      if (!isAsciiWhiteSpace(byte)) break;
      ++begin;
      continue;
    }
    const Decoded decoded = decodeAt(text, begin);
    if (!decoded.valid || !isWhiteSpace(decoded.codePoint)) break;
    begin += decoded.length;
  }
  text.remove_prefix(begin);
  while (!text.empty()) {
    const std::size_t length = trailingWhiteSpaceLength(text);
    if (length == 0) break;
    text.remove_suffix(length);
  }
  return text;
}

bool containsWhiteSpace(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {
      if (isAsciiWhiteSpace(byte)) return true;
      ++position;
      continue;
    }
    const Decoded decoded = decodeAt(text, position);
    if (decoded.valid && isWhiteSpace(decoded.codePoint)) return true;
    position += decoded.length;
  }
  return false;
}

void appendUpperFull(std::string& out, std::string_view text) { appendCased<true>(out, text); }

void appendLowerFull(std::string& out, std::string_view text) { appendCased<false>(out, text); }

std::string toUpperFull(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendUpperFull(out, text);
  return out;
}

std::string toLowerFull(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendLowerFull(out, text);
  return out;
}

namespace {

// The UTF-16 code units of one decoded character, as one comparable number:
// the first unit in the high half, the second (or 0) in the low half.
std::uint32_t utf16Key(const Decoded& decoded) {
  if (!decoded.valid) return (0xDC00u + decoded.codePoint) << 16;
  const char32_t codePoint = decoded.codePoint;
  if (codePoint < 0x10000) return static_cast<std::uint32_t>(codePoint) << 16;
  const char32_t offset = codePoint - 0x10000;
  return ((0xD800u + (offset >> 10)) << 16) | (0xDC00u + (offset & 0x3FF));
}

}  // namespace

int compareUtf16(std::string_view left, std::string_view right) {
  const std::size_t common = std::min(left.size(), right.size());
  std::size_t mismatch = 0;
  while (mismatch < common && left[mismatch] == right[mismatch]) ++mismatch;
  if (mismatch == common && left.size() == right.size()) return 0;
  // Back up to a character start shared by both texts: the nearest lead
  // (non-continuation) byte within the three bytes before the mismatch (or
  // the end of the shorter text, which may cut a sequence short). No valid
  // sequence reaches the mismatch from further back.
  std::size_t position = mismatch;
  for (std::size_t back = 1; back <= 3 && back <= mismatch; ++back) {
    if (!isContinuation(static_cast<unsigned char>(left[mismatch - back]))) {
      position = mismatch - back;
      break;
    }
  }
  std::size_t leftPosition = position;
  std::size_t rightPosition = position;
  while (leftPosition < left.size() && rightPosition < right.size()) {
    const Decoded leftChar = decodeAt(left, leftPosition);
    const Decoded rightChar = decodeAt(right, rightPosition);
    const std::uint32_t leftKey = utf16Key(leftChar);
    const std::uint32_t rightKey = utf16Key(rightChar);
    if (leftKey != rightKey) return leftKey < rightKey ? -1 : 1;
    leftPosition += leftChar.length;
    rightPosition += rightChar.length;
  }
  if (leftPosition < left.size()) return 1;
  if (rightPosition < right.size()) return -1;
  return 0;
}

bool isAsciiDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char character : text) {
    if (character < '0' || character > '9') return false;
  }
  return true;
}

}  // namespace lpr

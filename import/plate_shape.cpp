/*
 * Walks the trimmed cell once and gives up at the first character or count that rules a plate out.
 * Some state covers the whole text, some only the current part, which endPart judges and clears at
 * each separator. The digit and the minimum length can be judged only after the last character.
 */
#include "import/plate_shape.hpp"

#include <cstdint>

#include "core/plate_row_view.hpp"
#include "core/text/character_classes.hpp"
#include "core/text/utf8.hpp"

namespace lpr {
namespace {

constexpr std::size_t kMinimumCharacters = 2;
constexpr std::size_t kMaximumCharacters = 12;
constexpr std::size_t kMaximumLetterRun = 3;  // a part of letters alone

bool isPartSeparator(char32_t c) { return c == U' ' || c == U'-' || c == U'.'; }

}  // namespace

bool looksLikePlate(std::string_view cell) {
  const std::string_view text = trimField(cell);
  // Twelve characters take at most 48 bytes; the format characters a cell
  // may carry besides are few.
  if (text.empty() || text.size() > 256) return false;
  std::size_t characters = 0;
  bool anyDigit = false;
  std::size_t partLetters = 0;
  bool partHasDigit = false;
  // A digit anywhere in a part lifts its letter limit: "ABCD1" passes, "ABCD 1" does not. An empty
  // part, as between two separators, passes.
  const auto endPart = [&] {
    const bool tooManyLetters = !partHasDigit && partLetters > kMaximumLetterRun;
    partLetters = 0;
    partHasDigit = false;
    return !tooManyLetters;
  };
  const auto* at = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* end = at + text.size();
  while (at < end) {
    char32_t c = *at;
    if (c < 0x80) {
      ++at;  // the usual plate: ASCII, no decoding
    } else {
      const DecodedUtf8 decoded = decodeUtf8(at, end);
      at += decoded.length;
      if (!decoded.wellFormed) return false;
      c = decoded.codePoint;
    }
    if (isPartSeparator(c)) {
      if (!endPart()) return false;
    } else if (c >= U'0' && c <= U'9') {
      partHasDigit = anyDigit = true;
      ++characters;
    } else if (isLetter(c)) {
      ++partLetters;
      ++characters;
    } else if (!isFormatCharacter(c)) {
      return false;
    }
    if (characters > kMaximumCharacters) return false;
  }
  // No separator closes the last part, so "TOTAL" is refused only here, with 5 letters against 3.
  return endPart() && anyDigit && characters >= kMinimumCharacters;
}

}  // namespace lpr

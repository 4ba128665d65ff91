// Trimming, white space, full case mappings and UTF-16 ordering.
#include "core/text/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace lpr {
namespace {

TEST(Trim, RemovesEveryMemberOfTheSetFromBothEnds) {
  // text, trimmed
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"   ", ""},
      {" abc ", "abc"},
      {"\t\n\v\f\rabc\r\n", "abc"},
      {"a b", "a b"},
      {"\u00A0abc\u00A0", "abc"},
      {"\u1680\u2000\u2005\u200Aabc\u2028\u2029\u202F\u205F\u3000\uFEFF", "abc"},
      {"\uFEFF1234ABC", "1234ABC"},
      {"\u00A0", ""},
      {"\u3000\u3000", ""},
      // Not white space: U+0085 (next line), U+200B (zero width space), U+180E.
      {"\u0085abc\u0085", "\u0085abc\u0085"},
      {"\u200Babc\u200B", "\u200Babc\u200B"},
      {"\u180Eabc", "\u180Eabc"},
      // Neighbours of the 3-byte members.
      {"abc\u200B", "abc\u200B"},
      {"abc\u2030", "abc\u2030"},
      {"abc\u00A1", "abc\u00A1"},
      {"é ", "é"},
  };
  for (const auto& [text, trimmed] : cases) {
    EXPECT_EQ(trim(text), trimmed) << "text: " << text;
  }
}

TEST(Trim, PassesInvalidUtf8Through) {
  // A lone continuation byte, a truncated sequence and an encoded surrogate.
  EXPECT_EQ(trim(" \x80 "), "\x80");
  EXPECT_EQ(trim("abc\xE2\x80"), "abc\xE2\x80");
  EXPECT_EQ(trim("\xE2\x80 x"), "\xE2\x80 x");
  EXPECT_EQ(trim("\xED\xA0\x80 "), "\xED\xA0\x80");
  // A broken lead byte just before a real no-break space.
  EXPECT_EQ(trim("x\xE2\xC2\xA0"), "x\xE2");
}

TEST(WhiteSpace, IsTheTrimmingSet) {
  for (char32_t codePoint : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F,
                             0x205F, 0x3000, 0xFEFF}) {
    EXPECT_TRUE(isWhiteSpace(codePoint)) << std::hex << static_cast<unsigned>(codePoint);
  }
  for (char32_t codePoint : {0x08, 0x0E, 0x1F, 0x21, 0x85, 0x180E, 0x200B, 0x2027, 0x202A, 0x2060, 0xFFFE}) {
    EXPECT_FALSE(isWhiteSpace(codePoint)) << std::hex << static_cast<unsigned>(codePoint);
  }
  EXPECT_TRUE(containsWhiteSpace("1 2"));
  EXPECT_TRUE(containsWhiteSpace("12\u3000"));
  EXPECT_FALSE(containsWhiteSpace("12\u0085"));
  EXPECT_FALSE(containsWhiteSpace(""));
}

TEST(CaseMapping, UpperCaseIsFullAndLocaleIndependent) {
  // text, upper case
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"1234abc", "1234ABC"},
      {"straße", "STRASSE"},
      {"ﬁ", "FI"},                       // ligature expands
      {"ŉ", "\u02BCN"},                  // n preceded by apostrophe
      {"\u0390", "\u0399\u0308\u0301"},  // iota with dialytika and tonos
      {"i", "I"},                        // never the Turkish dotted capital
      {"ı", "I"},
      {"é ñ ü", "É Ñ Ü"},
      {"ǆ", "Ǆ"},
      {"ǅ", "Ǆ"},
      {"ÿ", "Ÿ"},
      {"µ", "Μ"},
      {"\U00010428", "\U00010400"},  // Deseret, outside the BMP
      {"ⓐ", "Ⓐ"},
      {"\xFFz\xC3", "\xFFZ\xC3"},  // invalid bytes pass through
  };
  for (const auto& [text, upper] : cases) {
    EXPECT_EQ(toUpperFull(text), upper) << "text: " << text;
  }
}

TEST(CaseMapping, LowerCaseIsFullWithFinalSigma) {
  // text, lower case
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"1234ABC", "1234abc"},
      {"İ", "i\u0307"},  // dotted capital I, no language rule
      {"I", "i"},        // never the dotless i
      {"ẞ", "ß"},
      {"ÀÉÎ", "àéî"},
      {"\U00010400", "\U00010428"},
      // Final sigma: after a cased letter and not before one.
      {"ΟΔΟΣ", "οδος"},
      {"ΟΔΟΣ ΟΔΟΣ", "οδος οδος"},
      {"Σ", "σ"},                // nothing cased before
      {"ΣΑ", "σα"},              // a letter follows
      {"ΑΣ.", "ας."},            // case-ignorable after, then the end
      {"Α.Σ", "α.ς"},            // case-ignorable between
      {"ΑΣ'Α", "ασ'α"},          // a cased letter follows behind an ignorable
      {"AΣ", "aς"},              // ASCII letters are cased too
      {"1Σ", "1σ"},              // digits are not
      {"Α\u0301Σ", "α\u0301ς"},  // combining mark is ignorable
  };
  for (const auto& [text, lower] : cases) {
    EXPECT_EQ(toLowerFull(text), lower) << "text: " << text;
  }
}

TEST(CaseMapping, AppendKeepsWhatIsThere) {
  std::string out = "key:";
  appendUpperFull(out, "ß");
  appendLowerFull(out, "AB");
  EXPECT_EQ(out, "key:SSab");
}

TEST(CompareUtf16, OrdersByCodeUnitsAPrefixFirst) {
  // left, right, expected sign
  const struct {
    std::string_view left;
    std::string_view right;
    int sign;
  } cases[] = {
      {"", "", 0},
      {"", "a", -1},
      {"abc", "abc", 0},
      {"abc", "abd", -1},
      {"2024-01-01", "2024-01-01 00:00:00", -1},
      {"2024-01-01 00:00:00", "2024-01-01", 1},
      {"02/01/2024", "01/02/2024", 1},
      {"Z", "a", -1},
      {"é", "z", 1},
      // Above U+FFFF sorts before U+E000..U+FFFF (surrogates are D800..DFFF),
      // although its UTF-8 bytes sort after.
      {"\U00010000", "\uE000", -1},
      {"\U0001F600", "\uFFFD", -1},
      {"\uD7FF", "\U00010000", -1},
      {"a\U00010000", "a\uE000", -1},
      {"\U00010000x", "\U00010000y", -1},
      {"\U00010000", "\U00010001", -1},
      {"\U0010FFFF", "\U00010000", 1},
      // Same lead byte, difference in a later byte of the character.
      {"\uE000", "\uE001", -1},
      {"\uFFFF", "\uE000", 1},
      // Invalid bytes order as lone low surrogates: after BMP text below
      // U+DC00, before U+E000 and after supplementary characters.
      {"\x80", "\uE000", -1},
      {"\x80", "\U00010000", 1},
      {"\x80", "z", 1},
      {"\xE2\x80", "\xE2\x80\x80", 1},
  };
  for (const auto& testCase : cases) {
    const int result = compareUtf16(testCase.left, testCase.right);
    const int sign = (result > 0) - (result < 0);
    EXPECT_EQ(sign, testCase.sign) << testCase.left << " vs " << testCase.right;
    const int reversed = compareUtf16(testCase.right, testCase.left);
    EXPECT_EQ((reversed > 0) - (reversed < 0), -testCase.sign) << testCase.right << " vs " << testCase.left;
  }
}

// Reference for the ordering: decode the whole text to UTF-16 code units
// from the start (a byte of broken UTF-8 as the unit 0xDC00 + byte).
std::u16string referenceUnits(std::string_view text) {
  std::u16string units;
  std::size_t position = 0;
  while (position < text.size()) {
    const auto lead = static_cast<unsigned char>(text[position]);
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    char32_t codePoint = length == 1   ? lead
                         : length == 2 ? (lead & 0x1Fu)
                         : length == 3 ? (lead & 0x0Fu)
                                       : (lead & 0x07u);
    bool valid = length != 0 && position + length <= text.size();
    for (std::size_t index = 1; valid && index < length; ++index) {
      const auto byte = static_cast<unsigned char>(text[position + index]);
      valid = (byte & 0xC0) == 0x80;
      codePoint = (codePoint << 6) | (byte & 0x3Fu);
    }
    const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
    valid = valid && codePoint >= minimum && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
    if (!valid) {
      units.push_back(static_cast<char16_t>(0xDC00 + lead));
      ++position;
    } else if (codePoint >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
      position += length;
    } else {
      units.push_back(static_cast<char16_t>(codePoint));
      position += length;
    }
  }
  return units;
}

TEST(CompareUtf16, AgreesWithWholeTextDecodingOnMixedPieces) {
  // Pieces that meet at every kind of boundary: ASCII, 2-, 3- and 4-byte
  // characters on both sides of the surrogate range, and fragments of them.
  const std::string_view pieces[] = {"a",        "z",          "é",           "\uD7FF",   "\uE000",
                                     "\uFFFF",   "\U00010000", "\U0010FFFF",  "\xE2\x80", "\x80",
                                     "\xF0\x9F", "\xC3",       "\xED\xA0\x80"};
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % bound;
  };
  const auto randomText = [&](std::string prefix) {
    const std::uint32_t count = next(4);
    for (std::uint32_t index = 0; index < count; ++index) prefix += pieces[next(std::size(pieces))];
    return prefix;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string common = randomText("");
    const std::string left = randomText(common);
    const std::string right = randomText(common);
    const int expected = referenceUnits(left).compare(referenceUnits(right));
    const int result = compareUtf16(left, right);
    ASSERT_EQ((result > 0) - (result < 0), (expected > 0) - (expected < 0)) << "round " << round;
  }
}

TEST(AsciiDigits, OnlyZeroToNine) {
  EXPECT_TRUE(isAsciiDigits("0"));
  EXPECT_TRUE(isAsciiDigits("007"));
  for (std::string_view text : {"", "+4", "-3", "1.5", "12abc", "1 2", " 12", "１２", "٣", "1e3"}) {
    EXPECT_FALSE(isAsciiDigits(text)) << text;
  }
}

}  // namespace
}  // namespace lpr

// Number text as the web platform writes a double, and leading-integer reading.
#include "core/text/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lpr {
namespace {

// Checks the two directions between numbers and text. The first test compares whole strings, so
// digits, sign and exponent form must all match; the second reads digits from the front of a text
// and stops at the first other character, giving an empty optional when no finite number results.
TEST(NumberToText, WritesShortestDigitsInPlainOrExponentForm) {
  // value, text
  const std::pair<double, std::string_view> cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {13, "13"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {100, "100"},
      {123456789, "123456789"},
      {9007199254740992.0, "9007199254740992"},  // 2^53
      {9007199254740994.0, "9007199254740994"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {1.23e21, "1.23e+21"},
      {1e300, "1e+300"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.000001, "0.000001"},
      {0.0000015, "0.0000015"},
      {0.0000001, "1e-7"},
      {0.00000015, "1.5e-7"},
      {5e-324, "5e-324"},
      {-1e-7, "-1e-7"},
      {44927.5, "44927.5"},
      {0.5, "0.5"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  // The form changes at both ends: 1e20 is written out in full but 1e21 is not, and 0.000001 stays
  // plain while 0.0000001 becomes 1e-7.
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(numberToText(value), text) << "value " << value;
  }
}

TEST(ReadLeadingInteger, ReadsSignAndTheFrontDigitRun) {
  // text, number (NaN: no number)
  const double none = std::numeric_limits<double>::quiet_NaN();
  // Length alone is no limit: 400 zeros before a 5 still read as 5, while a 1 with 309 zeros
  // exceeds the largest double.
  const std::pair<std::string, double> cases[] = {
      {"7", 7},
      {"007", 7},
      {"12abc", 12},
      {"+4", 4},
      {"-3", -3},
      {"3.9", 3},
      {"1e3", 1},
      {"0x10", 0},
      {"0", 0},
      {"9007199254740993", 9007199254740992.0},  // 2^53 + 1 rounds to even
      {std::string(308, '9'), 1e308},
      {"1" + std::string(308, '0'), 1e308},
      {std::string(400, '0') + "5", 5},
      {"", none},
      {"x", none},
      {"+", none},
      {"-", none},
      {"+-1", none},
      {" 5", none},                         // callers trim first
      {"\xEF\xBC\x91", none},               // full-width digit one
      {"\xD9\xA3", none},                   // Arabic-Indic digit three
      {"1" + std::string(309, '0'), none},  // too large to be finite
  };
  for (const auto& [text, number] : cases) {
    const auto result = readLeadingInteger(text);
    // NaN never equals itself, so the marker for "no number" needs isnan rather than a comparison.
    if (std::isnan(number)) {
      EXPECT_FALSE(result.has_value()) << "text " << text.substr(0, 20);
    } else {
      // ASSERT leaves the test here, so the next line never dereferences an empty optional.
      // Messages show at most 20 characters because some inputs run to hundreds.
      ASSERT_TRUE(result.has_value()) << "text " << text.substr(0, 20);
      EXPECT_EQ(*result, number) << "text " << text.substr(0, 20);
    }
  }
}

}  // namespace
}  // namespace lpr

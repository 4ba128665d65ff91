// Which number formats make a numeric cell a date cell.
#include "import/number_format.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace lpr {
namespace {

// Ids 18 to 21 and 45 to 47 are pure time formats and still count as dates. The loop runs on to
// 199, so ids from 164 up, where workbooks number their custom formats, must come out false here.
TEST(NumberFormat, BuiltinDateFormats) {
  for (int id = 0; id < 200; ++id) {
    const bool expected = (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
    EXPECT_EQ(isBuiltinDateFormat(id), expected) << "format " << id;
  }
}

// One live date or time letter in any section is enough: the "mm" after the third semicolon
// decides "0.00;[Red]-0.00;\"-\";@ mm". Letters in quotes, in brackets or right after a backslash,
// "_" or "*" do not count, except a bracketed run of one time letter, so "[mm]" is a date and
// "[hm]" is not.
TEST(NumberFormat, CustomCodes) {
  struct Case {
    std::string_view code;
    bool isDate;
  };
  // code                                  is a date
  const Case cases[] = {
      {"dd/mm/yyyy", true},
      {"yyyy-mm-dd hh:mm:ss", true},
      {"D MMM YY", true},
      {"h:mm AM/PM", true},
      {"[h]:mm", true},
      {"[mm]:ss", true},
      {"[s]", true},
      {"[HH]", true},
      {"[$-409]dd/mm/yyyy", true},
      {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", true},
      {"\"Fecha:\" d", true},
      {"0.00;[Red]-0.00;\"-\";@ mm", true},
      {"General", false},
      {"0", false},
      {"0000", false},
      {"0%", false},
      {"#,##0.00", false},
      {"0.00E+00", false},
      {"@", false},
      {"[Red]0", false},
      {"[DBNum1]", false},
      {"[DBNum1]General", false},
      {"[$-409]", false},
      {"[$€-C0A] #,##0.00", false},
      {"[>=100][Red]0;[Blue]0", false},
      {"\"days\" 0", false},
      {"0 \\d", false},
      {"0_)", false},
      {"#,##0_s", false},
      {"* #,##0;*m 0", false},
      {"[hm]0", false},
      {"\"unterminated d", false},
      {"[unterminated d", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isDateFormatCode(c.code), c.isDate) << "code " << c.code;
}

}  // namespace
}  // namespace lpr

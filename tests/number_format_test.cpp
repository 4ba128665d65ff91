// Which number formats make a numeric cell a date cell, and which of them
// show the time of day.
#include "import/number_format.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace lpr {
namespace {

// Runs tables of inputs through two classifiers that share one three-way result: one takes a
// built-in format id, the other the text of a format code. The short constants keep the tables
// readable, and each failure message carries the id or code that caused it.
constexpr auto kNo = DateDisplay::NotADate;
constexpr auto kDate = DateDisplay::DateOnly;
constexpr auto kTime = DateDisplay::DateAndTime;

TEST(NumberFormat, BuiltinDateFormats) {
  // Starting at -1 and running past 47 also covers ids outside both date ranges, and the gap from
  // 23 to 44.
  for (int id = -1; id < 200; ++id) {
    DateDisplay expected = kNo;
    if (id >= 14 && id <= 17) expected = kDate;
    if ((id >= 18 && id <= 22) || (id >= 45 && id <= 47)) expected = kTime;
    EXPECT_EQ(builtinDateDisplay(id), expected) << "format " << id;
  }
}

TEST(NumberFormat, CustomCodes) {
  struct Case {
    std::string_view code;
    DateDisplay display;
  };
  // Only letters that act as format symbols count. Quoted, escaped, padding (_s) and fill (*m)
  // letters are literal, so a quoted h leaves a date without time. Brackets count for elapsed
  // units such as [h], not for [Red] or [hm]. An unclosed quote swallows the rest, and a date
  // symbol in a later section is enough.
  const Case cases[] = {
      {"dd/mm/yyyy", kDate},
      {"yyyy-mm-dd hh:mm:ss", kTime},
      {"dd/mm/yyyy hh:mm", kTime},
      {"[$-F400]h:mm:ss AM/PM", kTime},
      {"mm:ss", kTime},
      {"dd/mm/yyyy \"h\"", kDate},
      {"dd/mm/yyyy \\h", kDate},
      {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy \"hs\"", kDate},
      {"[Blue]dd/mm/yyyy", kDate},
      {"mm/yyyy", kDate},
      {"d \"unterminated h", kDate},
      {"D MMM YY", kDate},
      {"h:mm AM/PM", kTime},
      {"[h]:mm", kTime},
      {"[mm]:ss", kTime},
      {"[s]", kTime},
      {"[HH]", kTime},
      {"[$-409]dd/mm/yyyy", kDate},
      {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", kDate},
      {"\"Fecha:\" d", kDate},
      {"0.00;[Red]-0.00;\"-\";@ mm", kDate},
      {"General", kNo},
      {"0", kNo},
      {"0000", kNo},
      {"0%", kNo},
      {"#,##0.00", kNo},
      {"0.00E+00", kNo},
      {"@", kNo},
      {"[Red]0", kNo},
      {"[DBNum1]", kNo},
      {"[DBNum1]General", kNo},
      {"[$-409]", kNo},
      {"[$€-C0A] #,##0.00", kNo},
      {"[>=100][Red]0;[Blue]0", kNo},
      {"\"days\" 0", kNo},
      {"0 \\d", kNo},
      {"0_)", kNo},
      {"#,##0_s", kNo},
      {"* #,##0;*m 0", kNo},
      {"[hm]0", kNo},
      {"\"unterminated d", kNo},
      {"[unterminated d", kNo},
      {"", kNo},
  };
  for (const Case& c : cases) EXPECT_EQ(formatCodeDateDisplay(c.code), c.display) << "code " << c.code;
}

}  // namespace
}  // namespace lpr

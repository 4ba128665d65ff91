// Day serials as date-times: the cut to whole seconds with its round-up
// margin, the carry into the next day, the low end of the 1900 system, the
// 1904 system and out-of-range serials.
#include "import/serial_date.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace lpr {
namespace {

std::string fieldsText(const DateTimeFields& f) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
  return text;
}

struct SerialCase {
  double serial;
  bool date1904;
  const char* expected;
};

TEST(SerialToDateTime, Table) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const SerialCase cases[] = {
      // serial            1904   expected
      {45000.0, false, "2023-03-15 00:00:00"},
      {45000.5, false, "2023-03-15 12:00:00"},
      {20000.0001, false, "1954-10-03 00:00:08"},  // 8.64 s, cut
      {20001.0, false, "1954-10-04 00:00:00"},
      {79999.0, false, "2119-01-10 00:00:00"},
      {79999.99999, false, "2119-01-10 23:59:59"},
      {79999.9999999999, false, "2119-01-11 00:00:00"},  // within 1e-4 s of midnight: next day
      {45000.999999999, false, "2023-03-16 00:00:00"},
      {61.0, false, "1900-03-01 00:00:00"},
      {43831.25, false, "2020-01-01 06:00:00"},
      {44620.0, false, "2022-02-28 00:00:00"},
      {44621.0, false, "2022-03-01 00:00:00"},
      {36585.0, false, "2000-02-29 00:00:00"},  // a 400-year leap day
      {2958465.0, false, "9999-12-31 00:00:00"},
      {2958465.9999, false, "9999-12-31 23:59:51"},
      // The low end of the 1900 system: time of day alone on 1899-12-30,
      // then the dates the serials show, the phantom 29 February on the 28th.
      {0.0, false, "1899-12-30 00:00:00"},
      {0.75, false, "1899-12-30 18:00:00"},
      {1.0, false, "1900-01-01 00:00:00"},
      {59.0, false, "1900-02-28 00:00:00"},
      {59.5, false, "1900-02-28 12:00:00"},
      {60.0, false, "1900-02-28 00:00:00"},
      {60.9999999999, false, "1900-03-01 00:00:00"},
      // The 1904 system: 0 is 1904-01-01; the same day serial 1462 later.
      {0.0, true, "1904-01-01 00:00:00"},
      {43538.5, true, "2023-03-15 12:00:00"},
      // Out of range: held at the ends instead of overflowing.
      {-1.0, false, "1899-12-30 00:00:00"},
      {-0.5, true, "1904-01-01 00:00:00"},
      {2958465.99999999, false, "9999-12-31 23:59:59"},
      {2958466.0, false, "9999-12-31 23:59:59"},
      {2958465.0, true, "9999-12-31 23:59:59"},
      {1e300, false, "9999-12-31 23:59:59"},
      {kInfinity, false, "9999-12-31 23:59:59"},
      {-kInfinity, false, "1899-12-30 00:00:00"},
      {std::nan(""), false, "1899-12-30 00:00:00"},
  };
  for (const SerialCase& c : cases) {
    EXPECT_EQ(fieldsText(serialToDateTime(c.serial, c.date1904)), c.expected)
        << "serial " << c.serial << (c.date1904 ? " (1904)" : "");
  }
}

TEST(LooksLikeDaySerial, BoundsAreExcluded) {
  EXPECT_FALSE(looksLikeDaySerial(20000.0));
  EXPECT_TRUE(looksLikeDaySerial(20000.0001));
  EXPECT_TRUE(looksLikeDaySerial(79999.9));
  EXPECT_FALSE(looksLikeDaySerial(80000.0));
  EXPECT_FALSE(looksLikeDaySerial(std::nan("")));
}

}  // namespace
}  // namespace lpr

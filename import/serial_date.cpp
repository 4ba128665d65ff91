// Spreadsheet day serials as wall-clock date-times, without time zone.
//
// The 1900 date system counts days from 30 December 1899 from serial 61 on
// (1 March 1900). Below that it counts a 29 February 1900 that never existed
// as serial 60, and this reader resolves the low end as follows:
//   - 0 <= serial < 1 is a time of day alone, placed on 1899-12-30 (day 0 of
//     the plain count), so 0.5 is 1899-12-30 12:00:00;
//   - serials 1 to 59 are 1900-01-01 to 1900-02-28, the dates they show;
//   - serial 60, the phantom 29 February, is read as 1900-02-28.
// Out of range: a negative serial (or NaN) is read as 0, and anything past
// 9999-12-31 23:59:59 (serial 2958465.99998...) is held at that moment, so
// no input overflows. In the 1904 date system serial 0 is 1 January 1904,
// which is serial 1462 of the 1900 system; the same clamping applies.
#include "import/serial_date.hpp"

#include <cmath>
#include <cstdint>

namespace lpr {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Days from 1970-01-01 back to 1899-12-30, the day count's origin.
constexpr std::int64_t kOriginFromUnixEpoch = -25569;
// The last day the 1900 system can write: 9999-12-31.
constexpr std::int64_t kLastSerialDay = 2958465;
// 1904-01-01 in the 1900 system.
constexpr std::int64_t kDate1904Offset = 1462;
// The phantom 29 February 1900.
constexpr std::int64_t kPhantomLeapDay = 60;

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

// Proleptic Gregorian date of a day count from 1970-01-01, by 400-year eras
// of 146097 days with the year starting on 1 March.
CivilDate civilFromDays(std::int64_t days) {
  days += 719468;  // shift the origin to 0000-03-01
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;  // [0, 146096]
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // [0, 399]
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);             // [0, 365]
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;                                             // [0, 11]
  const auto day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const auto month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

DateTimeFields lastWritableMoment() { return DateTimeFields{9999, 12, 31, 23, 59, 59}; }

}  // namespace

DateTimeFields serialToDateTime(double serial, bool date1904) {
  if (!(serial >= 0.0)) serial = 0.0;  // negative or NaN
  const std::int64_t dayLimit = date1904 ? kLastSerialDay - kDate1904Offset : kLastSerialDay;
  if (serial >= static_cast<double>(dayLimit + 1)) return lastWritableMoment();

  const double whole = std::floor(serial);
  auto day = static_cast<std::int64_t>(whole);
  const double fraction = serial - whole;
  const double scaled = static_cast<double>(kSecondsPerDay) * fraction;
  const double floored = std::floor(scaled);
  auto second = static_cast<std::int64_t>(floored);
  if (scaled - floored > 0.9999) ++second;  // within a ten-thousandth below the next second
  if (second >= kSecondsPerDay) {
    second = 0;
    ++day;
  }

  if (date1904) day += kDate1904Offset;
  if (day > kLastSerialDay) return lastWritableMoment();

  // From 61 on the serial is the plain day count. Below it every date sits
  // one day later than the count says (1 is 1900-01-01), and the phantom 60
  // is left on the count's own day, 1900-02-28, beside serial 59.
  std::int64_t daysFromOrigin = day;
  if (day >= 1 && day < kPhantomLeapDay) daysFromOrigin = day + 1;

  const CivilDate date = civilFromDays(kOriginFromUnixEpoch + daysFromOrigin);
  DateTimeFields fields;
  fields.year = static_cast<int>(date.year);
  fields.month = date.month;
  fields.day = date.day;
  fields.hour = static_cast<int>(second / 3600);
  fields.minute = static_cast<int>((second / 60) % 60);
  fields.second = static_cast<int>(second % 60);
  return fields;
}

}  // namespace lpr

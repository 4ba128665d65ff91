// Plate records: identities, the record factory, the next card number and
// the date-time text form.
#include "core/plate_row.hpp"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstdlib>
#include <ctime>
#include <string>
#include <unordered_set>

namespace lpr {
namespace {

// Only the card differs between these records; the other fields keep the factory defaults, and the
// order of the list is kept.
std::vector<PlateRow> rowsWithCards(std::initializer_list<std::string> cards) {
  std::vector<PlateRow> rows;
  for (const std::string& card : cards) {
    PlateFields fields;
    fields.card = card;
    rows.push_back(newPlateRow(fields));
  }
  return rows;
}

TEST(PlateId, IsAVersion4UuidInCanonicalText) {
  const PlateId id = newPlateId();
  const std::string text = id.text();
  // An assert, not an expect: the checks below index positions 14 and 19, which a shorter text
  // would not have.
  ASSERT_EQ(text.size(), 36u);
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (index == 8 || index == 13 || index == 18 || index == 23) {
      EXPECT_EQ(text[index], '-');
    } else {
      EXPECT_TRUE((text[index] >= '0' && text[index] <= '9') || (text[index] >= 'a' && text[index] <= 'f')) << text;
    }
  }
  // Position 14 opens the third group and holds the version digit. Position 19 opens the fourth,
  // where the variant fixes the top two bits to 10, leaving only 8, 9, a or b.
  EXPECT_EQ(text[14], '4') << text;
  EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;

  PlateId parsed;
  ASSERT_TRUE(PlateId::parse(text, parsed));
  EXPECT_EQ(parsed, id);
  // Capital hex digits are accepted on input, but text() writes lower case, so parsing and writing
  // back need not return the same characters.
  ASSERT_TRUE(PlateId::parse("0123ABCD-0000-4000-8000-00000000FFFF", parsed));
  EXPECT_EQ(parsed.text(), "0123abcd-0000-4000-8000-00000000ffff");
}

TEST(PlateId, ParseRejectsMalformedText) {
  // Starts from a real id so that a parse which fails halfway, after writing some of its output,
  // would show in the last check.
  PlateId untouched = newPlateId();
  const PlateId before = untouched;
  // In order: empty, one digit short, one digit too many, a digit where the first hyphen belongs,
  // a letter past f, and a brace in place of the first digit. The last three have the right
  // length, so a length check alone would let them through.
  for (std::string_view text : {"", "0123abcd-0000-4000-8000-00000000fff", "0123abcd-0000-4000-8000-00000000ffff0",
                                "0123abcd00000-4000-8000-00000000ffff", "0123abcd-0000-4000-8000-00000000fffg",
                                "{123abcd-0000-4000-8000-00000000ffff"}) {
    EXPECT_FALSE(PlateId::parse(text, untouched)) << text;
  }
  EXPECT_EQ(untouched, before);
}

TEST(PlateId, ManyIdsNeverRepeat) {
  std::unordered_set<PlateId, PlateIdHash> seen;
  for (int count = 0; count < 20000; ++count) {
    // insert() reports false when an equal id is already in the set, so the first repeat ends the
    // test. This relies on PlateIdHash giving equal ids equal hashes.
    ASSERT_TRUE(seen.insert(newPlateId()).second);
  }
}

TEST(NewPlateRow, DefaultsAndKeepsGivenTextsUnchanged) {
  const PlateRow empty = newPlateRow();
  EXPECT_EQ(empty.plate, "");
  EXPECT_EQ(empty.card, "");
  EXPECT_EQ(empty.owner, "");
  EXPECT_EQ(empty.start, "");
  EXPECT_EQ(empty.end, "");
  EXPECT_EQ(empty.status, "Active");
  EXPECT_NE(newPlateRow().id, newPlateRow().id);

  // The values follow the field order plate, card, owner, start, end, status. Outer spaces,
  // leading zeros and a "-" date must survive: the factory does no trimming or cleaning.
  const PlateRow given = newPlateRow({" ab ", "007", "Ana ", "2024-01-01 00:00:00", "-", "Inactive"});
  EXPECT_EQ(given.plate, " ab ");
  EXPECT_EQ(given.card, "007");
  EXPECT_EQ(given.owner, "Ana ");
  EXPECT_EQ(given.start, "2024-01-01 00:00:00");
  EXPECT_EQ(given.end, "-");
  EXPECT_EQ(given.status, "Inactive");
}

TEST(NextCardNumber, OneMoreThanTheLargestLeadingInteger) {
  EXPECT_EQ(nextCardNumber({}), "1");
  EXPECT_EQ(nextCardNumber(rowsWithCards({"", "", " "})), "1");
  // The leading integers are 7, 12 and -3, while "" and "x" give none; the largest is 12, hence
  // 13.
  EXPECT_EQ(nextCardNumber(rowsWithCards({"", "7", "12abc", "-3", "x"})), "13");
  // Cards compare as numbers: as texts "3" would beat "10" and the answer would be 4.
  EXPECT_EQ(nextCardNumber(rowsWithCards({"3", "10", "x"})), "11");
  EXPECT_EQ(nextCardNumber(rowsWithCards({"0", "-5", "-100"})), "1");
  // card, next
  const std::pair<std::string, std::string_view> single[] = {
      {"007", "8"},
      {" 5 ", "6"},
      {"\u00A05\u3000", "6"},
      {"+4", "5"},
      {"3.9", "4"},
      {"1e3", "2"},
      {"0x10", "1"},
      {"\xEF\xBC\x95", "1"},                     // full-width 5
      {"\xD9\xA5", "1"},                         // Arabic-Indic 5
      {"9007199254740992", "9007199254740992"},  // 2^53 + 1 is not a double
      {"999999999999999999999", "1e+21"},
      {"123456789012345678901234", "1.2345678901234569e+23"},
      {"1" + std::string(309, '0'), "1"},  // infinite: no number
  };
  // Each card stands alone in its table, so the result shows how that one text is read: "3.9"
  // gives 3, "1e3" gives 1 and "0x10" gives 0, each plus one. Adding one to 9007199254740992
  // rounds back to the same double, so that number comes out unchanged. The message cuts the card
  // to 24 characters because the last one has 310.
  for (const auto& [card, next] : single) {
    EXPECT_EQ(nextCardNumber(rowsWithCards({card})), next) << "card " << card.substr(0, 24);
  }
}

TEST(FormatDateTime, YearUnpaddedOtherFieldsTwoDigits) {
  EXPECT_EQ(formatDateTime(DateTimeFields{2024, 1, 2, 3, 4, 5}), "2024-01-02 03:04:05");
  EXPECT_EQ(formatDateTime(DateTimeFields{999, 1, 1, 0, 0, 0}), "999-01-01 00:00:00");
  EXPECT_EQ(formatDateTime(DateTimeFields{2025, 12, 31, 23, 59, 59}), "2025-12-31 23:59:59");
}

#if !defined(_WIN32)
// The zone comes from TZ here; a Windows program takes the system's zone,
// which the process cannot set for itself (see the test further down).

// Builds a local moment from calendar fields, plus milliseconds.
std::chrono::system_clock::time_point localMoment(int year, int month, int day, int hour, int minute, int second,
                                                  int milliseconds) {
  std::tm fields{};
  // std::tm counts years from 1900 and months from 0, so January 2024 is stored as 124 and 0.
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // -1 lets mktime work out whether summer time applies. With 0, 2024-07-15 23:59:59 in the CET
  // zone would be taken as standard time and print as 2024-07-16 00:59:59.
  fields.tm_isdst = -1;
  // In UTC0 the moment 1969-12-31 23:59:59 is -1, the same value mktime returns on failure, so -1
  // cannot be treated as an error here.
  const std::time_t time = std::mktime(&fields);
  return std::chrono::system_clock::from_time_t(time) + std::chrono::milliseconds(milliseconds);
}

// Same calendar conversion as localMoment, but the result stays in whole seconds and does not pass
// through system_clock.
SecondsTimePoint localSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return SecondsTimePoint(std::chrono::seconds(std::mktime(&fields)));
}

class FormatDateTimeInZone : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("TZ");
    // Copied before setenv runs, since changing the variable may invalidate the pointer getenv
    // returned.
    if (previous != nullptr) saved_ = previous;
    hadZone_ = previous != nullptr;
    setenv("TZ", GetParam(), 1);
    tzset();
  }
  void TearDown() override {
    if (hadZone_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      // An unset TZ and an empty one mean different things to the C library, so hadZone_ decides
      // between removing the variable and restoring its text.
      unsetenv("TZ");
    }
    // Makes the C library read the restored zone, so later tests do not run in this one's.
    tzset();
  }

 private:
  std::string saved_;
  bool hadZone_ = false;
};

TEST_P(FormatDateTimeInZone, UsesLocalFieldsAndDropsMilliseconds) {
  EXPECT_EQ(formatDateTime(localMoment(2024, 1, 2, 3, 4, 5, 999)), "2024-01-02 03:04:05");
  EXPECT_EQ(formatDateTime(localMoment(2024, 7, 15, 23, 59, 59, 500)), "2024-07-15 23:59:59");
  // The fraction must round down, not toward zero: in UTC0 this moment is -1 ms, and cutting it to
  // 0 would print 1970-01-01 00:00:00.
  EXPECT_EQ(formatDateTime(localMoment(1969, 12, 31, 23, 59, 59, 999)), "1969-12-31 23:59:59");
  // Whole seconds reach years that a nanosecond clock cannot hold.
  EXPECT_EQ(formatDateTime(localSeconds(999, 1, 1, 0, 0, 0)), "999-01-01 00:00:00");
  EXPECT_EQ(formatDateTime(localSeconds(2024, 1, 2, 3, 4, 5)), "2024-01-02 03:04:05");
}

// POSIX zone texts count westward, so CET-1 is one hour ahead of UTC and EST5 five hours behind.
// The last two change to summer time, which the July case above falls into.
INSTANTIATE_TEST_SUITE_P(Zones, FormatDateTimeInZone,
                         ::testing::Values("UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0"));
#else
// The system's conversion starts in 1601; earlier moments still get their
// fields. Checked where the system's zone is UTC (the Wine test run sets it).
TEST(FormatDateTime, KeepsEveryYearInTheSystemZone) {
  TIME_ZONE_INFORMATION zone{};
  GetTimeZoneInformation(&zone);
  // UTC: no offset and no daylight-saving change date.
  if (zone.Bias != 0 || zone.StandardBias != 0 || zone.DaylightDate.wMonth != 0) {
    GTEST_SKIP() << "the system's zone is not UTC";
  }
  // Takes seconds since 1970 in UTC, which equal local time only because of the skip above.
  const auto at = [](long long seconds) { return formatDateTime(SecondsTimePoint(std::chrono::seconds(seconds))); };
  EXPECT_EQ(at(0), "1970-01-01 00:00:00");
  EXPECT_EQ(at(-1), "1969-12-31 23:59:59");
  EXPECT_EQ(at(1704164645), "2024-01-02 03:04:05");
  EXPECT_EQ(at(-11644473600), "1601-01-01 00:00:00");
  EXPECT_EQ(at(-11644473601), "1600-12-31 23:59:59");
  EXPECT_EQ(at(-30610224000), "1000-01-01 00:00:00");
  // One second before the year 1000, where the year drops to three digits without padding.
  EXPECT_EQ(at(-30610224001), "999-12-31 23:59:59");
  // 31536000 seconds after the start of 1000, exactly 365 days: the year 1000 is no leap year in
  // the Gregorian calendar, though it would be in the Julian one.
  EXPECT_EQ(at(-30578688000), "1001-01-01 00:00:00");
}
#endif

}  // namespace
}  // namespace lpr

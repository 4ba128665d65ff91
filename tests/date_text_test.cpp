// Start and end texts into the stored form: the forms read, the dates that
// must exist, and the whole day of an end without a time.
#include "import/date_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lpr {
namespace {

// Each row is read twice, once per bound, since a text without a time is stored differently as a
// start and as an end. The day comes before the month unless the year leads: 1/2/2024 is 1
// February.
TEST(ReadDateText, FormsAsTheUserWroteThem) {
  const struct {
    const char* text;
    const char* start;  // stored as a start
    // A written time also holds for an end, with missing seconds as 00: 31/12/2024 23:59 ends at
    // 23:59:00, and 2024-01-05 0:00 ends at midnight, not at the end of that day.
    const char* end;    // stored as an end
    // The same for both bounds. Unchanged needs the full stored form: 2024-01-05 0:00 lacks its
    // seconds, so it counts as Converted.
    DateTextOutcome outcome;
  } cases[] = {
      {"01/01/2024", "2024-01-01 00:00:00", "2024-01-01 23:59:59", DateTextOutcome::Converted},
      {" 1/2/2024 ", "2024-02-01 00:00:00", "2024-02-01 23:59:59", DateTextOutcome::Converted},
      {"31-12-2025", "2025-12-31 00:00:00", "2025-12-31 23:59:59", DateTextOutcome::Converted},
      {"31.12.2025", "2025-12-31 00:00:00", "2025-12-31 23:59:59", DateTextOutcome::Converted},
      {"2024-03-05", "2024-03-05 00:00:00", "2024-03-05 23:59:59", DateTextOutcome::Converted},
      {"2024/03/05", "2024-03-05 00:00:00", "2024-03-05 23:59:59", DateTextOutcome::Converted},
      {"31/12/2024 23:59", "2024-12-31 23:59:00", "2024-12-31 23:59:00", DateTextOutcome::Converted},
      {"5/1/2024 7:05:09", "2024-01-05 07:05:09", "2024-01-05 07:05:09", DateTextOutcome::Converted},
      {"2024-01-05T07:08", "2024-01-05 07:08:00", "2024-01-05 07:08:00", DateTextOutcome::Converted},
      {"2024-01-05 0:00", "2024-01-05 00:00:00", "2024-01-05 00:00:00", DateTextOutcome::Converted},
      {"29/02/2024", "2024-02-29 00:00:00", "2024-02-29 23:59:59", DateTextOutcome::Converted},
      {"01/01/1900", "1900-01-01 00:00:00", "1900-01-01 23:59:59", DateTextOutcome::Converted},
      // The stored form passes as it is, midnight included.
      {"2024-01-01 00:00:00", "2024-01-01 00:00:00", "2024-01-01 00:00:00", DateTextOutcome::Unchanged},
      {"", "", "", DateTextOutcome::Empty},
      {" - ", "", "", DateTextOutcome::Empty},
  };
  // Both readings of every row share this buffer, so the start is checked before the end is read.
  StoredDateText buffer{};
  for (const auto& c : cases) {
    const DateTextReading start = readDateText(c.text, DateBound::Start, buffer);
    EXPECT_EQ(start.text, c.start) << c.text;
    EXPECT_EQ(start.outcome, c.outcome) << c.text;
    const DateTextReading end = readDateText(c.text, DateBound::End, buffer);
    EXPECT_EQ(end.text, c.end) << c.text;
    // The flag has no column of its own but follows from the end text: 01/01/2024 gains 23:59:59
    // and sets it, 31/12/2024 23:59 does not.
    EXPECT_EQ(end.endOfDay, std::string(c.end).ends_with("23:59:59") && c.outcome == DateTextOutcome::Converted)
        << c.text;
  }
}

// Many texts sit just past a limit that the test above meets: 29/02/2023 against 29/02/2024,
// 01/01/1899 against 01/01/1900, two dashes against one.
TEST(ReadDateText, OtherTextsStayAsTheyAre) {
  for (const char* text : {"--",
                           "15/03/24",
                           "2024-1-05",
                           "2024-01-5",
                           "001/01/2024",
                           "1/001/2024",
                           "01/01/02024",
                           "01/01-2024",
                           "2024-01/05",
                           "2024.01.05",
                           "31/02/2024",
                           "29/02/2023",
                           "31/04/2024",
                           "00/01/2024",
                           "01/13/2024",
                           "01/01/1899",
                           "01/01/2024 24:00",
                           "01/01/2024 12:60",
                           "01/01/2024 12:00:60",
                           "01/01/2024T12:00",
                           "01/01/2024  12:00",
                           "2024-01-05 07:08:09.5",
                           "2024-01-05T07:08:09Z",
                           "2024-01-05 123:00",
                           "01/01/2024 12",
                           "mañana",
                           "45000"}) {
    StoredDateText buffer{};
    // Read as an end, the bound that adds 23:59:59 to a bare date, so a refused text such as
    // 31/02/2024 must come back without it.
    const DateTextReading reading = readDateText(text, DateBound::End, buffer);
    EXPECT_EQ(reading.outcome, DateTextOutcome::NotADate) << text;
    EXPECT_EQ(reading.text, text);
  }
}

}  // namespace
}  // namespace lpr

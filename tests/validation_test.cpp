// Row validation: missing and duplicated plates, card numbers, date order.
#include "core/validation.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lpr {
namespace {

// Fields left out are empty strings. Rows go through newPlateRow because the issues are keyed by
// row id: two rows with the same text must still be told apart.
PlateRow row(std::string plate, std::string card = "", std::string start = "", std::string end = "") {
  PlateFields fields;
  fields.plate = std::move(plate);
  fields.card = std::move(card);
  fields.start = std::move(start);
  fields.end = std::move(end);
  return newPlateRow(std::move(fields));
}

// A row without an entry reads as one with three empty messages, so a caller can compare a single
// message without caring whether the row has an entry. Tests that need the entry itself to be
// absent ask the map with count() or empty().
RowIssues issuesOf(const IssuesMap& issues, const PlateRow& plateRow) {
  const auto found = issues.find(plateRow.id);
  return found == issues.end() ? RowIssues{} : found->second;
}

TEST(ValidateRows, EmptyListHasNoIssues) {
  const IssuesMap issues = validateRows({});
  EXPECT_TRUE(issues.empty());
  EXPECT_EQ(countMissingPlates(issues), 0u);
}

TEST(ValidateRows, RowsWithoutProblemsHaveNoEntry) {
  // The second row has no card and no dates, which shows that blank optional fields raise nothing.
  const std::vector<PlateRow> rows = {row("1234ABC", "7", "2024-01-01 00:00:00", "2025-01-01 00:00:00"),
                                      row("5678XYZ")};
  EXPECT_TRUE(validateRows(rows).empty());
}

// Plates are compared by a reading key, not by their text: case, spaces, hyphens and dots do not
// count. Upper-casing may lengthen the text, so "1straße" meets "1STRASSE" and the ligature in
// "1ﬁat" becomes FI. A composed é and an e with a combining accent stay different.
TEST(ValidateRows, DuplicatePlatesAsTheCameraReadsThem) {
  // plates of the rows, whether every row of the list is a duplicate
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{" 1234abc", "1234ABC "}, true},
      {{"1AAA", "1aaa", "1Aaa"}, true},
      {{"1234 ABC", "1234ABC"}, true},
      {{"1000-FHK", "1000FHK", "1000.fhk", "1000\u2013FHK"}, true},
      {{"1straße", "1STRASSE"}, true},
      {{"\u00A0XYZ1\u00A0", "XYZ1"}, true},
      {{"\u3000XYZ1\uFEFF", "xyz1"}, true},
      {{"1ﬁat", "1FIAT"}, true},
      {{"1ı", "1I"}, true},   // dotless i upper-cases to I
      {{"1i", "1İ"}, false},  // no Turkish rule
      {{"1ǆ", "1ǅ"}, true},
      {{"1é", "1e\u0301"}, false},  // no normalisation
      {{"1234ABC", "1234ABD"}, false},
  };
  for (const auto& [plates, duplicated] : cases) {
    std::vector<PlateRow> rows;
    for (const std::string& plate : plates) rows.push_back(row(plate));
    const IssuesMap issues = validateRows(rows);
    // Checking the whole list shows that the first row of a group is marked too, not just the
    // later ones.
    for (const PlateRow& plateRow : rows) {
      EXPECT_EQ(issuesOf(issues, plateRow).plate == kPlateDuplicated, duplicated) << "plate " << plateRow.plate;
    }
  }
}

// The plate holding a NUL is given its length of 8, since a view made from the bare literal would
// end at "1234" and expect no message. The literal with \x1B is split because a hex escape takes
// as many hex digits as follow, and A, B and C are hex digits.
TEST(ValidateRows, PlateAdviceOneMessageAMostSeriousFirst) {
  // a plate alone in its list, its message
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"1234ABC", ""},
      {"  1234ABC ", ""},  // only the edges: the export trims them
      {"1234abc", kPlateCameraForm},
      {"1234 ABC", kPlateCameraForm},
      {"1234-ABC", kPlateCameraForm},
      {"m-1234-ab", kPlateCameraForm},
      {"1234.ABC", kPlateCameraForm},
      {"TOTAL", kPlateWithoutDigits},
      {"autorizados", kPlateWithoutDigits},
      {"-", kPlateWithoutDigits},  // read as nothing, but no missing plate: the export goes on
      {std::string_view("1234\0ABC", 8), kPlateUnreadable},
      {"1234\x1B"
       "ABC",
       kPlateUnreadable},
      {"12\u0085"
       "34",
       kPlateUnreadable},
      {"12\uFFFD"
       "34",
       kPlateUnreadable},
      {"12\xFF"
       "34",
       kPlateUnreadable},
      {"sep=;", kPlateUnreadable},
      {"SEP=,", kPlateUnreadable},
      {"TOT\uFFFDL", kPlateUnreadable},  // unreadable before no digits
  };
  for (const auto& [plate, message] : cases) {
    // The list holds one row, so no duplicate message can take the place of the advice under test.
    const std::vector<PlateRow> rows = {row(std::string(plate))};
    EXPECT_EQ(issuesOf(validateRows(rows), rows[0]).plate, message) << "plate " << plate;
  }
  // A duplicate says so before any advice of its own.
  const std::vector<PlateRow> pair = {row("total"), row("TOTAL")};
  // Alone, "TOTAL" is reported as having no digits; beside "total" the duplicate message wins, as
  // a row has room for one plate message.
  EXPECT_EQ(issuesOf(validateRows(pair), pair[0]).plate, kPlateDuplicated);
}

// Cards are compared trimmed, so "30" and " 30" at positions 0 and 2 are twins. The two empty
// cards do not repeat each other, and the two "3x" cards are reported as no integers and get no
// twin.
TEST(ValidateRows, RepeatedCardsNameTheirTwin) {
  const std::vector<PlateRow> rows = {row("1A", "30"), row("2B", "31"), row("3C", " 30"), row("4D", ""),
                                      row("5E", ""),   row("6F", "3x"), row("7G", "3x")};
  // These findings are addressed by position in the list, while the map from validateRows is
  // addressed by row id.
  const RowFindings findings = validatePlateRows(PlateRecordSource(rows));
  const std::string_view expected[] = {kCardRepeated, "", kCardRepeated, "", "", kCardNotInteger, kCardNotInteger};
  for (std::size_t at = 0; at < rows.size(); ++at) EXPECT_EQ(findings.issues(at).card, expected[at]) << at;
  const std::unordered_map<std::size_t, std::size_t> twins = {{0, 2}, {2, 0}};
  EXPECT_EQ(repeatedCardTwins(PlateRecordSource(rows), findings), twins);
}

TEST(ValidateRows, OnlyTheRowsOfAGroupAreDuplicates) {
  // Positions 0, 2 and 4 read alike once trimmed. The two rows between them must stay out of the
  // map, which the size of 3 and the count() checks below both confirm.
  const std::vector<PlateRow> rows = {row("1A"), row("1B"), row("1A "), row("1C"), row(" 1A")};
  const IssuesMap issues = validateRows(rows);
  EXPECT_EQ(issues.size(), 3u);
  EXPECT_EQ(issuesOf(issues, rows[0]).plate, kPlateDuplicated);
  EXPECT_EQ(issuesOf(issues, rows[2]).plate, kPlateDuplicated);
  EXPECT_EQ(issuesOf(issues, rows[4]).plate, kPlateDuplicated);
  EXPECT_FALSE(issues.count(rows[1].id));
  EXPECT_FALSE(issues.count(rows[3].id));
}

TEST(ValidateRows, EachDuplicateNamesTheFirstOtherRowOfItsGroup) {
  // Positions:             0         1         2          3         4          5
  const std::vector<PlateRow> rows = {row("A"), row("B"), row("a "), row("C"), row(" A"), row("c")};
  const RowFindings findings = validatePlateRows(PlateRecordSource(rows));
  // The group at 0, 2 and 4 gives 0 to 2, because a row cannot name itself, and then 2 to 0 and 4
  // to 0. Position 1 has no other row like it, so it has no key here.
  const std::unordered_map<std::size_t, std::size_t> expected = {{0, 2}, {2, 0}, {4, 0}, {3, 5}, {5, 3}};
  EXPECT_EQ(duplicateTwins(PlateRecordSource(rows), findings), expected);
}

TEST(ValidateRows, ManyDistinctPlatesAndOneLateDuplicate) {
  // Enough rows to make the counting table grow and probe.
  std::vector<PlateRow> rows;
  // The plates are upper case with digits, so they earn no advice of their own. With a lower-case
  // prefix each row would have an entry and the expected size of 2 would not hold.
  for (int index = 0; index < 5000; ++index) rows.push_back(row("P" + std::to_string(index)));
  // This row lands at position 5000 and matches P4999 at position 4999 only when case is ignored.
  rows.push_back(row("p4999"));
  const IssuesMap issues = validateRows(rows);
  EXPECT_EQ(issues.size(), 2u);
  EXPECT_EQ(issuesOf(issues, rows[4999]).plate, kPlateDuplicated);
  EXPECT_EQ(issuesOf(issues, rows.back()).plate, kPlateDuplicated);
}

// The first three plates are all blank after trimming, the third through a no-break space and a
// tab. Equal blanks must not be grouped as duplicates, or they would drop out of the missing
// count.
TEST(ValidateRows, EmptyPlatesAreMissingNotDuplicated) {
  const std::vector<PlateRow> rows = {row(""), row("   "), row("\u00A0\t"), row("X1")};
  const IssuesMap issues = validateRows(rows);
  for (std::size_t index = 0; index < 3; ++index) {
    EXPECT_EQ(issuesOf(issues, rows[index]).plate, kPlateRequired) << index;
  }
  EXPECT_FALSE(issues.count(rows[3].id));
  EXPECT_EQ(countMissingPlates(issues), 3u);
}

// Blanks at the edges are trimmed and a blank card counts as absent, but what remains must be
// digits 0 to 9: a sign, a point or an inner space is refused, and so are full-width and
// Arabic-Indic digits. Leading zeros pass. U+0085 is not trimmed, so it makes "12" fail.
TEST(ValidateRows, CardsMustBeAsciiDigitsWhenPresent) {
  // card, whether it is accepted
  const std::pair<std::string_view, bool> cases[] = {
      {"", true},      {"   ", true}, {"007", true},  {" 12 ", true},   {"0", true},
      {"+4", false},   {"-3", false}, {"1.5", false}, {"12abc", false}, {"1 2", false},
      {"１２", false}, {"٣", false},  {"1e3", false}, {"0x10", false},  {"12\u0085", false},
  };
  for (const auto& [card, accepted] : cases) {
    const std::vector<PlateRow> rows = {row("X1", std::string(card))};
    EXPECT_EQ(issuesOf(validateRows(rows), rows[0]).card, accepted ? std::string_view() : kCardNotInteger)
        << "card " << card;
  }
}

// The two fields are compared as trimmed text. "02/01/2024" to "01/02/2024" counts as reversed
// because 1 sorts before 2 at the second character. A blank or "-" on either side stands for no
// date and skips the comparison; otherwise "2025" with "-" would be reversed, as the hyphen sorts
// before digits. U+1F600 starts in UTF-16 with the surrogate D83D, below E000, so it sorts first
// there, although its UTF-8 bytes sort last.
TEST(ValidateRows, EndMustNotSortBeforeStart) {
  // start, end, whether the end message is set
  const struct {
    std::string_view start;
    std::string_view end;
    bool reversed;
  } cases[] = {
      {"2024-01-01 00:00:00", "2025-01-01 00:00:00", false},
      {"2025-01-01 00:00:00", "2024-12-31 23:59:59", true},
      {"2024-01-01 00:00:00", "2024-01-01", true},  // longer text after its prefix
      {"2024-01-01", "2024-01-01 00:00:00", false},
      {"2024-01-01 00:00:00", "2024-01-01 00:00:00", false},
      {" 2024-01-01 ", "2024-01-01", false},  // trimmed before comparing
      {"02/01/2024", "01/02/2024", true},     // characters, not dates
      {"-", "2000", false},
      {"2025", "-", false},
      {" - ", "2000", false},
      {"2025", "", false},
      {"", "2000", false},
      {"2025", "   ", false},
      {"--", "-", false},
      {"\uE000", "\U0001F600", true},  // UTF-16 order, not code point order
      {"\U0001F600", "\uE000", false},
  };
  for (const auto& testCase : cases) {
    const std::vector<PlateRow> rows = {row("X", "", std::string(testCase.start), std::string(testCase.end))};
    EXPECT_EQ(issuesOf(validateRows(rows), rows[0]).end, testCase.reversed ? kEndBeforeStart : std::string_view())
        << testCase.start << " / " << testCase.end;
  }
}

TEST(ValidateRows, OneRowCanCarryAllThreeMessagesAndCountsOnce) {
  // The first row has three messages but adds one to the missing count; the blank second row adds
  // the other, which makes 2.
  const std::vector<PlateRow> rows = {row("", "x", "2025", "2024"), row(" ")};
  const IssuesMap issues = validateRows(rows);
  const RowIssues first = issuesOf(issues, rows[0]);
  EXPECT_EQ(first.plate, kPlateRequired);
  EXPECT_EQ(first.card, kCardNotInteger);
  EXPECT_EQ(first.end, kEndBeforeStart);
  EXPECT_EQ(countMissingPlates(issues), 2u);
}

TEST(ValidateRows, AdviceNeverChangesTheMissingCount) {
  // Here "A" and "a" are duplicates and "B" has a bad card, so all three rows have entries, yet no
  // plate is blank and the count stays 0.
  const std::vector<PlateRow> rows = {row("A", "1.5"), row("a", "", "2025", "2024"), row("B", "-3")};
  const IssuesMap issues = validateRows(rows);
  EXPECT_EQ(issues.size(), 3u);
  EXPECT_EQ(countMissingPlates(issues), 0u);
}

TEST(CountMissingPlates, CountsRowsWhosePlateMessageIsRequired) {
  // The map is filled by hand so that the count is tested apart from validateRows. The braces give
  // the plate, card and end messages in that order, and only the first decides. Each entry needs a
  // fresh id, because emplace would drop a second entry under the same key and the count would
  // fall short.
  IssuesMap issues;
  issues.emplace(newPlateId(), RowIssues{kPlateRequired, kCardNotInteger, kEndBeforeStart});
  issues.emplace(newPlateId(), RowIssues{kPlateDuplicated, {}, {}});
  issues.emplace(newPlateId(), RowIssues{{}, kCardNotInteger, {}});
  issues.emplace(newPlateId(), RowIssues{kPlateRequired, {}, {}});
  EXPECT_EQ(countMissingPlates(issues), 2u);
}

}  // namespace
}  // namespace lpr

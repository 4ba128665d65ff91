// Sorting by a column: text order by UTF-16 code units after trimming and
// lower-casing, cards by number, dates by date, empty values last in both
// directions, equal keys in their earlier order.
#include "core/list_sorting.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lpr {
namespace {

std::vector<std::string> sorted(const std::vector<std::string>& texts, PlateField column, bool descending) {
  std::vector<PlateRow> rows;
  for (const std::string& text : texts) {
    PlateRow plateRow;
    fieldOf(plateRow, column) = text;
    rows.push_back(plateRow);
  }
  std::vector<std::string> result;
  for (const std::uint32_t index : sortOrder(rows, column, descending)) result.push_back(texts[index]);
  return result;
}

TEST(ListSorting, OrdersEachColumnByItsKind) {
  struct Case {
    PlateField column;
    bool descending;
    std::vector<std::string> input, expected;
  };
  const Case cases[] = {
      // Text: trimmed, lower-cased, UTF-16 code units ("\U0001F600" sorts
      // before "\uFF21" in UTF-16, after it by code point); empty last.
      {PlateField::Owner,
       false,
       {"beta", "", " Alfa", "alfa2", "\uFF21", "\U0001F600", "Ñu", "zeta"},
       {" Alfa", "alfa2", "beta", "zeta", "Ñu", "\U0001F600", "\uFF21", ""}},
      {PlateField::Owner, true, {"b", " ", "a", "c"}, {"c", "b", "a", " "}},
      {PlateField::Plate, false, {"1234abc", "1234ABC", "0999ZZZ"}, {"0999ZZZ", "1234abc", "1234ABC"}},
      // Cards: numbers by value (leading zeros and length), then texts, then empty.
      {PlateField::Card,
       false,
       {"10", "9", "", "x1", "007", "100000000000000000000", "2"},
       {"2", "007", "9", "10", "100000000000000000000", "x1", ""}},
      {PlateField::Card, true, {"10", "9", "", "x1", "2"}, {"x1", "10", "9", "2", ""}},
      // Dates: the date-time form orders by date; "-" is no limit, last.
      {PlateField::End,
       false,
       {"-", "2025-01-01 00:00:00", "", "2024-12-31 23:59:59", "31/12/2023"},
       {"2024-12-31 23:59:59", "2025-01-01 00:00:00", "31/12/2023", "-", ""}},
      {PlateField::Start,
       true,
       {"2024-01-01 00:00:00", "-", "2026-01-01 00:00:00"},
       {"2026-01-01 00:00:00", "2024-01-01 00:00:00", "-"}},
      // Status by its shown label: "Activa" before "Inactiva".
      {PlateField::Status, false, {"Inactive", "Active", "Inactive"}, {"Active", "Inactive", "Inactive"}},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(sorted(testCase.input, testCase.column, testCase.descending), testCase.expected);
  }
}

TEST(ListSorting, EqualKeysKeepTheirOrderInBothDirections) {
  std::vector<PlateRow> rows;
  for (const char* owner : {"b", "A", "a", "B", "a "}) {
    PlateRow plateRow;
    plateRow.owner = owner;
    rows.push_back(plateRow);
  }
  EXPECT_EQ(sortOrder(rows, PlateField::Owner, false), (std::vector<std::uint32_t>{1, 2, 4, 0, 3}));
  EXPECT_EQ(sortOrder(rows, PlateField::Owner, true), (std::vector<std::uint32_t>{0, 3, 1, 2, 4}));
}

TEST(ListSorting, ColumnNames) {
  EXPECT_EQ(plateFieldNamed("plate"), PlateField::Plate);
  EXPECT_EQ(plateFieldNamed("status"), PlateField::Status);
  EXPECT_FALSE(plateFieldNamed("number").has_value());
}

}  // namespace
}  // namespace lpr

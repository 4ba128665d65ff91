// SheetBuilder: positioned cell values into the used range as CellRows.
#include "import/sheet_builder.hpp"

#include <gtest/gtest.h>

#include "import/reader_error.hpp"
#include "test_support.hpp"

namespace lpr {
namespace {

using testing::Table;
using testing::tableEquals;

constexpr std::uint32_t kLastRow = 1048575;
constexpr std::uint32_t kLastColumn = 16383;

TEST(SheetBuilder, RowMajorCellsFromTheDeclaredStartWithBlankRowsAndColumns) {
  // Declared B3:E6; values at B3, D3, C5 and E6; row 4 blank.
  SheetBuilder sheet(CellRange{2, 1, 5, 4}, SheetSettings{});
  sheet.setText(2, 1, "  AB123  ");
  sheet.setNumber(2, 3, 7);
  sheet.setBoolean(4, 2, true);
  sheet.setDate(5, 4, 45000.5);
  EXPECT_TRUE(tableEquals(sheet.finish(), Table{
      {"AB123", "", "7", ""},
      {"", "", "", ""},
      {"", "true", "", ""},
      {"", "", "", "2023-03-15 12:00:00"},
  }));
}

TEST(SheetBuilder, NumbersAreFlaggedPlainAndDatesAreNot) {
  SheetBuilder sheet(std::nullopt, SheetSettings{});
  sheet.setNumber(0, 0, 25000);
  sheet.setDate(0, 1, 25000);
  sheet.setText(0, 2, "25000");
  sheet.setNumber(0, 3, 0.5);
  const CellRows rows = sheet.finish();
  EXPECT_TRUE(tableEquals(rows, Table{{"25000", "1968-06-11 00:00:00", "25000", "0.5"}}));
  EXPECT_TRUE(rows.isPlainNumber(0, 0));
  EXPECT_FALSE(rows.isPlainNumber(0, 1));
  EXPECT_FALSE(rows.isPlainNumber(0, 2));
  EXPECT_TRUE(rows.isPlainNumber(0, 3));
  EXPECT_FALSE(rows.date1904());
}

TEST(SheetBuilder, Date1904CountsFromThe1904Origin) {
  SheetBuilder sheet(std::nullopt, SheetSettings{.date1904 = true});
  sheet.setDate(0, 0, 0);
  sheet.setDate(0, 1, 43538.5);  // 45000.5 in the 1900 system
  const CellRows rows = sheet.finish();
  EXPECT_TRUE(tableEquals(rows, Table{{"1904-01-01 00:00:00", "2023-03-15 12:00:00"}}));
  EXPECT_TRUE(rows.date1904());
}

TEST(SheetBuilder, HugeDeclaredRangeEndsAtTheLastValue) {
  SheetBuilder sheet(CellRange{0, 0, kLastRow, kLastColumn}, SheetSettings{});
  sheet.setText(1, 1, "x");
  sheet.setText(2, 0, "y");
  EXPECT_TRUE(tableEquals(sheet.finish(), Table{{"", ""}, {"", "x"}, {"y", ""}}));
}

TEST(SheetBuilder, WithoutDeclaredRangeTheSmallestRangeHoldingEveryValue) {
  SheetBuilder sheet(std::nullopt, SheetSettings{});
  sheet.setText(3, 2, "a");
  sheet.setText(5, 1, "b");  // left of the first value: found at the end
  sheet.setText(4, 3, "   ");  // blank after trimming: no value
  EXPECT_TRUE(tableEquals(sheet.finish(), Table{{"", "a"}, {"", ""}, {"b", ""}}));
}

TEST(SheetBuilder, OutOfOrderCellsAndReplacedValues) {
  SheetBuilder sheet(CellRange{0, 0, 2, 2}, SheetSettings{});
  sheet.setText(2, 2, "late");
  sheet.setText(0, 0, "first");
  sheet.setText(1, 1, "old");
  sheet.setNumber(1, 1, 5);      // replaces "old"
  sheet.setText(2, 2, "latest");  // replaces "late"
  sheet.setText(0, 0, "");        // an empty value replaces "first"
  const CellRows rows = sheet.finish();
  EXPECT_TRUE(tableEquals(rows, Table{{"", "", ""}, {"", "5", ""}, {"", "", "latest"}}));
  EXPECT_TRUE(rows.isPlainNumber(1, 1));
}

TEST(SheetBuilder, ValueBeforeTheDeclaredStartIsKept) {
  SheetBuilder sheet(CellRange{2, 1, 3, 2}, SheetSettings{});
  sheet.setText(2, 1, "in");
  sheet.setText(0, 0, "before");
  EXPECT_TRUE(tableEquals(sheet.finish(), Table{{"before", ""}, {"", ""}, {"", "in"}}));
}

TEST(SheetBuilder, LaterRowWiderThanEarlierRowsPadsThemAll) {
  SheetBuilder sheet(std::nullopt, SheetSettings{});
  sheet.setText(0, 0, "a");
  sheet.setText(1, 0, "b");
  sheet.setText(2, 3, "c");
  EXPECT_TRUE(tableEquals(sheet.finish(), Table{{"a", "", "", ""}, {"b", "", "", ""}, {"", "", "", "c"}}));
}

TEST(SheetBuilder, SheetWithoutValuesGivesNoRows) {
  SheetBuilder sheet(CellRange{0, 0, 9, 9}, SheetSettings{});
  EXPECT_EQ(sheet.finish().rowCount(), 0u);
  SheetBuilder empty(std::nullopt, SheetSettings{});
  empty.setText(0, 0, " ");
  EXPECT_EQ(empty.finish().rowCount(), 0u);
}

TEST(SheetBuilder, FarApartValuesInEveryRowAreRefusedBeforeMemoryRunsOut) {
  // Each row holds a value in A and in XFD: 16,384 cells per row.
  SheetBuilder sheet(std::nullopt, SheetSettings{});
  EXPECT_THROW(
      {
        for (std::uint32_t row = 0; row < 2000; ++row) {
          sheet.setNumber(row, 0, 1);
          sheet.setNumber(row, kLastColumn, 1);
        }
      },
      ReaderError);
}

TEST(SheetBuilder, WideOutlierRowDoesNotPadEveryRowPastTheBudget) {
  // One value at XFD in the first row, then many narrow rows: the table
  // would be 16,384 columns wide; rows end at their last value instead.
  SheetBuilder sheet(std::nullopt, SheetSettings{});
  sheet.setText(0, kLastColumn, "far");
  sheet.setText(0, 0, "near");  // out of order: positioned path
  for (std::uint32_t row = 1; row < 3000; ++row) sheet.setNumber(row, 0, row);
  const CellRows rows = sheet.finish();
  ASSERT_EQ(rows.rowCount(), 3000u);
  EXPECT_EQ(rows.cell(0, kLastColumn), "far");
  EXPECT_EQ(rows.cell(2999, 0), "2999");
  EXPECT_EQ(rows.cell(2999, 5), "");
}

}  // namespace
}  // namespace lpr

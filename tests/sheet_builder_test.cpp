// SheetBuilder: positioned cell values into the used range as CellRows.
#include "import/sheet_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>
#include <string>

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
  sheet.setDate(5, 4, 45000.5, false);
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
  sheet.setDate(0, 1, 25000, true);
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

TEST(SheetBuilder, AWholeDayWhoseFormatShowsNoTimeIsADateWithoutTime) {
  // On either path: in order, then out of order (sorted at the end).
  for (const bool outOfOrder : {false, true}) {
    SheetBuilder sheet(std::nullopt, SheetSettings{});
    if (outOfOrder) sheet.setText(3, 0, "last");
    sheet.setDate(0, 0, 45000, /*formatShowsTime=*/false);
    sheet.setDate(0, 1, 45000, /*formatShowsTime=*/true);     // midnight shown as a time
    sheet.setDate(0, 2, 45000.5, /*formatShowsTime=*/false);  // a time the format hides
    sheet.setDate(0, 3, 44999.999999999, false);              // rounds up to a whole day
    sheet.setDateTime(1, 0, DateTimeFields{2024, 5, 1, 0, 0, 0}, false);
    sheet.setDateTime(1, 1, DateTimeFields{2024, 5, 1, 0, 0, 1}, false);
    sheet.setNumber(2, 0, 45000);
    const CellRows rows = sheet.finish();
    EXPECT_EQ(rows.cell(0, 0), "2023-03-15 00:00:00");
    EXPECT_EQ(rows.cell(0, 3), "2023-03-15 00:00:00");
    EXPECT_EQ(rows.cell(1, 0), "2024-05-01 00:00:00");
    const std::vector<std::pair<std::size_t, std::size_t>> without = {{0, 0}, {0, 3}, {1, 0}};
    for (std::size_t r = 0; r < 3; ++r) {
      for (std::size_t c = 0; c < 4; ++c) {
        const bool expected = std::find(without.begin(), without.end(), std::pair{r, c}) != without.end();
        EXPECT_EQ(rows.isDateWithoutTime(r, c), expected) << r << "," << c << (outOfOrder ? " out of order" : "");
      }
    }
  }
}

TEST(SheetBuilder, RowsAreNumberedByTheirSheetRow) {
  SheetBuilder declared(CellRange{2, 1, 9, 4}, SheetSettings{});
  declared.setText(4, 1, "a");
  const CellRows fromDeclared = declared.finish();
  EXPECT_EQ(fromDeclared.sourceRowNumber(0), 3u);  // the range starts at row 3
  EXPECT_EQ(fromDeclared.sourceRowNumber(2), 5u);
  SheetBuilder sorted(std::nullopt, SheetSettings{});
  sorted.setText(6, 0, "b");
  sorted.setText(4, 0, "a");  // out of order: the range starts at row 5
  const CellRows fromSorted = sorted.finish();
  EXPECT_EQ(fromSorted.sourceRowNumber(0), 5u);
  EXPECT_EQ(fromSorted.sourceRowNumber(2), 7u);
}

TEST(SheetBuilder, Date1904CountsFromThe1904Origin) {
  SheetBuilder sheet(std::nullopt, SheetSettings{.date1904 = true});
  sheet.setDate(0, 0, 0, false);
  sheet.setDate(0, 1, 43538.5, false);  // 45000.5 in the 1900 system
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
  sheet.setText(5, 1, "b");    // left of the first value: found at the end
  sheet.setText(4, 3, "   ");  // blank after trimming: no value
  EXPECT_TRUE(tableEquals(sheet.finish(), Table{{"", "a"}, {"", ""}, {"b", ""}}));
}

// A title in B1 above a list from A2, row by row: the leading column the
// list needs is kept, the one no value needs is not, and the cells keep
// what they are.
TEST(SheetBuilder, ListStartingLeftOfTheTitleKeepsItsCells) {
  for (const std::uint32_t offset : {0u, 3u}) {
    SCOPED_TRACE(offset);
    SheetBuilder sheet(std::nullopt, SheetSettings{});
    sheet.setText(0, offset + 1, "Listado");
    for (std::uint32_t row = 1; row <= 3; ++row) {
      sheet.setText(row, offset, "1234ABC");
      sheet.setNumber(row, offset + 2, row);
    }
    const CellRows rows = sheet.finish();
    EXPECT_TRUE(tableEquals(
        rows, Table{{"", "Listado", ""}, {"1234ABC", "", "1"}, {"1234ABC", "", "2"}, {"1234ABC", "", "3"}}));
    EXPECT_TRUE(rows.isPlainNumber(3, 2));
    EXPECT_FALSE(rows.isPlainNumber(3, 0));
    EXPECT_EQ(rows.sourceRowNumber(0), 1u);
  }
}

TEST(SheetBuilder, OutOfOrderCellsAndReplacedValues) {
  SheetBuilder sheet(CellRange{0, 0, 2, 2}, SheetSettings{});
  sheet.setText(2, 2, "late");
  sheet.setText(0, 0, "first");
  sheet.setText(1, 1, "old");
  sheet.setNumber(1, 1, 5);       // replaces "old"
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

// What the .xls reader does with an SST string repeated in many cells: each
// cell refers to the one string, in order or out of it, trimmed or not.
TEST(SheetBuilder, SharedStringsAreReferredToInEveryPath) {
  const auto shared = std::make_shared<const std::string>("  Ana  Bob");
  const std::string_view ana = std::string_view(*shared).substr(0, 7);
  const std::string_view bob = std::string_view(*shared).substr(7);
  for (const bool outOfOrder : {false, true}) {
    SCOPED_TRACE(outOfOrder);
    SheetBuilder sheet(std::nullopt, SheetSettings{});
    sheet.referToSharedText(shared);
    sheet.setSharedString(0, 0, ana);
    sheet.setNumber(0, 1, 7);
    sheet.setSharedString(1, 1, bob);
    if (outOfOrder) sheet.setSharedString(1, 0, ana);  // left of the last cell: the positioned path
    const CellRows rows = sheet.finish();
    EXPECT_TRUE(tableEquals(rows, Table{{"Ana", "7"}, {outOfOrder ? "Ana" : "", "Bob"}}));
    EXPECT_EQ(rows.cell(0, 0).data(), shared->data() + 2);  // trimmed, in place
    EXPECT_TRUE(rows.refersToSharedText(1, 1));
    EXPECT_TRUE(rows.isPlainNumber(0, 1));
  }
}

// 20,000 cells of one 65,535-character string expand to 1.3 GB: refused
// as soon as the budget is passed, whichever path the cells take.
TEST(SheetBuilder, RepeatedSharedStringsPastTheTextBudgetAreRefused) {
  const auto shared = std::make_shared<const std::string>(65535, 'B');
  for (const bool outOfOrder : {false, true}) {
    SCOPED_TRACE(outOfOrder);
    SheetBuilder sheet(std::nullopt, SheetSettings{});
    sheet.referToSharedText(shared);
    if (outOfOrder) {
      sheet.setText(5, 5, "x");
      sheet.setText(0, 0, "y");
    }
    std::uint32_t cells = 0;
    try {
      for (; cells < 20000; ++cells) sheet.setSharedString(10 + cells / 10, cells % 10, *shared);
      sheet.finish();
      ADD_FAILURE() << "read past the budget";
    } catch (const ReaderError& error) {
      EXPECT_EQ(error.kind(), ReaderErrorKind::SheetTooLarge);
    }
    EXPECT_EQ(cells, kSheetTextBudget / shared->size());
  }
}

// Blank rows and the width every row is padded to are not stored: a value
// at XFD1 and one at A1048576 cost two rows' worth of cells, not 17 billion
// (nor the 16 Mi the cell budget once allowed).
TEST(SheetBuilder, PaddingToTheRangeCostsNoCells) {
  for (const bool outOfOrder : {false, true}) {
    SCOPED_TRACE(outOfOrder);
    SheetBuilder sheet(std::nullopt, SheetSettings{});
    if (outOfOrder) sheet.setText(kLastRow, 0, "last");
    sheet.setText(0, 0, "a");
    sheet.setText(0, kLastColumn, "far");
    if (!outOfOrder) sheet.setText(kLastRow, 0, "last");
    const CellRows rows = sheet.finish();
    ASSERT_EQ(rows.rowCount(), std::size_t{kLastRow} + 1);
    EXPECT_EQ(rows.cellCount(5), std::size_t{kLastColumn} + 1);
    EXPECT_EQ(rows.storedCellCount(5), 0u);
    EXPECT_EQ(rows.storedCellCount(kLastRow), 1u);
    EXPECT_EQ(rows.cell(kLastRow, 0), "last");
    EXPECT_EQ(rows.cell(kLastRow, kLastColumn), "");
  }
}

}  // namespace
}  // namespace lpr

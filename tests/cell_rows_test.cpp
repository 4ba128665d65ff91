// CellRows: cells of any length kept whole, texts shared with a workbook's
// string table, rows dropped by a filter, and the text budget.
#include "import/cell_rows.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "import/reader_error.hpp"
#include "test_support.hpp"

namespace lpr {
namespace {

using testing::Table;
using testing::tableEquals;

TEST(CellRows, CellsOfAnyLengthAreKeptWholeAndTruncateDropsThem) {
  const std::string longText((std::size_t{1} << 22) + 5, 'L');  // past the short form's length field
  CellRows rows;
  rows.addRow();
  rows.addCell("a");
  rows.addCell(longText);
  rows.addRow();
  rows.addCell(longText + "2");
  rows.addCell("b");
  EXPECT_EQ(rows.cell(0, 1), longText);
  EXPECT_EQ(rows.cell(1, 0), longText + "2");
  EXPECT_EQ(rows.cell(1, 1), "b");
  // The two long texts, the extra "2", and the one-byte "a" and "b" add up to twice the length
  // plus 3.
  EXPECT_EQ(rows.expandedTextBytes(), 2 * longText.size() + 3);

  rows.truncate(1);
  rows.addRow();
  rows.addCell("c");
  rows.addCell(longText + "3");
  EXPECT_EQ(rows.cell(0, 1), longText);
  EXPECT_EQ(rows.cell(1, 0), "c");
  EXPECT_EQ(rows.cell(1, 1), longText + "3");
  // The total matches the earlier one only because truncate gave back the dropped row's bytes: "c"
  // and the "3" stand in for "b" and the "2".
  EXPECT_EQ(rows.expandedTextBytes(), 2 * longText.size() + 3);
}

TEST(CellRows, SharedCellsReferToTheSharedText) {
  const auto shared = std::make_shared<const std::string>("AnaBob");
  CellRows rows;
  rows.setSharedText(shared);
  rows.addRow();
  rows.addSharedCell(std::string_view(*shared).substr(3));
  rows.addCell("own");
  CellRows copy;
  copy.setSharedText(shared);
  copy.addRow();
  // Column 2 lies past the source row's two cells and is copied as an empty cell.
  for (std::size_t c = 0; c < 3; ++c) copy.addCellFrom(rows, 0, c);
  EXPECT_TRUE(tableEquals(copy, Table{{"Bob", "own", ""}}));
  // Equal addresses show that the copy points at "Bob" inside the shared string instead of holding
  // its own bytes.
  EXPECT_EQ(copy.cell(0, 0).data(), shared->data() + 3);
  EXPECT_FALSE(copy.refersToSharedText(0, 1));
}

TEST(CellRows, FilterDropsEachFinishedRowItRefuses) {
  CellRows rows;
  rows.keepRowsWhere([](const CellRows& table, std::size_t row) { return !table.cell(row, 0).empty(); });
  for (const char* first : {"", "a", "", "", "b", ""}) {
    rows.addRow();
    rows.addCell(first);
    rows.addCell("x");
  }
  // A row is judged once the next one begins, so the last row stays although its first cell is
  // empty: nothing has finished it yet.
  EXPECT_TRUE(tableEquals(rows, Table{{"a", "x"}, {"b", "x"}, {"", "x"}}));
  // Dropped rows give their bytes back: "a", "x", "b", "x" and the last "x" remain.
  EXPECT_EQ(rows.expandedTextBytes(), 5u);
}

TEST(CellRows, RowsKeepTheirSourceNumbersThroughGapsAndTheFilter) {
  CellRows sheet;
  sheet.setFirstSourceRow(3);  // a used range from row 3
  for (int i = 0; i < 3; ++i) sheet.addRow();
  EXPECT_EQ(sheet.sourceRowNumber(0), 3u);
  EXPECT_EQ(sheet.sourceRowNumber(2), 5u);

  CellRows lines;
  lines.keepRowsWhere([](const CellRows& table, std::size_t row) { return !table.cell(row, 0).empty(); });
  lines.addRow();  // line 1
  lines.addCell("a");
  // With no cells at all, the row's first cell still reads as empty, so the filter refuses it.
  lines.addRowAt(2);  // blank, dropped
  lines.addRowAt(3);  // a quoted line break takes lines 3 and 4
  lines.addCell("b\nc");
  lines.addRowAt(5);
  lines.addCell("d");
  // The number follows the last row's 5, not the count of rows kept, which would give 4.
  lines.addRow();  // line 6
  lines.addCell("e");
  ASSERT_EQ(lines.rowCount(), 4u);
  EXPECT_EQ(lines.sourceRowNumber(0), 1u);
  EXPECT_EQ(lines.sourceRowNumber(1), 3u);
  EXPECT_EQ(lines.sourceRowNumber(2), 5u);
  EXPECT_EQ(lines.sourceRowNumber(3), 6u);
}

TEST(CellRows, DateCellsWithoutTimeAreMarked) {
  CellRows rows;
  rows.addRow();
  rows.addDateCell("2025-12-31 00:00:00", true);
  // The text is the same as in the cell before, so the flag alone decides the mark, not the
  // midnight time.
  rows.addDateCell("2025-12-31 00:00:00", false);
  rows.addNumberCell("45000");
  EXPECT_TRUE(rows.isDateWithoutTime(0, 0));
  EXPECT_FALSE(rows.isDateWithoutTime(0, 1));
  EXPECT_FALSE(rows.isDateWithoutTime(0, 2));
  // A column past the end of the row answers false instead of failing.
  EXPECT_FALSE(rows.isDateWithoutTime(0, 9));
  EXPECT_TRUE(rows.isPlainNumber(0, 2));
}

TEST(CellRows, TextPastTheBudgetIsRefusedAndSharedCellsCountWhole) {
  const auto shared = std::make_shared<const std::string>(40, 'S');
  CellRows rows;
  rows.setTextBudget(100);
  rows.setSharedText(shared);
  rows.addRow();
  rows.addSharedCell(*shared);
  rows.addSharedCell(*shared);
  // Two shared cells of 40 bytes and these 20 reach the budget of 100 exactly, which is still
  // accepted, though the shared text exists only once.
  rows.addCell(std::string(20, 'o'));
  try {
    rows.addSharedCell(*shared);
    ADD_FAILURE() << "kept past the budget";
  } catch (const ReaderError& error) {
    EXPECT_EQ(error.kind(), ReaderErrorKind::SheetTooLarge);
  }
  // The refused cell would have made 140; the total shows it was not counted.
  EXPECT_EQ(rows.expandedTextBytes(), 100u);
}

}  // namespace
}  // namespace lpr

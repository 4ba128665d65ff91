// Rows to and from the clipboard: tab-separated text as spreadsheet
// applications copy it (CR LF line ends, quoted cells holding tabs, line
// ends and quotes), CSV as a text editor holds it, and the recognition of
// an import on both.
#include "import/clipboard_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lpr {
namespace {

std::vector<std::vector<std::string>> table(const CellRows& cells) {
  std::vector<std::vector<std::string>> result;
  for (std::size_t row = 0; row < cells.rowCount(); ++row) {
    result.emplace_back();
    for (std::size_t column = 0; column < cells.cellCount(row); ++column) {
      result.back().emplace_back(cells.cell(row, column));
    }
  }
  return result;
}

using Table = std::vector<std::vector<std::string>>;

TEST(ClipboardRows, ReadsTabSeparatedCellsAsSpreadsheetsQuoteThem) {
  const std::pair<std::string_view, Table> cases[] = {
      // A block of cells as a spreadsheet copies it: CR LF after every row.
      {"A\tB\r\nC\tD\r\n", {{"A", "B"}, {"C", "D"}}},
      // Quoted cells: a tab, a line break (LF or CR LF, kept as LF), quotes doubled.
      {"\"x\ty\"\t\"l1\nl2\"\r\n\"say \"\"hi\"\"\"\t\"a\r\nb\"\r\n", {{"x\ty", "l1\nl2"}, {"say \"hi\"", "a\nb"}}},
      // A quote inside an unquoted cell is text; empty cells stay in place.
      {"5\"\t\t\tz\n", {{"5\"", "", "", "z"}}},
      // A trailing tab gives an empty last cell; no line end at the end.
      {"a\t", {{"a", ""}}},
      // Text after a closing quote stays with the cell.
      {"\"ab\"c\td", {{"abc", "d"}}},
      // A leading byte-order mark is dropped; lone CR ends a line.
      {"\xEF\xBB\xBFp\tq\rr\ts", {{"p", "q"}, {"r", "s"}}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(table(readClipboardCells(text)), expected) << text;
}

TEST(ClipboardRows, TextWithoutATabInItsFirstLineIsCsv) {
  EXPECT_EQ(table(readClipboardCells("a,\"b\tc\",d\r\ne\tf")), (Table{{"a", "b\tc", "d"}, {"e\tf"}}));
}

TEST(ClipboardRows, RecognisesTemplateRowsFromASpreadsheet) {
  // Copied from a spreadsheet: a note line, the header, a plate row with a
  // multi-line owner, an empty row, and a row with a Spanish status.
  const std::string text =
      "Lista de accesos\t\t\t\t\t\r\n"
      "Matrícula\tTarjeta\tPropietario\tInicio\tFin\tEstado\r\n"
      "1234ABC\t7\t\"Ana\r\nGarcía\"\t2024-01-01 00:00:00\t\tActivo\r\n"
      "\t\t\t\t\t\r\n"
      "5678DEF\t\tBob\t\t-\tInactiva\r\n";
  const auto rows = readClipboardRows(text);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].plate, "1234ABC");
  EXPECT_EQ(rows[0].card, "7");
  EXPECT_EQ(rows[0].owner, "Ana\nGarcía");
  EXPECT_EQ(rows[0].start, "2024-01-01 00:00:00");
  EXPECT_EQ(rows[0].status, "Active");
  EXPECT_EQ(rows[1].end, "");
  EXPECT_EQ(rows[1].status, "Inactive");
  EXPECT_NE(rows[0].id, rows[1].id);
}

TEST(ClipboardRows, RecognisesASystemCsv) {
  const std::string text =
      "No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\r\n"
      "1,1234ABC,7,\"García, Ana\",2024-01-05 07:08:09,-,Inactive\r\n";
  const auto rows = readClipboardRows(text);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].owner, "García, Ana");
  EXPECT_EQ(rows[0].status, "Inactive");
  EXPECT_EQ(rows[0].end, "");
  EXPECT_TRUE(readClipboardRows("hola mundo\r\n").empty());
  EXPECT_TRUE(readClipboardRows("").empty());
}

TEST(ClipboardRows, CopiedRowsReadBackAsTheSameRows) {
  PlateRow first;
  first.plate = "1234ABC";
  first.card = "7";
  first.owner = "Garaje \"Sur\"\tplaza\r\n4";
  first.start = "2024-01-01 00:00:00";
  first.status = "Inactive";
  PlateRow second;
  second.plate = "9ZZ";
  PlateRow third;  // no plate a camera reads, but a row of the list all the same
  third.plate = "TOTAL";
  third.end = "31/12/25";
  const std::string text = writeClipboardRows({&first, &second, &third});
  EXPECT_EQ(text,
            "Matrícula\tTarjeta\tPropietario\tInicio\tFin\tEstado\r\n"
            "1234ABC\t7\t\"Garaje \"\"Sur\"\"\tplaza\r\n4\"\t2024-01-01 00:00:00\t\tInactiva\r\n"
            "9ZZ\t\t\t\t\tActiva\r\n"
            "TOTAL\t\t\t\t31/12/25\tActiva\r\n");
  const auto back = readClipboardRows(text);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].owner, "Garaje \"Sur\"\tplaza\n4");
  EXPECT_EQ(back[0].status, "Inactive");
  EXPECT_EQ(back[1].plate, "9ZZ");
  EXPECT_EQ(back[2].plate, "TOTAL");
  EXPECT_EQ(back[2].end, "31/12/25");
}

}  // namespace
}  // namespace lpr

// Dates with and without a time of day in every workbook format: the same
// sheet of dates under formats that show the time and formats that do not,
// written by openpyxl and saved again by LibreOffice and Gnumeric
// (tests/fixtures/dates, made by tools/make_date_fixtures.py). A whole day
// whose format shows no time is a date without time; its text stays the
// day at 00:00:00. Also how .ods data styles and values decide it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "import/workbook_reader.hpp"
#include "package_writer.hpp"
#include "test_support.hpp"

namespace lpr {
namespace {

using testing::Bytes;

TEST(DateFormats, AWholeDayIsWithoutTimeWhereItsFormatShowsNone) {
  // By row label: formats whose midnight reads as a date without time.
  const std::set<std::string> dateOnly = {"builtin 14", "builtin 15", "dd/mm/yyyy",
                                          "quoted h",   "escaped h",  "red date"};
  for (const std::string file :
       {"date_formats_by_openpyxl.xlsx", "date_formats_by_libreoffice.ods", "date_formats_by_libreoffice.xls",
        "date_formats_by_gnumeric.ods", "date_formats_by_gnumeric.xls"}) {
    const CellRows rows = readWorkbookRows(testing::readFixture("dates/" + file));
    ASSERT_EQ(rows.rowCount(), 11u) << file;
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
      const std::string label(rows.cell(r, 0));
      EXPECT_EQ(rows.sourceRowNumber(r), r + 1) << file;
      EXPECT_EQ(rows.cell(r, 1), "2025-12-31 00:00:00") << file << ": " << label;
      EXPECT_EQ(rows.cell(r, 2), "2025-12-31 14:30:00") << file << ": " << label;
      EXPECT_EQ(rows.isDateWithoutTime(r, 1), dateOnly.count(label) == 1) << file << ": " << label;
      EXPECT_FALSE(rows.isDateWithoutTime(r, 2)) << file << ": " << label;
      EXPECT_FALSE(rows.isPlainNumber(r, 1)) << file << ": " << label;
    }
  }
}

Bytes odsPackage(const std::string& styles, const std::string& automaticStyles, const std::string& table) {
  testing::PackageWriter w;
  w.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false)
      .add("styles.xml",
           "<office:document-styles><office:styles>" + styles + "</office:styles></office:document-styles>")
      .add("content.xml", "<office:document-content><office:automatic-styles>" + automaticStyles +
                              "</office:automatic-styles><office:body><office:spreadsheet><table:table "
                              "table:name=\"S\">" +
                              table + "</table:table></office:spreadsheet></office:body></office:document-content>");
  return w.build();
}

std::string dateCell(const std::string& value, const std::string& attributes = "") {
  return "<table:table-cell office:value-type=\"date\" office:date-value=\"" + value + "\"" + attributes + "/>";
}

TEST(DateFormats, OdsDataStylesDecideAndElseTheWrittenValue) {
  // A date style with hours in styles.xml (as LibreOffice keeps its date-time
  // styles), one without in content.xml, a time style; cell styles naming
  // them directly, through a parent, or as a column's or a row's default.
  const std::string styles =
      "<number:date-style style:name=\"N1\"><number:day/><number:text>/</number:text><number:month/>"
      "<number:text> </number:text><number:hours/></number:date-style>"
      "<number:time-style style:name=\"N2\"><number:minutes/></number:time-style>"
      "<style:style style:name=\"Fecha\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>";
  const std::string automatic =
      "<number:date-style style:name=\"N3\"><number:day/><number:text>/</number:text><number:month/>"
      "<number:text> h</number:text></number:date-style>"
      "<style:style style:name=\"withTime\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
      "<style:style style:name=\"time\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
      "<style:style style:name=\"dateOnly\" style:family=\"table-cell\" style:parent-style-name=\"Fecha\"/>"
      "<style:style style:name=\"plain\" style:family=\"table-cell\" style:data-style-name=\"N0\"/>";
  const std::string table =
      "<table:table-column table:number-columns-repeated=\"2\"/>"
      "<table:table-column table:default-cell-style-name=\"withTime\"/>"
      "<table:table-column table:number-columns-repeated=\"20\" table:default-cell-style-name=\"dateOnly\"/>"
      "<table:table-row>" +
      dateCell("2025-12-31") + dateCell("2025-12-31T00:00:00") + dateCell("2025-12-31") + dateCell("2025-12-31") +
      dateCell("2025-12-31T00:00:00") + dateCell("2025-12-31T10:00:00") +
      dateCell("2025-12-31", " table:style-name=\"time\"") + dateCell("2025-12-31", " table:style-name=\"plain\"") +
      dateCell("2025-12-31T00:00:00", " table:style-name=\"plain\"") +
      dateCell("2025-12-31", " table:style-name=\"missing\"") +
      "</table:table-row><table:table-row table:default-cell-style-name=\"withTime\">" + dateCell("2025-12-31") +
      "<table:table-cell table:number-columns-repeated=\"2\"/>" + dateCell("2025-12-31") + "</table:table-row>";
  const CellRows rows = readWorkbookRows(odsPackage(styles, automatic, table));
  // Column by column: no style (the value decides), the column's date-time
  // style, the columns' date-only style through its parent, a time style,
  // a number style and an unknown style (the value decides).
  const std::vector<bool> expected = {true, false, false, true, true, false, false, true, false, true};
  ASSERT_EQ(rows.cellCount(0), expected.size());
  for (std::size_t c = 0; c < expected.size(); ++c) EXPECT_EQ(rows.isDateWithoutTime(0, c), expected[c]) << c;
  EXPECT_EQ(rows.cell(0, 0), "2025-12-31 00:00:00");
  // The row's default style comes before the column's.
  EXPECT_FALSE(rows.isDateWithoutTime(1, 0));
  EXPECT_FALSE(rows.isDateWithoutTime(1, 3));
}

}  // namespace
}  // namespace lpr

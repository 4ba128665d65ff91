// What reading a sheet holds, counted allocation by allocation (the fuzz
// targets' meter replaces operator new in this test program): a sheet costs
// what its cells cost, whatever column its rows start in.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "fuzz/allocation_meter.hpp"
#include "import/cell_rows.hpp"
#include "import/workbook_reader.hpp"
#include "package_writer.hpp"

namespace lpr {
namespace {

using testing::Bytes;
using testing::PackageWriter;

// An .ods whose first row holds a title in the given column, above a row of
// five numbers from column A repeated 50,000 times.
Bytes titledList(std::size_t titleColumn) {
  std::string numbers;
  for (int i = 1; i <= 5; ++i) {
    numbers += "<table:table-cell office:value-type=\"float\" office:value=\"" + std::to_string(i) + "\"/>";
  }
  const std::string before =
      titleColumn == 0 ? ""
                       : "<table:table-cell table:number-columns-repeated=\"" + std::to_string(titleColumn) + "\"/>";
  const std::string content =
      "<office:document-content><office:body><office:spreadsheet><table:table table:name=\"Hoja1\">"
      "<table:table-row>" +
      before +
      "<table:table-cell office:value-type=\"string\"><text:p>Listado</text:p></table:table-cell>"
      "</table:table-row><table:table-row table:number-rows-repeated=\"50000\">" +
      numbers + "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>";
  PackageWriter w;
  w.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false).add("content.xml", content);
  return w.build();
}

std::size_t peakReading(const Bytes& bytes, std::size_t expectedRows) {
  return fuzz::peakAllocationOf([&] {
    const CellRows rows = readWorkbookRows(bytes);
    EXPECT_EQ(rows.rowCount(), expectedRows);
  });
}

TEST(SheetMemory, FuzzFoundAListLeftOfItsTitleCostsNoMoreThanOneBelowIt) {
  // A title in B1 (or further right) above a list from A2 once moved the
  // whole sheet to the builder's sorted path, at over three times the
  // memory of the same list under a title in A1. The empty cells left of
  // the title (one per column) are all it may add.
  const std::size_t titleInA1 = peakReading(titledList(0), 50001);
  for (const std::size_t column : {1u, 4u}) {
    SCOPED_TRACE(column);
    EXPECT_LT(peakReading(titledList(column), 50001), titleInA1 + titleInA1 / 4);
  }
}

}  // namespace
}  // namespace lpr

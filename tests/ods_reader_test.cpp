// The .ods reader on workbooks written by real programs (tests/fixtures/ods,
// made by tools/make_ods_fixtures.py), compared sheet-whole with expected
// tables; the same template saved as .xlsx and as .ods by two programs; and
// damaged, hostile and refused packages built here.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "export/system_csv.hpp"
#include "import/ods/ods_workbook.hpp"
#include "import/read_plate_file.hpp"
#include "import/reader_error.hpp"
#include "import/workbook_reader.hpp"
#include "package_writer.hpp"
#include "test_support.hpp"

namespace lpr {
namespace {

using testing::Bytes;
using testing::PackageWriter;
using testing::Table;
using testing::tableEquals;
using Kind = ReaderErrorKind;

// The extension picks a sibling of the same fixture name: "xlsx" for the template saved in the
// other format, "fods" for a flat document, and "content" for a bare content.xml input that the
// test wraps in a package itself.
Bytes fixture(const std::string& name, const std::string& extension = "ods") {
  return testing::readFixture("ods/" + name + "." + extension);
}

// Returns the kind of the ReaderError that a whole read throws, or nullopt when the read succeeds,
// so comparing with a Kind fails both when nothing is thrown and when the wrong kind is. An
// exception of another type passes through and fails the test.
std::optional<Kind> readFailure(const Bytes& bytes) {
  try {
    readWorkbookRows(bytes);
  } catch (const ReaderError& e) {
    return e.kind();
  }
  return std::nullopt;
}

// A package whose content.xml holds these sheets' XML.
Bytes packageOf(const std::string& tables) {
  // The XML declares no namespaces, so these tests depend on the reader matching prefixed names
  // such as table:table as they are written.
  PackageWriter w;
  w.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false)
      .add("content.xml", "<office:document-content><office:body><office:spreadsheet>" + tables +
                              "</office:spreadsheet></office:body></office:document-content>");
  return w.build();
}

// Name and rows are inserted as raw XML without escaping, which lets a test pass a character
// reference such as Matr&#237;culas as the name.
std::string sheet(const std::string& name, const std::string& rows) {
  return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

// The attributes follow a closing quote directly, so a non-empty value must begin with a space, as
// in " table:number-columns-repeated=\"1000\"". The text is raw XML too, which is how entities,
// CDATA and text:s elements get in.
std::string stringCell(const std::string& text, const std::string& attributes = "") {
  return "<table:table-cell office:value-type=\"string\"" + attributes + "><text:p>" + text +
         "</text:p></table:table-cell>";
}

const std::vector<std::string> kHeader = {"Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"};

TEST(OdsReader, FixturesFromRealProgramsReadAsWholeSheets) {
  // The template: hidden "Matriculas" behind a cover sheet, from B1 (a title
  // merged over B1:D1) to G8; the comment on B4 is no cell text.
  // LibreOffice keeps the boolean of F6 as the formula TRUE() with the
  // number 1 as its result; Gnumeric keeps a boolean.
  const auto templateSheet = [&](const std::string& booleanText) {
    return Table{
        {"Listado de matrículas", "", "", "", "", ""},
        {"", "", "", "", "", ""},
        kHeader,
        {"1234ABC", "7", "Ana  García", "2024-01-05 07:08:09", "2025-01-05 00:00:00", "Activa"},
        {"5678DEF", "8", "Bob\nBrown", "2024-05-01 00:00:00", "", "Inactiva"},
        {"9012GHI", "", "Caro", "1899-12-30 08:30:00", "2023-03-15 12:00:00", booleanText},
        {"3456JKL", "12", "Dan", "", "", "0"},
        {"7890MNO", "0.5", "Eva", "", "", "Activa"},
    };
  };
  struct Case {
    std::string name;
    Table expected;
  };
  const std::vector<Case> cases = {
      {"template_by_libreoffice", templateSheet("1")},
      {"template_by_gnumeric", templateSheet("true")},
      {"value_types_by_odfpy",
       {{"7", "0.5", "-25000", "45000.5", "1e-7", ""},
        {"2024-05-01 08:30:00", "2024-05-01 00:00:00", "1899-12-30 08:30:00", "1900-01-01 12:00:00", "true", "false"},
        {"1234ABC", "suelto", "12abc", "", "", ""}}},
      {"text_spacing_and_paragraphs_by_odfpy",
       {{"1234ABC", "Ana   García", "a\tb\nc", "primera\nsegunda\ntercera", "x en enlace"}}},
      {"raw_white_space_by_odfpy", {{"1234ABC", "Ana  García", "a\tb  c\nd", "lead  span  trail"}}},
      // Error results (Gnumeric writes their names as strings) are empty
      // cells, also an error's name written by a formula as text; typed
      // as plain text it stays.
      {"error_cells_by_gnumeric",
       {{"1234ABC", "", "", "", "", "#N/A", "#N/A x"}, {"5678DEF", "", "", "", "", "7", "ok"}}},
      {"hidden_matriculas_sheet_by_odfpy", {{"1234ABC", "7"}}},
      {"repeats_and_covered_cells_by_odfpy",
       {{"Listado", "", "", ""}, {"", "x", "x", "x"}, {"1234ABC", "7", "", ""}, {"1234ABC", "7", "", ""}}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(tableEquals(readWorkbookRows(fixture(c.name)), c.expected)) << c.name;
  }
}

// isPlainNumber takes a zero-based row and column into the value types table above. Cell values
// are compared as text there, so the flag is what tells a number 7 from a string that reads the
// same.
TEST(OdsReader, NumbersAreFlaggedLikeXlsxNumberCells) {
  const CellRows rows = readWorkbookRows(fixture("value_types_by_odfpy"));
  EXPECT_TRUE(rows.isPlainNumber(0, 0));   // float
  EXPECT_TRUE(rows.isPlainNumber(0, 1));   // percentage
  EXPECT_FALSE(rows.isPlainNumber(1, 0));  // date
  EXPECT_FALSE(rows.isPlainNumber(1, 2));  // time
  EXPECT_FALSE(rows.isPlainNumber(2, 0));  // string
}

TEST(OdsReader, SameTemplateAsXlsxAndAsOdsGivesTheSameSystemCsv) {
  for (const std::string writer : {"template_by_libreoffice", "template_by_gnumeric"}) {
    // Both files go through the whole import and export, so what is compared is the plate rows as
    // the system would receive them, not the raw cells.
    const std::string fromXlsx = writeSystemCsv(readPlateFile("plantilla.xlsx", fixture(writer, "xlsx")));
    const std::string fromOds = writeSystemCsv(readPlateFile("plantilla.ods", fixture(writer)));
    EXPECT_EQ(fromOds, fromXlsx) << writer;
    // Equal output alone would also pass if both formats lost the same data, so one known row is
    // pinned. The two commas after the plate are its empty card, and the time without a date must
    // survive as 1899-12-30 08:30:00.
    EXPECT_NE(fromOds.find("9012GHI,,Caro,1899-12-30 08:30:00"), std::string::npos) << writer;
  }
}

TEST(OdsReader, NullDate1904IsThe1904DateSystem) {
  // LibreOffice saved the same 1904 workbook as .ods and as .xlsx: the time
  // of day and the plain number read the same from both.
  const CellRows fromOds = readWorkbookRows(fixture("dates_1904_by_libreoffice"));
  const CellRows fromXlsx = readWorkbookRows(fixture("dates_1904_by_libreoffice", "xlsx"));
  EXPECT_TRUE(fromOds.date1904());
  EXPECT_TRUE(fromXlsx.date1904());
  const Table expected = {{"1234ABC", "7", "Ana", "2024-01-05 07:08:09", "2025-01-05 00:00:00", "Activa"},
                          {"5678DEF", "8", "Bob", "1904-01-01 08:30:00", "45000", "Activa"}};
  EXPECT_TRUE(tableEquals(fromOds, expected));
  EXPECT_TRUE(tableEquals(fromXlsx, expected));
  EXPECT_EQ(writeSystemCsv(readPlateFile("a.ods", fixture("dates_1904_by_libreoffice"))),
            writeSystemCsv(readPlateFile("a.xlsx", fixture("dates_1904_by_libreoffice", "xlsx"))));

  // Gnumeric writes the null date without leading zeros; other null dates
  // are the 1900 system.
  const auto nullDate = [](const std::string& date) {
    return "<table:calculation-settings><table:null-date table:date-value=\"" + date +
           "\"/></table:calculation-settings>" +
           sheet("S",
                 "<table:table-row><table:table-cell office:value-type=\"time\" "
                 "office:time-value=\"PT12H\"/></table:table-row>");
  };
  for (const auto& [date, date1904, text] :
       std::vector<std::tuple<std::string, bool, std::string>>{{"1904-1-1", true, "1904-01-01 12:00:00"},
                                                               {"1904-01-01", true, "1904-01-01 12:00:00"},
                                                               {"1899-12-30", false, "1899-12-30 12:00:00"},
                                                               {"1900-01-01", false, "1899-12-30 12:00:00"},
                                                               {"1904-01-011", false, "1899-12-30 12:00:00"}}) {
    const CellRows rows = readWorkbookRows(packageOf(nullDate(date)));
    EXPECT_EQ(rows.date1904(), date1904) << date;
    EXPECT_EQ(rows.cell(0, 0), text) << date;
  }
}

TEST(OdsReader, EncryptedFlatAndDamagedFilesAreRefused) {
  EXPECT_EQ(readFailure(fixture("encrypted_by_hand")), Kind::Encrypted);
  EXPECT_EQ(readFailure(fixture("flat_by_libreoffice", "fods")), Kind::FlatOpenDocument);

  const Bytes good = fixture("hidden_matriculas_sheet_by_odfpy");
  // One flipped byte inside content.xml's compressed data.
  Bytes flipped = good;
  const std::string content = "content.xml";
  const auto at = std::search(flipped.begin(), flipped.end(), content.begin(), content.end());
  ASSERT_NE(at, flipped.end());
  *(at + static_cast<std::ptrdiff_t>(content.size()) + 5) ^= 0x10;
  EXPECT_EQ(readFailure(flipped), Kind::DamagedOds);

  PackageWriter noContent;
  noContent.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false);
  EXPECT_EQ(readFailure(noContent.build()), Kind::DamagedOds);
  // The ZIP layer's failures inside an .ods are said as an .ods's, never
  // as an Excel workbook's: a content.xml compressed with another method
  // (its central directory record says 14, LZMA), one declared to expand
  // past any bound, one cut short.
  const Bytes package = packageOf(sheet("S", ""));
  const auto centralRecordOf = [&](const std::string& name) {
    for (std::size_t i = 0; i + 46 + name.size() <= package.size(); ++i) {
      if (package[i] == 0x50 && package[i + 1] == 0x4B && package[i + 2] == 1 && package[i + 3] == 2 &&
          std::equal(name.begin(), name.end(), package.begin() + static_cast<std::ptrdiff_t>(i + 46))) {
        return i;
      }
    }
    ADD_FAILURE() << name;
    return std::size_t{0};
  };
  const std::size_t central = centralRecordOf("content.xml");
  Bytes lzma = package;
  testing::put16(lzma, central + 10, 14);
  EXPECT_EQ(readFailure(lzma), Kind::OdsCompressionUnsupported);
  Bytes expanding = package;
  testing::put32(expanding, central + 24, 300u << 20);
  EXPECT_EQ(readFailure(expanding), Kind::OdsExpandsTooFar);
  Bytes wrongSize = package;
  testing::put32(wrongSize, central + 24, 3);
  EXPECT_EQ(readFailure(wrongSize), Kind::DamagedOds);

  // Another OpenDocument kind is no spreadsheet: the .xlsx reader finds no workbook.
  PackageWriter text;
  text.add("mimetype", "application/vnd.oasis.opendocument.text", false).add("content.xml", "<x/>");
  EXPECT_EQ(readFailure(text.build()), Kind::NotAWorkbook);
}

TEST(OdsReader, BuiltContentCoversCellKindsAndPositions) {
  struct Case {
    std::string name;
    std::string tables;
    Table expected;
  };
  const std::vector<Case> cases = {
      {"formula error result is empty",
       sheet("S",
             "<table:table-row><table:table-cell table:formula=\"of:=1/0\" office:value-type=\"float\" "
             "office:value=\"0\" calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>" +
                 stringCell("b") + "</table:table-row>"),
       {{"b"}}},  // no value in A1: the range starts at B1
      {"leading empty rows and cells start the range at the first value",
       sheet("S",
             "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell "
             "table:number-columns-repeated=\"5\"/></table:table-row><table:table-row><table:table-cell "
             "table:number-columns-repeated=\"2\"/>" +
                 stringCell("c3") + "</table:table-row>"),
       {{"c3"}}},
      {"rows inside header rows and row groups count in order",
       sheet("S", "<table:table-header-rows><table:table-row>" + stringCell("h") +
                      "</table:table-row></table:table-header-rows><table:table-row-group><table:table-row>" +
                      stringCell("g") + "</table:table-row></table:table-row-group>"),
       {{"h"}, {"g"}}},
      {"text in frames, notes and nested tables is no cell text",
       sheet("S",
             "<table:table-row><table:table-cell office:value-type=\"string\"><draw:frame><draw:text-box>"
             "<text:p>frame</text:p></draw:text-box></draw:frame><text:p>a<draw:frame><text:p>in</text:p>"
             "</draw:frame>b</text:p><table:table><table:table-row>" +
                 stringCell("nested") + "</table:table-row></table:table></table:table-cell>" + stringCell("c") +
                 "</table:table-row>"),
       {{"ab", "c"}}},
      {"literal white space is kept inside the cell; entities and CDATA are text",
       sheet("S", "<table:table-row>" + stringCell("  a \n\t b  &amp;<![CDATA[<c>]]>") + "</table:table-row>"),
       {{"a \n\t b  &<c>"}}},
      {"an error's name is empty only as a formula's result",
       sheet("S", "<table:table-row>" + stringCell("#N/A", " table:formula=\"of:=NA()\"") +
                      stringCell("#VALUE!", " table:formula=\"of:=1+&quot;a&quot;\" office:string-value=\"#VALUE!\"") +
                      stringCell("#NAME?") + stringCell("#n/a", " table:formula=\"of:=1\"") + "</table:table-row>"),
       {{"#NAME?", "#n/a"}}},  // the range starts at its first value
      {"unreadable values fall back to the shown text",
       sheet("S",
             "<table:table-row><table:table-cell office:value-type=\"date\" "
             "office:date-value=\"-0044-03-15\"><text:p>idus</text:p></table:table-cell><table:table-cell "
             "office:value-type=\"time\" office:time-value=\"P1Y\"><text:p>un año</text:p></table:table-cell>"
             "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"quizá\"/></table:table-row>"),
       {{"idus", "un año"}}},
      {"cells past the last column are left out, and rows up to the last row are kept",
       sheet("S", "<table:table-row>" + stringCell("a") +
                      "<table:table-cell table:number-columns-repeated=\"16383\"/>" + stringCell("lost") +
                      "</table:table-row><table:table-row table:number-rows-repeated=\"1048575\">" + stringCell("r") +
                      "</table:table-row><table:table-row table:number-rows-repeated=\"9\"><table:table-cell/>"
                      "</table:table-row>"),
       {}},  // checked below by size
      {"a row left open ends where the next one starts",
       sheet("S", "<table:table-row>" + stringCell("a") + stringCell("b") +
                      "<table:table-row table:number-rows-repeated=\"2\">" + stringCell("c") + "</table:table-row>"),
       {{"a", "b"}, {"c", ""}, {"c", ""}}},
      {"sheets without rows and a workbook without sheets", sheet("S", ""), {}},
      {"no sheets", "", {}},
  };
  for (const Case& c : cases) {
    if (c.name.rfind("cells past", 0) == 0) continue;
    EXPECT_TRUE(tableEquals(readWorkbookRows(packageOf(c.tables)), c.expected)) << c.name;
  }
  const CellRows limits = readWorkbookRows(packageOf(cases[7].tables));
  ASSERT_EQ(limits.rowCount(), 1048576u);
  EXPECT_EQ(limits.cell(0, 0), "a");
  EXPECT_EQ(limits.cell(1048575, 0), "r");
  EXPECT_EQ(limits.cellCount(0), 1u);

  // A value in a row past the last one refuses the sheet: it would be lost.
  const std::string past =
      "<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell/></table:table-row>";
  for (const std::string& rows :
       {"<table:table-row>" + stringCell("a") +
            "</table:table-row><table:table-row table:number-rows-repeated=\"1048576\">" + stringCell("r") +
            "</table:table-row>",
        past + "<table:table-row>" + stringCell("lost") + "</table:table-row>",
        past + past +
            "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/></table:table-row>"}) {
    EXPECT_EQ(readFailure(packageOf(sheet("S", rows))), Kind::TooManyRows);
  }
  EXPECT_EQ(readWorkbookRows(packageOf(sheet("S", past + past))).rowCount(), 0u);  // empty rows past it are nothing
}

TEST(OdsReader, RepeatsCostWhatTheContentHolds) {
  // LibreOffice's trailing repeats: a million empty rows of 16,384 cells.
  const std::string trailing =
      "<table:table-row table:number-rows-repeated=\"1048575\"><table:table-cell "
      "table:number-columns-repeated=\"16384\"/></table:table-row>";
  const CellRows rows = readWorkbookRows(packageOf(sheet("S", "<table:table-row>" + stringCell("a") +
                                                                  "<table:table-cell table:number-columns-repeated="
                                                                  "\"16383\"/></table:table-row>" +
                                                                  trailing)));
  EXPECT_TRUE(tableEquals(rows, Table{{"a"}}));  // not billions of cells, which the cell budget would refuse

  // A 1 MiB text repeated a million times is refused before it is copied.
  const std::string big(std::size_t{1} << 20, 'A');
  const Bytes hostile =
      packageOf(sheet("S", "<table:table-row table:number-rows-repeated=\"1000\">" +
                               stringCell(big, " table:number-columns-repeated=\"1000\"") + "</table:table-row>"));
  EXPECT_LT(hostile.size(), 8000u);
  EXPECT_EQ(readFailure(hostile), Kind::SheetTooLarge);
  // Spaces written as a count are text too.
  EXPECT_EQ(readFailure(packageOf(sheet(
                "S", "<table:table-row>" + stringCell("a<text:s text:c=\"999999999999\"/>b") + "</table:table-row>"))),
            Kind::SheetTooLarge);
  // Counted spaces that trimming drops still spend the budget: thousands of
  // cells of 268,435,000 spaces each are refused, not built one by one.
  std::string spaces;
  for (int i = 0; i < 4000; ++i) spaces += stringCell("<text:s text:c=\"268435000\"/>");
  EXPECT_EQ(readFailure(packageOf(sheet("S", "<table:table-row>" + spaces + "</table:table-row>"))),
            Kind::SheetTooLarge);
  // Under a small budget: the paragraph a string value replaces counts too.
  const auto readUnder = [](std::uint64_t budget, const std::string& content) {
    const SheetSettings settings{.textBudget = budget};
    const ods::OdsWorkbook workbook(ZipArchive(packageOf(sheet("S", content))), settings);
    return workbook.readSheet(0, settings);
  };
  const std::string counted = stringCell("<text:s text:c=\"3\"/>a<text:s text:c=\"2\"/>b<text:s text:c=\"4\"/>");
  EXPECT_TRUE(tableEquals(readUnder(11, "<table:table-row>" + counted + "</table:table-row>"), Table{{"a  b"}}));
  EXPECT_THROW(readUnder(10, "<table:table-row>" + counted + "</table:table-row>"), ReaderError);
  EXPECT_THROW(readUnder(10, "<table:table-row>" + stringCell("0123456", " office:string-value=\"x\"") +
                                 stringCell("abc") + "</table:table-row>"),
               ReaderError);
  // A small value repeated over more cells than a sheet may hold.
  EXPECT_EQ(readFailure(packageOf(sheet("S", "<table:table-row table:number-rows-repeated=\"1048576\">" +
                                                 stringCell("1", " table:number-columns-repeated=\"16384\"") +
                                                 "</table:table-row>"))),
            Kind::TooManyCells);
}

TEST(OdsReader, FuzzFoundRepeatsAreRefusedAtOnce) {
  // content.xml as the fuzz target took it (after its first byte), read under
  // its 16 MiB budget: rows repeated a million times, each with values over
  // thousands of columns, were once set cell by cell until a limit was met,
  // which took minutes.
  const SheetSettings settings{.textBudget = std::uint64_t{16} << 20};
  for (const std::string name : {"repeated_rows_of_values_fuzz_timeout", "repeated_rows_of_values_fuzz_timeout_2"}) {
    const Bytes input = fixture(name, "content");
    ASSERT_FALSE(input.empty());
    PackageWriter w;
    w.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false)
        .add("content.xml", std::string(input.begin() + 1, input.end()));
    const Bytes package = w.build();
    // What it ends in, not how long it takes (that is the readers' benchmark):
    // refused by the budget, or read as the nothing it holds, never a table
    // built from the repeats.
    std::size_t rowsRead = 0;
    try {
      const ods::OdsWorkbook workbook(ZipArchive(package), settings);
      if (!workbook.sheetNames().empty()) {
        rowsRead = workbook.readSheet(chooseSheet(workbook.sheetNames()), settings).rowCount();
      }
    } catch (const ReaderError& error) {
      EXPECT_EQ(error.kind(), ReaderErrorKind::SheetTooLarge) << name;
    }
    EXPECT_EQ(rowsRead, 0u) << name;
  }
}

TEST(OdsReader, FuzzFoundOpenRowsEndWhereTheNextRowStarts) {
  // content.xml as the fuzz target took it: rows never closed before a row
  // repeated a million times and the rows after it, which once wrote back
  // over rows already read (and moved the whole sheet to the builder's
  // sorted path). Each row is now its own: the repeated row's copies, then
  // "1234ABC" and "suelto". A thousand repeats here keep the table small;
  // the fuzz seed keeps the million.
  const Bytes input = fixture("open_row_before_repeated_rows_fuzz_amplification", "content");
  ASSERT_FALSE(input.empty());
  std::string content(input.begin() + 1, input.end());
  const std::string repeatedRow = "<table:table-row table:number-rows-repeated=\"1048553\">";
  const std::size_t at = content.find(repeatedRow);
  ASSERT_NE(at, std::string::npos);
  content.replace(at, repeatedRow.size(), "<table:table-row table:number-rows-repeated=\"1000\">");
  PackageWriter w;
  w.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false).add("content.xml", content);
  Table expected(1000, {"suelto", "12abc", "", "false"});
  expected.push_back({"1234ABC", "", "", ""});
  expected.push_back({"suelto", "", "", ""});
  EXPECT_TRUE(tableEquals(readWorkbookRows(w.build()), expected));
}

TEST(OdsReader, SheetChoiceLooksAtEverySheet) {
  const std::string tooLarge =
      "<table:table-row table:number-rows-repeated=\"1000\">" +
      stringCell(std::string(std::size_t{1} << 20, 'A'), " table:number-columns-repeated=\"1000\"") +
      "</table:table-row>";
  struct Case {
    std::string name;
    std::string tables;
    Table expected;
  };
  const std::vector<Case> cases = {
      {"Matriculas after a sheet too large to read",
       sheet("Hoja1", tooLarge) + sheet("Matriculas", "<table:table-row>" + stringCell("m") + "</table:table-row>"),
       {{"m"}}},
      {"the first Matriculas of two",
       sheet("Hoja1", "") + sheet("Matriculas", "<table:table-row>" + stringCell("first") + "</table:table-row>") +
           sheet("Matriculas", "<table:table-row>" + stringCell("second") + "</table:table-row>"),
       {{"first"}}},
      {"else the first name alike in title normal form",
       sheet("Hoja1", "<table:table-row>" + stringCell("h") + "</table:table-row>") +
           sheet("Matr&#237;culas", "<table:table-row>" + stringCell("accent") + "</table:table-row>") +
           sheet("matriculas", ""),
       {{"accent"}}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(tableEquals(readWorkbookRows(packageOf(c.tables)), c.expected)) << c.name;
  }
  // The first sheet, too large, fails when it is the one chosen.
  EXPECT_EQ(readFailure(packageOf(sheet("Hoja1", tooLarge) + sheet("Hoja2", ""))), Kind::SheetTooLarge);

  // Any sheet may still be read by index, in a second pass.
  const Bytes bytes = packageOf(sheet("A", "<table:table-row>" + stringCell("a") + "</table:table-row>") +
                                sheet("B", "<table:table-row>" + stringCell("b") + "</table:table-row>"));
  const std::unique_ptr<Workbook> workbook = openWorkbook(bytes);
  EXPECT_EQ(workbook->sheetNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(tableEquals(workbook->readSheet(1, SheetSettings{}), Table{{"b"}}));
  EXPECT_TRUE(tableEquals(workbook->readSheet(0, SheetSettings{}), Table{{"a"}}));
  EXPECT_TRUE(tableEquals(workbook->readSheet(0, SheetSettings{}), Table{{"a"}}));
}

}  // namespace
}  // namespace lpr

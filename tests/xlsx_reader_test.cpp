// The .xlsx reader on workbooks written by real programs (tests/fixtures/xlsx,
// made by tools/make_xlsx_fixtures.py), compared sheet-whole with expected
// tables, and on damaged, hostile and incomplete packages built here.
#include "import/workbook_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "import/reader_error.hpp"
#include "import/zip/crc32.hpp"
#include "package_writer.hpp"
#include "test_support.hpp"
#include "zlib_reference.hpp"

namespace lpr {
namespace {

using testing::Bytes;
using testing::PackageWriter;
using testing::Table;
using testing::tableEquals;
using Kind = ReaderErrorKind;

// Takes the bare fixture name; folder and extension are added here, so the same short name can
// serve as the failure label in the tests.
Bytes fixture(const std::string& name) { return testing::readFixture("xlsx/" + name + ".xlsx"); }

// Shared first row of the expected tables. It has six columns, so data rows beneath it are padded
// with "" to six as well.
const std::vector<std::string> kHeader = {"Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"};

struct FixtureCase {
  std::string name;
  Table expected;
};

TEST(XlsxReader, FixturesFromRealProgramsReadAsWholeSheets) {
  // This is day number 45296.29732638889: 45296 days after 1899-12-30 is 2024-01-05, and
  // 0.29732638889 of 86400 seconds is 25689 s, or 07:08:09. The same number turns up as plain text
  // in the second row of the date fixture, where no date format applies to it.
  const std::string moment = "2024-01-05 07:08:09";
  // An empty table means no rows at all, not one blank row. In "date1904" the date is converted
  // from its own system to the usual text, while the plain number stays as stored: 43538.5 lies
  // 1462 days below 45000.5, the distance between the two date systems.
  const std::vector<FixtureCase> cases = {
      {"shared_strings_rich_text",
       {kHeader, {"1234ABC", "7", "Ana", "", "", ""}, {"5678DEF", "", "Ana & Bob <x>", "", "", ""}}},
      {"inline_strings", {kHeader, {"1234ABC", "7", "Ana", "", "", ""}, {"5678DEF", "", "Bob \"B\"", "", "", ""}}},
      {"dates_builtin_and_custom_formats",
       {{moment, moment, moment, moment, moment, moment, moment},
        {"45296.29732638889", "45296.29732638889", "45296.29732638889", "", "", "", ""},
        {"45000.5", "", "", "", "", "", ""}}},
      {"red_bracket_format_not_a_date", {{"12", "12", "12", "12", "12", "12"}}},
      {"percent_and_leading_zero_formats", {{"7", "0.5", "1234567.891", "1e-7", "0.3", "-25000"}}},
      {"used_range_starts_at_b3",
       {kHeader, {"1234ABC", "7", "Ana", "", "", ""}, {"", "", "", "", "", ""}, {"5678DEF", "8", "Bob", "", "", ""}}},
      {"hidden_matriculas_sheet", {{"1234ABC", "7"}}},
      {"lowercase_and_accented_sheet_names_not_matched", {{"lower"}}},  // the first alike in normal form
      {"first_sheet_empty", {}},
      {"merged_cells", {{"Listado", "", ""}, {"1234ABC", "7", "Ana"}}},
      {"booleans", {{"true", "false", "true"}}},
      {"date1904", {{moment, "43538.5"}}},
      {"formulas_and_errors_by_libreoffice", {{"1234AB", "7", "Ana", "true"}, {"", "", "x", "false"}}},
      {"template_by_libreoffice",
       {kHeader,
        {"1234ABC", "7", "Ana García", moment, "2025-01-05 07:08:09", "Activa"},
        {"5678DEF", "8", "Bob", "", "", "Inactiva"}}},
      {"template_by_gnumeric",
       {kHeader,
        {"1234ABC", "7", "Ana García", moment, "2025-01-05 07:08:09", "Activa"},
        {"5678DEF", "", "Bob", "", "", "Inactiva"}}},
      {"hand_written_prefixes_and_missing_references",
       {{"1234ABC", "7", "José", ""},
        {"Line\r\ntwo <&> \"'", "", "f€", ""},
        {"", "", "", ""},
        {"", "", "", ""},
        {"", "0.0015", "", "false"}}},
  };
  // A mismatch is recorded and the loop goes on, with the fixture's name in the message. A
  // ReaderError is not caught here and would end the test at that fixture.
  for (const FixtureCase& c : cases) {
    EXPECT_TRUE(tableEquals(readWorkbookRows(fixture(c.name)), c.expected)) << c.name;
  }
}

// Row and column indexes count from 0. Row 0 of the date fixture holds numbers shown as dates,
// rows 1 and 2 hold numbers without a date format, and the flag is what lets a later step tell a
// possible date serial from a date already converted.
TEST(XlsxReader, PlainNumbersAreFlaggedAndDateCellsAreNot) {
  const CellRows dates = readWorkbookRows(fixture("dates_builtin_and_custom_formats"));
  EXPECT_FALSE(dates.isPlainNumber(0, 0));
  EXPECT_TRUE(dates.isPlainNumber(1, 0));
  EXPECT_TRUE(dates.isPlainNumber(2, 0));
  const CellRows text = readWorkbookRows(fixture("inline_strings"));
  EXPECT_FALSE(text.isPlainNumber(1, 1));  // "7" written as text
  EXPECT_TRUE(readWorkbookRows(fixture("date1904")).date1904());
  EXPECT_FALSE(dates.date1904());
}

// Only bytes are passed in, so nothing but their content can select the reader.
TEST(XlsxReader, ContentDecidesTheFormat) {
  // The workbook entry point sends a ZIP to this reader whatever its name.
  EXPECT_TRUE(tableEquals(readWorkbookRows(fixture("booleans")), Table{{"true", "false", "true"}}));
}

// First link of the chain every built package follows: the root relationships lead to the
// workbook, its sheet entry gives an rId, and the workbook's relationships turn that rId into a
// sheet part. The Type values share only their last segment with the standard ones, so these
// packages also need a reader that does not compare the full address.
const std::string kRootRels =
    "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
// This Target is relative to xl/, so it resolves to xl/worksheets/sheet1.xml. The full part name
// therefore does not occur in this text, which matters to the tests that search the built bytes
// for that name.
const std::string kWorkbookRels =
    "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/></Relationships>";
// The r:id must equal the Id in kWorkbookRels, otherwise the sheet leads to no part.
const std::string kWorkbook =
    "<workbook><sheets><sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

// Returns the writer rather than finished bytes, so that a test can still add styles or shared
// strings before calling build(). The sheet is the last of the four parts, which
// withDeclaredSheetSize relies on.
PackageWriter minimalPackage(const std::string& sheetXml) {
  PackageWriter w;
  w.add("_rels/.rels", kRootRels)
      .add("xl/workbook.xml", kWorkbook)
      .add("xl/_rels/workbook.xml.rels", kWorkbookRels)
      .add("xl/worksheets/sheet1.xml", sheetXml);
  return w;
}

// Both arguments are inserted as raw XML, so the caller escapes text. Without a dimension the
// reader has to work out the range from the cells.
std::string sheetOf(const std::string& cells, const std::string& dimension = "") {
  return "<worksheet>" + dimension + "<sheetData>" + cells + "</sheetData></worksheet>";
}

// Keeps column A in the result when A1 yields no value. Without a declared range the table would
// start at the first value, and {"", "1"} would shrink to {"1"}.
const std::string kA1B1 = "<dimension ref=\"A1:B1\"/>";

// The failure of reading the bytes, if any.
std::optional<ReaderError> readError(const Bytes& bytes) {
  // Only ReaderError is turned into a result; another exception type passes through and fails the
  // calling test. The rows themselves are thrown away, so an empty optional means that the bytes
  // were read.
  try {
    readWorkbookRows(bytes);
  } catch (const ReaderError& e) {
    return e;
  }
  return std::nullopt;
}

// Reduces the failure to its kind for direct comparison; std::nullopt stands for a successful
// read. Tests that also need the part name call readError instead.
std::optional<Kind> readFailure(const Bytes& bytes) {
  const std::optional<ReaderError> error = readError(bytes);
  return error ? std::optional<Kind>(error->kind()) : std::nullopt;
}

TEST(XlsxReader, BuiltPackagesCoverCellKindsAndRanges) {
  struct Case {
    std::string name;
    std::string sheet;
    Table expected;
  };
  // The declared range gives the start and the values give the end: C3:H9 with one value in D4
  // yields C3:D4, two rows by two columns. With no dimension, values in C3 and B5 span B3:C5. In
  // the odd-reference case b1 is column B, the cell "?" is dropped without using up a column, and
  // the cell without a reference follows in C. XFE is column 16385, one past the last column XFD.
  const std::vector<Case> cases = {
      {"error cells are empty",
       sheetOf("<row r=\"1\"><c r=\"A1\" t=\"e\"><v>#N/A</v></c><c r=\"B1\"><v>1</v></c></row>", kA1B1),
       {{"", "1"}}},
      {"formula without a stored result is empty",
       sheetOf("<row r=\"1\"><c r=\"A1\"><f>1+1</f></c><c r=\"B1\"><v>2</v></c></row>", kA1B1),
       {{"", "2"}}},
      {"ISO date cell",
       sheetOf("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-03-15T10:20:30.5Z</v></c></row>"),
       {{"2024-03-15 10:20:30"}}},
      {"declared range far larger than the cells",
       sheetOf("<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c></row>",
               "<dimension ref=\"A1:XFD1048576\"/>"),
       {{"", ""}, {"", "x"}}},
      {"declared range kept at its start, values give the end",
       sheetOf("<row r=\"4\"><c r=\"D4\"><v>1</v></c></row>", "<dimension ref=\"C3:H9\"/>"),
       {{"", ""}, {"", "1"}}},
      {"no dimension: smallest range holding the values",
       sheetOf("<row r=\"3\"><c r=\"C3\"><v>1</v></c></row><row r=\"5\"><c r=\"B5\"><v>2</v></c></row>"),
       {{"", "1"}, {"", ""}, {"2", ""}}},
      {"out-of-order rows",
       sheetOf("<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"1\"><c r=\"B1\"><v>1</v></c></row>"),
       {{"", "1"}, {"2", ""}}},
      {"lowercase and odd references are tolerated",
       sheetOf("<row><c r=\"b1\"><v>1</v></c><c r=\"?\"><v>lost</v></c><c><v>3</v></c></row>"),
       {{"1", "3"}}},
      {"cell past the last column is left out",
       sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"XFE1\"><v>2</v></c></row>"),
       {{"1"}}},
      {"number text that is no number stays as written",
       sheetOf("<row r=\"1\"><c r=\"A1\"><v> 12abc </v></c></row>"),
       {{"12abc"}}},
      {"boolean other than 0 or 1 is empty",
       sheetOf("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>2</v></c><c r=\"B1\"><v>1</v></c></row>", kA1B1),
       {{"", "1"}}},
      {"shared string index past the table is empty",
       sheetOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c><c r=\"B1\"><v>1</v></c></row>", kA1B1),
       {{"", "1"}}},
      {"comments, processing instructions and a DOCTYPE are skipped",
       "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"boom\">]><worksheet><!-- <c r=\"A1\"><v>9</v></c> "
       "--><sheetData>"
       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&e;</t></is></c></row></sheetData></worksheet>",
       {{"&e;"}}},
      {"sheet without sheetData", "<worksheet/>", {}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(tableEquals(readWorkbookRows(minimalPackage(c.sheet).build()), c.expected)) << c.name;
  }
}

TEST(XlsxReader, DateStylesComeFromCellFormatsOnly) {
  // cellXfs 0: General, 1: custom 164 "0.00", 2: custom 165 "dd/mm/yyyy", 3:
  // built-in 22. The cell style formats (cellStyleXfs) and the numFmt of a
  // differential format (dxf) reuse the ids and must not count.
  const std::string styles =
      "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"0.00\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
      "<cellStyleXfs><xf numFmtId=\"22\"/></cellStyleXfs>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf "
      "numFmtId=\"22\"><alignment/></xf></cellXfs>"
      "<dxfs><dxf><numFmt numFmtId=\"164\" formatCode=\"yyyy\"/></dxf></dxfs></styleSheet>";
  // The s attribute is an index into cellXfs, counted from 0. If cellStyleXfs counted too, every
  // index would shift by one and A1 would become a date through format 22. E1 points at entry 9 of
  // a list of four and must stay a number.
  PackageWriter w =
      minimalPackage(sheetOf("<row r=\"1\"><c r=\"A1\" s=\"0\"><v>45000.5</v></c><c r=\"B1\" s=\"1\"><v>45000.5</v></c>"
                             "<c r=\"C1\" s=\"2\"><v>45000.5</v></c><c r=\"D1\" s=\"3\"><v>45000.5</v></c><c r=\"E1\" "
                             "s=\"9\"><v>45000.5</v></c></row>"));
  // No relationship names this part, so the expected dates also depend on the reader finding it at
  // its usual path.
  w.add("xl/styles.xml", styles);
  const CellRows rows = readWorkbookRows(w.build());
  EXPECT_TRUE(
      tableEquals(rows, Table{{"45000.5", "45000.5", "2023-03-15 12:00:00", "2023-03-15 12:00:00", "45000.5"}}));
  // B1 uses format 164, which is "0.00" in numFmts but "yyyy" in the dxf. Were the dxf to override
  // it, this cell would be a date.
  EXPECT_TRUE(rows.isPlainNumber(0, 1));
  EXPECT_FALSE(rows.isPlainNumber(0, 2));
}

TEST(XlsxReader, DateCellsSayWhetherTheirFormatShowsTheTime) {
  // cellXfs 0: General, 1: custom 165 "dd/mm/yyyy", 2: built-in 22 (with
  // time). ISO date cells (t="d") follow a date style where they have one,
  // else whether a time is written.
  const std::string styles =
      "<styleSheet><numFmts><numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"165\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>";
  // The cells carry no references and fall into columns A to G in written order, which is the
  // order of withoutTime below.
  PackageWriter w = minimalPackage(
      sheetOf("<row r=\"1\"><c s=\"1\"><v>45000</v></c><c s=\"2\"><v>45000</v></c><c s=\"1\"><v>45000.25</v></c>"
              "<c t=\"d\"><v>2025-12-31</v></c><c t=\"d\"><v>2025-12-31T00:00:00</v></c>"
              "<c t=\"d\" s=\"1\"><v>2025-12-31T00:00:00</v></c><c t=\"d\" s=\"2\"><v>2025-12-31</v></c></row>"));
  w.add("xl/styles.xml", styles);
  const CellRows rows = readWorkbookRows(w.build());
  EXPECT_TRUE(tableEquals(
      rows, Table{{"2023-03-15 00:00:00", "2023-03-15 00:00:00", "2023-03-15 06:00:00", "2025-12-31 00:00:00",
                   "2025-12-31 00:00:00", "2025-12-31 00:00:00", "2025-12-31 00:00:00"}}));
  // The cell texts alone cannot show this: columns 0 and 1 both read 2023-03-15 00:00:00, but
  // format 22 shows a time. Column 2 has a date-only format, yet its .25 is 06:00, so it is not
  // without time. Columns 3 and 4 have no date style and go by whether a time is written; in 5 and
  // 6 the style overrules the written text.
  const std::vector<bool> withoutTime = {true, false, false, true, false, true, false};
  for (std::size_t c = 0; c < withoutTime.size(); ++c) EXPECT_EQ(rows.isDateWithoutTime(0, c), withoutTime[c]) << c;
}

TEST(XlsxReader, WorkbookWithoutSheetsGivesNoRows) {
  PackageWriter w;
  // The package has no relationship parts at all, so the workbook must be found by its usual path.
  // An empty sheet list is a valid, empty result and not an error.
  w.add("xl/workbook.xml", "<workbook><sheets/></workbook>");
  EXPECT_EQ(readWorkbookRows(w.build()).rowCount(), 0u);
}

TEST(XlsxReader, FailuresCarryTheirKind) {
  // An intact package that the truncation loop and the flipped byte below both start from, so that
  // each failure comes from that one change.
  const Bytes good = minimalPackage(sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")).build();
  EXPECT_EQ(readFailure(Bytes{'h', 'o', 'l', 'a'}), Kind::NotAWorkbook);
  EXPECT_EQ(readFailure(Bytes{}), Kind::NotAWorkbook);

  // Cut short anywhere: damaged (or, before any directory, not a workbook).
  for (std::size_t cut = 4; cut < good.size(); cut += 13) {
    // Cuts start at 4 bytes, where the ZIP signature is complete; the input is thus recognised as
    // a package, and the missing end makes it damaged rather than no workbook. Steps of 13 sample
    // the length instead of trying each size.
    EXPECT_EQ(readFailure(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))), Kind::DamagedPackage)
        << "cut at " << cut;
  }

  // A ZIP that is no workbook (no workbook part).
  PackageWriter other;
  other.add("word/document.xml", "<document/>");
  EXPECT_EQ(readFailure(other.build()), Kind::NotAWorkbook);

  // The sheet part the relationships name is missing.
  PackageWriter missing;
  missing.add("_rels/.rels", kRootRels)
      .add("xl/workbook.xml", kWorkbook)
      .add("xl/_rels/workbook.xml.rels", kWorkbookRels);
  // The whole error is kept because the test also checks which part is missing.
  const std::optional<ReaderError> incomplete = readError(missing.build());
  // Must stop the test on failure, since the next lines dereference the optional.
  ASSERT_TRUE(incomplete);
  EXPECT_EQ(incomplete->kind(), Kind::IncompletePackage);
  // The name is reported as resolved against xl/, not as the Target is written in the
  // relationships.
  EXPECT_EQ(incomplete->part(), "xl/worksheets/sheet1.xml");

  // One flipped byte inside the sheet's compressed data: CRC or inflate fails.
  Bytes flipped = good;
  const std::string sheetName = "xl/worksheets/sheet1.xml";
  // The first match is the name in the sheet's local header, which its data follows; the central
  // directory repeats the name only near the end of the file. XOR with 0x10 is sure to change the
  // byte, whatever its value.
  const auto at = std::search(flipped.begin(), flipped.end(), sheetName.begin(), sheetName.end());
  ASSERT_NE(at, flipped.end());
  *(at + static_cast<std::ptrdiff_t>(sheetName.size()) + 3) ^= 0x10;
  EXPECT_EQ(readFailure(flipped), Kind::DamagedPackage);
}

TEST(XlsxReader, EncryptedAndUnsupportedEntriesAreRefused) {
  Bytes bytes = minimalPackage(sheetOf("")).build();
  // Set the encryption flag on every central directory record.
  Bytes encrypted = bytes;
  // A central directory record has a fixed part of 46 bytes, so this bound keeps the offsets used
  // below inside the buffer. The signature is matched byte by byte as 50 4B 01 02, and the general
  // purpose flags start at offset 8, where bit 0 means encrypted.
  for (std::size_t i = 0; i + 46 <= encrypted.size(); ++i) {
    if (encrypted[i] == 0x50 && encrypted[i + 1] == 0x4B && encrypted[i + 2] == 1 && encrypted[i + 3] == 2)
      encrypted[i + 8] |= 1;
  }
  EXPECT_EQ(readFailure(encrypted), Kind::Encrypted);
  Bytes bzip2 = bytes;
  for (std::size_t i = 0; i + 46 <= bzip2.size(); ++i) {
    // The compression method is at offset 10 of the record, and 12 is bzip2. The local headers
    // keep their old method, so the refusal has to come from the central directory.
    if (bzip2[i] == 0x50 && bzip2[i + 1] == 0x4B && bzip2[i + 2] == 1 && bzip2[i + 3] == 2) bzip2[i + 10] = 12;
  }
  EXPECT_EQ(readFailure(bzip2), Kind::CompressionUnsupported);
}

// Sets the sheet entry's uncompressed size in its local and central headers.
Bytes withDeclaredSheetSize(Bytes bytes, std::uint32_t size) {
  // Every occurrence of this name is taken for a header and patched. The sheet must not be the
  // first entry, because the check looks 46 bytes back from the name; the parts that
  // minimalPackage adds before it guarantee that distance.
  const std::string name = "xl/worksheets/sheet1.xml";
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), name.begin(), name.end())) != bytes.end(); ++at) {
    const std::size_t nameAt = static_cast<std::size_t>(at - bytes.begin());
    const bool central = bytes[nameAt - 46] == 0x50 && bytes[nameAt - 45] == 0x4B && bytes[nameAt - 44] == 1;
    // The name follows the fixed header, which is 46 bytes long in a central record and 30 in a
    // local one. The uncompressed size sits at offset 24 of the former and 22 of the latter.
    const std::size_t field = nameAt - (central ? 46 : 30) + (central ? 24 : 22);
    // Written lowest byte first, as ZIP stores numbers: 1000 is 0x3E8 and becomes E8 03 00 00.
    for (int k = 0; k < 4; ++k) bytes[field + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(size >> (8 * k));
  }
  return bytes;
}

TEST(XlsxReader, ZipBombIsRefusedBeforeInflating) {
  // 1 MiB of one repeated row deflates to about 2 KiB.
  std::string sheet = "<worksheet><sheetData>";
  while (sheet.size() < (std::size_t{1} << 20)) sheet += "<row><c><v>1</v></c></row>";
  // Closed only after the size is reached, so the XML stays well formed. At 26 bytes a row this
  // makes about 40,000 rows, well within the row limit.
  sheet += "</sheetData></worksheet>";
  const Bytes small = minimalPackage(sheet).build();
  // The control case: the sheet expands to roughly 500 times its compressed size and is still
  // read, so a high ratio alone does not cause a refusal.
  EXPECT_EQ(readFailure(small), std::nullopt);

  // Declared at 300 MiB: over 256 MiB and over 64 times the compressed size.
  EXPECT_EQ(readFailure(withDeclaredSheetSize(small, 300u << 20)), Kind::ExpandsTooFar);
  // Declared smaller than the stream really is: refused once it runs past.
  EXPECT_EQ(readFailure(withDeclaredSheetSize(small, 1000)), Kind::DamagedPackage);
}

TEST(XlsxReader, SheetWithMoreCellsThanTheBudgetIsRefused) {
  // Every row holds a value in A and in XFD: 16,384 cells a row.
  std::string cells;
  // 1,100 rows by 16,384 columns span 18,022,400 cells, although only 2,200 hold a value. The
  // budget thus has to count the whole rectangle, not the filled cells.
  for (int r = 1; r <= 1100; ++r) {
    const std::string n = std::to_string(r);
    cells += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>1</v></c><c r=\"XFD" + n + "\"><v>1</v></c></row>";
  }
  EXPECT_EQ(readFailure(minimalPackage(sheetOf(cells)).build()), Kind::TooManyCells);
}

TEST(XlsxReader, ValuesPastTheLastRowAreRefusedNeverDropped) {
  // Three ways past row 1048576: by cell reference, by row number with an unreferenced cell, and
  // by a row without a number that follows the last one, where only the reader's own counter
  // reaches 1048577.
  for (const std::string rows : {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048577\"><c r=\"A1048577\">"
                                 "<v>2</v></c></row>",
                                 "<row r=\"1048577\"><c><v>2</v></c></row>",
                                 "<row r=\"1048576\"><c r=\"A1048576\"/><c><is><t>x</t></is></c></row>"
                                 "<row><c t=\"inlineStr\"><is><t>lost</t></is></c></row>"}) {
    EXPECT_EQ(readFailure(minimalPackage(sheetOf(rows)).build()), Kind::TooManyRows) << rows;
  }
  // The last row itself is read; an empty cell past it is nothing.
  const CellRows rows = readWorkbookRows(
      minimalPackage(sheetOf("<row r=\"1048576\"><c r=\"B1048576\"><v>7</v></c></row><row r=\"1048577\">"
                             "<c r=\"A1048577\"/></row>"))
          .build());
  // The range starts at the first value, so the rows above it are not returned and cell (0, 0) is
  // B1048576. The original position survives only in sourceRowNumber, which counts from 1.
  ASSERT_EQ(rows.rowCount(), 1u);
  EXPECT_EQ(rows.cell(0, 0), "7");
  EXPECT_EQ(rows.sourceRowNumber(0), 1048576u);
}

// A package whose every cell is the one shared string `text`, `cells` times
// (ten to a row).
Bytes sharedStringPackage(const std::string& text, int cells) {
  std::string rows;
  // The inner bound ends the last row early when cells is no multiple of ten: 2 cells give one row
  // of two.
  for (int i = 0; i < cells; i += 10) {
    rows += "<row>";
    for (int k = i; k < std::min(cells, i + 10); ++k) rows += "<c t=\"s\"><v>0</v></c>";
    rows += "</row>";
  }
  PackageWriter w = minimalPackage(sheetOf(rows));
  // The text goes in unescaped, so it must not contain & or <. It is the only entry, hence index 0
  // in every cell.
  w.add("xl/sharedStrings.xml", "<sst><si><t>" + text + "</t></si></sst>");
  return w.build();
}

TEST(XlsxReader, CellsRepeatingASharedStringReferToIt) {
  // 100 cells of one 1 MiB string: 100 MiB as copies, 1 MiB as references.
  const std::string text(std::size_t{1} << 20, 'A');
  const CellRows rows = readWorkbookRows(sharedStringPackage(text, 100));
  ASSERT_EQ(rows.rowCount(), 10u);
  // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of text.
  EXPECT_TRUE(rows.cell(9, 9) == text);
  EXPECT_EQ(rows.cell(0, 0).data(), rows.cell(9, 9).data());  // the same bytes, not a copy
  EXPECT_TRUE(rows.refersToSharedText(0, 0));
  // Counts the text once for every cell that shows it, 104,857,600 bytes here, even though it is
  // held once. Sharing saves memory but does not hide how large the sheet becomes when written
  // out.
  EXPECT_EQ(rows.expandedTextBytes(), 100 * text.size());
}

TEST(XlsxReader, SheetExpandingPastTheTextBudgetIsRefused) {
  // 1,000 cells of one 1 MiB string expand to 1,000 MiB: a 3 KB file.
  const Bytes small = sharedStringPackage(std::string(std::size_t{1} << 20, 'A'), 1000);
  // Shows that the refusal is about the expanded text and not about the size of the input.
  EXPECT_LT(small.size(), 8000u);
  EXPECT_EQ(readFailure(small), Kind::SheetTooLarge);
}

TEST(XlsxReader, LongTextIsKeptWholeNeverCut) {
  // 9 MiB of two-byte characters: past the 8 MiB a cell once held, and an
  // odd number of bytes from any cut at a power of two.
  std::string text = "x";
  while (text.size() < (std::size_t{9} << 20)) text += "\xC3\xA9";  // é
  // The text is 9,437,185 bytes long: one "x" and then pairs. Each é starts at an odd offset, so a
  // cut at 8 MiB, an even offset, would split one.
  const Bytes inlineText =
      minimalPackage(sheetOf("<row><c t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>")).build();
  // Both storage paths are checked, inline here and shared below, since each collects its text
  // from a different part.
  EXPECT_TRUE(readWorkbookRows(inlineText).cell(0, 0) == text);
  EXPECT_TRUE(readWorkbookRows(sharedStringPackage(text, 2)).cell(0, 1) == text);
}

// One text longer than the 64 MiB a single text may take.
TEST(XlsxReader, OneTextLargerThanAnySheetMayHoldIsTooLargeNotDamaged) {
  // 65 MiB is just over the limit for one text but well under the 256 MiB at which an entry can be
  // refused for expanding too far, so the text limit is the one that answers. A single cell is
  // enough; no repetition is involved.
  const std::string text(std::size_t{65} << 20, 'A');
  EXPECT_EQ(
      readFailure(minimalPackage(sheetOf("<row><c t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>")).build()),
      Kind::SheetTooLarge);
  EXPECT_EQ(readFailure(sharedStringPackage(text, 1)), Kind::SheetTooLarge);
}

}  // namespace
}  // namespace lpr

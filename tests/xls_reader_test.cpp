// The .xls reader against workbooks written by xlwt, LibreOffice and
// gnumeric (tools/make_xls_fixtures.py), and against hand-built damaged
// files: whole sheets compared with expected tables, failures by message.
#include "import/workbook_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/reader_error.hpp"
#include "test_support.hpp"

namespace lpr {
namespace {

using testing::Table;
using testing::tableEquals;

std::vector<std::uint8_t> readFixture(const std::string& name) { return testing::readFixture("xls/" + name); }

TEST(XlsReader, XlwtTemplateReadsMatriculasWithDatesAndNumbers) {
  const CellRows rows = readWorkbookRows(readFixture("xlwt_template.xls"));
  EXPECT_TRUE(
      tableEquals(rows, {
                            {"Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado", ""},
                            // RK integer card; dates by built-in format 15 and a custom format.
                            {"1234ABC", "1", "Ana", "2024-01-05 07:08:09", "2024-12-31 23:59:59", "Activa", ""},
                            // Plain numbers stay numbers (recognition decides about serials); format 14 is a date.
                            {"5678DEF", "25000", "Bob", "45000.5", "2023-03-15 00:00:00", "0", ""},
                            // "0000" and "0%" are not dates; NUMBER, RK x100, negative RK, boolean.
                            {"9999ZZZ", "7", "0.5", "123456789012", "12.34", "-25000", "true"},
                            {"X", "0.1", "3.75", "1.5e-7", "1e+21", "", ""},
                        }));
  EXPECT_FALSE(rows.date1904());
  EXPECT_TRUE(rows.isPlainNumber(2, 1));   // 25000, no format
  EXPECT_TRUE(rows.isPlainNumber(2, 3));   // 45000.5 in a MULRK, no format
  EXPECT_FALSE(rows.isPlainNumber(2, 4));  // 45000 in the same MULRK, date format
  EXPECT_FALSE(rows.isPlainNumber(1, 2));  // text
}

TEST(XlsReader, Dates1904AreReadInTheirOwnSystem) {
  const CellRows fromXlwt = readWorkbookRows(readFixture("xlwt_dates_1904.xls"));
  EXPECT_TRUE(tableEquals(fromXlwt, {{"2024-01-05 07:08:09", "45000"}}));
  EXPECT_TRUE(fromXlwt.date1904());
  const CellRows fromLibreOffice = readWorkbookRows(readFixture("libreoffice_dates_1904.xls"));
  EXPECT_TRUE(tableEquals(fromLibreOffice, {{"2024-01-05 07:08:09"}}));
  EXPECT_TRUE(fromLibreOffice.date1904());
}

// The hidden second sheet "Matriculas" is chosen over the visible first one.
// Formula results: number, string (STRING record), #N/A and #DIV/0! (empty),
// boolean, empty string, a date-formatted number; "Fecha" 0 is no date,
// [h]:mm is.
TEST(XlsReader, HiddenMatriculasWithFormulaResultsFromLibreOffice) {
  EXPECT_TRUE(tableEquals(readWorkbookRows(readFixture("libreoffice_hidden_matriculas_formulas.xls")),
                          {
                              {"Placa", "Tarjeta", "", "", "", ""},
                              {"AAA111", "2", "Ana Pérez", "", "", "true"},
                              {"", "5", "2024-03-15 00:00:00", "45000", "2023-03-15 00:00:00", ""},
                              {"", "", "", "", "", ""},
                              {"ZZZ999", "", "", "", "", "false"},
                          }));
}

// Gnumeric records the used range from A1, so columns A and rows 1-2 come out empty.
TEST(XlsReader, HiddenMatriculasWithFormulaResultsFromGnumeric) {
  EXPECT_TRUE(tableEquals(readWorkbookRows(readFixture("gnumeric_hidden_matriculas_formulas.xls")),
                          {
                              {"", "", "", "", "", "", ""},
                              {"", "", "", "", "", "", ""},
                              {"", "Placa", "Tarjeta", "", "", "", ""},
                              {"", "AAA111", "2", "Ana Pérez", "", "", "true"},
                              {"", "", "5", "2024-03-15 00:00:00", "45000", "2023-03-15 00:00:00", ""},
                              {"", "", "", "", "", "", ""},
                              {"", "ZZZ999", "", "", "", "", "false"},
                          }));
}

TEST(XlsReader, DateFormatCodes) {
  const Table expected = {
      {"yyyy-mm-dd hh:mm", "2024-03-15 12:30:00", ""},
      {"d/m/yy", "2023-03-15 00:00:00", "ABC"},
      {"hh:mm:ss", "2023-03-15 06:00:00", ""},
      {"\"Día\" 0", "45000", ""},
      {"0.00", "45000.5", ""},
  };
  EXPECT_TRUE(tableEquals(readWorkbookRows(readFixture("libreoffice_date_formats.xls")), expected));
  EXPECT_TRUE(tableEquals(readWorkbookRows(readFixture("gnumeric_date_formats.xls")), expected));
}

// Same rule as long_sst_owner() in tools/make_xls_fixtures.py.
std::string longSharedStringOwner(int i) {
  std::string text;
  if (i % 97 == 0) {
    for (int k = 0; k < 100; ++k) text += i % 2 == 0 ? "Ñandú " : "Ωmega € ";
    return text + std::to_string(i);
  }
  return (i % 2 == 0 ? "Propietario número " : "Ωwner € ") + std::to_string(i);
}

// A shared-string table of 1200 strings over several CONTINUE records, some
// strings split across them, compressed and UTF-16 strings mixed.
TEST(XlsReader, LongSharedStringTableAcrossContinueRecords) {
  Table expected;
  for (int i = 0; i < 600; ++i) {
    char plate[16];
    std::snprintf(plate, sizeof plate, "PLACA%04d", i);
    expected.push_back({plate, std::to_string(i), longSharedStringOwner(i)});
  }
  for (const char* name : {"libreoffice_long_shared_strings.xls", "gnumeric_long_shared_strings.xls"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(tableEquals(readWorkbookRows(readFixture(name)), expected));
  }
}

// Hand-built: every cell record kind over a range starting at B3, styles by
// custom and built-in formats, formula results of each kind, a STRING split
// by CONTINUE, an orphan STRING and an embedded chart substream ignored.
TEST(XlsReader, CellRecordsOfEveryKind) {
  const CellRows rows = readWorkbookRows(readFixture("cell_records_from_b3.xls"));
  EXPECT_TRUE(tableEquals(
      rows,
      {
          // BOOLERR true, false, #N/A; RSTRING; UTF-16 LABEL
          {"true", "false", "", "Rico", "Ωmega", "", ""},
          // 45000.5 as dd/mm/yyyy, format 14, format 22, format 10 (percent), [Red]0, no style
          {"2023-03-15 12:00:00", "2023-03-15 12:00:00", "2023-03-15 12:00:00", "45000.5", "45000.5", "45000.5", ""},
          // formulas: text, boolean, error, empty text, date-formatted number; MULRK 7 and 12.34
          {"Texto€", "true", "", "", "2023-03-15 06:00:00", "7", "12.34"},
      }));
  EXPECT_TRUE(rows.isPlainNumber(1, 5));
  EXPECT_FALSE(rows.isPlainNumber(1, 0));
}

TEST(XlsReader, SharedStringsSwitchCharacterWidthAtContinue) {
  EXPECT_TRUE(tableEquals(readWorkbookRows(readFixture("sst_continue_switches_character_width.xls")),
                          {{"ABCDÑΩ€Z", "XYZ", "Ωabc"}}));
}

// No sheet is "Matriculas": the first of 'matriculas', 'Matrículas' and
// 'Matriculas ', all alike in title normal form, is read.
TEST(XlsReader, SheetChoiceIsExactElseAlikeElseFirst) {
  EXPECT_TRUE(
      tableEquals(readWorkbookRows(readFixture("xlwt_no_sheet_named_exactly_matriculas.xls")), {{"MINUSCULAS"}}));
  EXPECT_TRUE(tableEquals(readWorkbookRows(readFixture("xlwt_empty_first_sheet.xls")), {}));
}

TEST(XlsReader, CompoundFileDispatchedByContent) {
  EXPECT_TRUE(tableEquals(readWorkbookRows(readFixture("minimal_label.xls")), {{"OK1234"}}));
}

TEST(XlsReader, UnreadableFilesFailWithTheirKind) {
  using Kind = ReaderErrorKind;
  struct Case {
    const char* fixture;
    Kind kind;
    std::optional<XlsDamage> damage;
  };
  const Case cases[] = {
      // fixture                                 kind                damage
      {"biff5_book_stream.xls", Kind::TooOld, std::nullopt},
      {"biff5_workbook_stream.xls", Kind::TooOld, std::nullopt},
      {"encrypted_filepass.xls", Kind::Encrypted, std::nullopt},
      {"encrypted_package.xls", Kind::Encrypted, std::nullopt},
      {"no_workbook_stream.xls", Kind::NotAWorkbook, std::nullopt},
      {"fat_cycle.xls", Kind::DamagedXls, XlsDamage::CircularChain},
      {"sector_index_past_end.xls", Kind::DamagedXls, XlsDamage::SectorOutsideFile},
      {"truncated_compound_file.xls", Kind::DamagedXls, XlsDamage::SectorOutsideFile},
      {"truncated_sst.xls", Kind::DamagedXls, XlsDamage::RecordCutShort},
      {"labelsst_index_past_table.xls", Kind::DamagedXls, XlsDamage::MissingSharedString},
      {"labelsst_into_replaced_table.xls", Kind::DamagedXls, XlsDamage::MissingSharedString},
      {"boundsheet_offset_past_end.xls", Kind::DamagedXls, XlsDamage::SheetOutsideWorkbook},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    try {
      readWorkbookRows(readFixture(c.fixture));
      ADD_FAILURE() << "read without error";
    } catch (const ReaderError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(error.damage(), c.damage);
    }
  }
}

// Every prefix of real files either reads or fails with a message: sizes and
// offsets are checked against the bytes that are really there.
TEST(XlsReader, EveryTruncationFailsCleanly) {
  for (const char* name : {"xlwt_template.xls", "libreoffice_hidden_matriculas_formulas.xls"}) {
    const std::vector<std::uint8_t> bytes = readFixture(name);
    for (std::size_t size = 0; size < bytes.size(); size += 61) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(size));
      try {
        readWorkbookRows(std::span(bytes.data(), size));
      } catch (const ReaderError& error) {
        EXPECT_NE(std::string(error.what()), "");
      }
    }
  }
}

}  // namespace
}  // namespace lpr

// The .xls reader against workbooks written by xlwt, LibreOffice and
// gnumeric (tools/make_xls_fixtures.py), and against hand-built damaged
// files: whole sheets compared with expected tables, failures by message.
#include "import/xls_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "import/reader_error.hpp"
#include "import/workbook_reader.hpp"

namespace lpr {
namespace {

using Table = std::vector<std::vector<std::string>>;

std::vector<std::uint8_t> readFixture(const std::string& name) {
  std::ifstream file(std::string(LPR_FIXTURES_DIR) + "/xls/" + name, std::ios::binary);
  EXPECT_TRUE(file) << "missing fixture " << name;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::string cellName(std::size_t row, std::size_t column) {
  std::string name;
  for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name + std::to_string(row + 1);
}

// Compares every row and every cell, naming the first cells that differ by
// their position in the table read (A1 is the used range's first cell).
::testing::AssertionResult sheetEquals(const CellRows& rows, const Table& expected) {
  if (rows.rowCount() != expected.size()) {
    return ::testing::AssertionFailure() << rows.rowCount() << " rows, expected " << expected.size();
  }
  std::string differences;
  for (std::size_t r = 0; r < expected.size(); ++r) {
    if (rows.cellCount(r) != expected[r].size()) {
      differences += "\n  row " + std::to_string(r + 1) + ": " + std::to_string(rows.cellCount(r)) + " cells, expected " +
                     std::to_string(expected[r].size());
    }
    for (std::size_t c = 0; c < expected[r].size(); ++c) {
      if (rows.cell(r, c) != expected[r][c]) {
        differences += "\n  " + cellName(r, c) + ": '" + std::string(rows.cell(r, c)) + "', expected '" + expected[r][c] + "'";
      }
    }
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences;
}

TEST(XlsReader, XlwtTemplateReadsMatriculasWithDatesAndNumbers) {
  const CellRows rows = readXlsRows(readFixture("xlwt_template.xls"));
  EXPECT_TRUE(sheetEquals(rows, {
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
  const CellRows fromXlwt = readXlsRows(readFixture("xlwt_dates_1904.xls"));
  EXPECT_TRUE(sheetEquals(fromXlwt, {{"2024-01-05 07:08:09", "45000"}}));
  EXPECT_TRUE(fromXlwt.date1904());
  const CellRows fromLibreOffice = readXlsRows(readFixture("libreoffice_dates_1904.xls"));
  EXPECT_TRUE(sheetEquals(fromLibreOffice, {{"2024-01-05 07:08:09"}}));
  EXPECT_TRUE(fromLibreOffice.date1904());
}

// The hidden second sheet "Matriculas" is chosen over the visible first one.
// Formula results: number, string (STRING record), #N/A and #DIV/0! (empty),
// boolean, empty string, a date-formatted number; "Fecha" 0 is no date,
// [h]:mm is.
TEST(XlsReader, HiddenMatriculasWithFormulaResultsFromLibreOffice) {
  EXPECT_TRUE(sheetEquals(readXlsRows(readFixture("libreoffice_hidden_matriculas_formulas.xls")), {
      {"Placa", "Tarjeta", "", "", "", ""},
      {"AAA111", "2", "Ana Pérez", "", "", "true"},
      {"", "5", "2024-03-15 00:00:00", "45000", "2023-03-15 00:00:00", ""},
      {"", "", "", "", "", ""},
      {"ZZZ999", "", "", "", "", "false"},
  }));
}

// Gnumeric records the used range from A1, so columns A and rows 1-2 come out empty.
TEST(XlsReader, HiddenMatriculasWithFormulaResultsFromGnumeric) {
  EXPECT_TRUE(sheetEquals(readXlsRows(readFixture("gnumeric_hidden_matriculas_formulas.xls")), {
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
  EXPECT_TRUE(sheetEquals(readXlsRows(readFixture("libreoffice_date_formats.xls")), expected));
  EXPECT_TRUE(sheetEquals(readXlsRows(readFixture("gnumeric_date_formats.xls")), expected));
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
    EXPECT_TRUE(sheetEquals(readXlsRows(readFixture(name)), expected));
  }
}

// Hand-built: every cell record kind over a range starting at B3, styles by
// custom and built-in formats, formula results of each kind, a STRING split
// by CONTINUE, an orphan STRING and an embedded chart substream ignored.
TEST(XlsReader, CellRecordsOfEveryKind) {
  const CellRows rows = readXlsRows(readFixture("cell_records_from_b3.xls"));
  EXPECT_TRUE(sheetEquals(rows, {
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
  EXPECT_TRUE(sheetEquals(readXlsRows(readFixture("sst_continue_switches_character_width.xls")),
                          {{"ABCDÑΩ€Z", "XYZ", "Ωabc"}}));
}

// 'matriculas', 'Matrículas' and 'Matriculas ' are not "Matriculas".
TEST(XlsReader, SheetChoiceIsExactElseFirst) {
  EXPECT_TRUE(sheetEquals(readXlsRows(readFixture("xlwt_no_sheet_named_exactly_matriculas.xls")), {{"PRIMERA"}}));
  EXPECT_TRUE(sheetEquals(readXlsRows(readFixture("xlwt_empty_first_sheet.xls")), {}));
}

TEST(XlsReader, CompoundFileDispatchedByContent) {
  EXPECT_TRUE(sheetEquals(readWorkbookRows(readFixture("minimal_label.xls")), {{"OK1234"}}));
}

TEST(XlsReader, UnreadableFilesFailWithMessage) {
  const std::string damaged = "El archivo .xls está dañado: ";
  struct Case {
    const char* fixture;
    std::string message;
  };
  const Case cases[] = {
      // fixture                                 message
      {"biff5_book_stream.xls", "Este formato de .xls es demasiado antiguo; guárdalo como .xlsx."},
      {"biff5_workbook_stream.xls", "Este formato de .xls es demasiado antiguo; guárdalo como .xlsx."},
      {"encrypted_filepass.xls", kWorkbookEncrypted},
      {"encrypted_package.xls", kWorkbookEncrypted},
      {"no_workbook_stream.xls", kNotAWorkbook},
      {"fat_cycle.xls", damaged + "una cadena de sectores es circular."},
      {"sector_index_past_end.xls", damaged + "un sector apunta fuera del archivo."},
      {"truncated_compound_file.xls", damaged + "un sector apunta fuera del archivo."},
      {"truncated_sst.xls", damaged + "un registro termina antes de tiempo."},
      {"labelsst_index_past_table.xls", damaged + "una celda usa una cadena que no existe."},
      {"boundsheet_offset_past_end.xls", damaged + "una hoja apunta fuera del libro."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    try {
      readXlsRows(readFixture(c.fixture));
      ADD_FAILURE() << "read without error";
    } catch (const ReaderError& error) {
      EXPECT_EQ(error.what(), c.message);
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
        readXlsRows(std::span(bytes.data(), size));
      } catch (const ReaderError& error) {
        EXPECT_NE(std::string(error.what()), "");
      }
    }
  }
}

}  // namespace
}  // namespace lpr

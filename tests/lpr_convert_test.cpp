// End-to-end runs of the built lpr-convert on the CSV fixtures: exit
// statuses, messages, the bytes written, standard output, --json, and that
// a failed or refused run leaves no file behind.
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

const std::string kFixtures = std::string(LPR_FIXTURES_DIR) + "/csv/";
const std::string kHeader = "No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\r\n";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs lpr-convert in its own empty folder, the current folder of the run.
class LprConvert : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lpr-convert-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    fs::remove_all(folder_);
    fs::remove_all(scratch());
  }

  // With `asOrdinaryUser`, a root run drops to the user "nobody", to whom
  // file permissions apply.
  RunResult run(const std::vector<std::string>& arguments, bool asOrdinaryUser = false) {
    std::string command = "cd " + shellQuote(folder_.string()) + " && ";
    if (asOrdinaryUser && ::geteuid() == 0) command += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    command += shellQuote(LPR_CONVERT_PATH);
    for (const auto& argument : arguments) command += " " + shellQuote(argument);
    command += " >" + shellQuote((scratch() / "out").string()) + " 2>" + shellQuote((scratch() / "err").string());
    RunResult result;
    const int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(scratch() / "out");
    result.err = readFile(scratch() / "err");
    return result;
  }

  // The files the run left in its folder.
  std::vector<std::string> filesLeft() const { return lpr::testing::namesIn(folder_); }

  // Where the run's standard output and error go, beside its folder.
  fs::path scratch() {
    const fs::path path = folder_.string() + "-io";
    fs::create_directories(path);
    return path;
  }

  fs::path folder_;
};

TEST_F(LprConvert, WritesTheSystemCsvBesideTheCurrentFolderWithWarnings) {
  const RunResult result = run({kFixtures + "template_with_warnings.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "Cambios: 2 estados leídos\n"
            "fila 1: Matrícula duplicada (fila 3)\n"
            "fila 2: Se leerá 5678XYZ\n"
            "fila 3: Matrícula duplicada (fila 1)\n"
            "fila 3: El fin debe ser posterior al inicio\n"
            "3 matrículas (4 avisos) → template_with_warnings (sistema).csv\n");
  EXPECT_EQ(filesLeft(), std::vector<std::string>{"template_with_warnings (sistema).csv"});
  EXPECT_EQ(readFile(folder_ / "template_with_warnings (sistema).csv"),
            kHeader +
                "1,1234ABC,7,Ana García,2024-01-01 00:00:00,2024-12-31 23:59:59,Active\r\n"
                "2,5678xyz,8,\"Taller \"\"Norte\"\", nave 2\",-,-,Inactive\r\n"
                "3,1234abc,9,Bob,2025-06-01 00:00:00,2025-01-01 00:00:00,Active\r\n");
}

TEST_F(LprConvert, FixturesToStandardOutput) {
  const struct {
    const char* fixture;
    std::string rows;
    const char* summary;
  } cases[] = {
      {"bom_twice.csv", "1,1234ABC,1,Ana,-,-,Active\r\n", "1 matrícula → salida estándar\n"},
      // The third mark is U+FEFF in the first cell, which trimming removes.
      {"bom_three_times.csv", "1,1234ABC,1,Ana,-,-,Active\r\n", "1 matrícula → salida estándar\n"},
      {"cr_crlf_mix.csv",
       "1,AAA,1,Ana,-,-,Active\r\n2,BBB,2,Bob,-,-,Active\r\n3,CCC,3,Cid,-,-,Active\r\n4,DDD,4,Dan,-,-,Active\r\n",
       "fila 1: La matrícula no tiene cifras\nfila 2: La matrícula no tiene cifras\n"
       "fila 3: La matrícula no tiene cifras\nfila 4: La matrícula no tiene cifras\n"
       "4 matrículas (4 avisos) → salida estándar\n"},
      // The quote left open on the third line does not swallow the fourth.
      {"quotes_in_odd_places.csv",
       "1,\"ABC,D\",1,x y z,-,-,Active\r\n2,EFG,2,ok,-,-,Active\r\n3,HIJ,3,sin cerrar,-,-,Active\r\n"
       "4,KLM,4,Luis,-,-,Active\r\n",
       "fila 1: La matrícula no tiene cifras\nfila 2: La matrícula no tiene cifras\n"
       "fila 3: La matrícula no tiene cifras\nfila 4: La matrícula no tiene cifras\n"
       "4 matrículas (4 avisos) → salida estándar\n"},
      // Neither separator anywhere: one cell per line, as ever.
      {"single_column_no_separator.csv",
       "1,Matriculas,,,-,-,Active\r\n2,1234ABC,,,-,-,Active\r\n3,5678DEF,,,-,-,Active\r\n",
       "fila 1: La matrícula no tiene cifras\n3 matrículas (1 aviso) → salida estándar\n"},
      // A well-formed é beside a Windows-1252 ñ on one line: the line is
      // not UTF-8, so it is Windows-1252 whole.
      {"utf8_and_windows1252_on_one_line.csv", "1,1234ABC,7,JosÃ© Peña,-,-,Active\r\n",
       "Leído como CSV separado por comas, codificación Windows-1252.\n1 matrícula → salida estándar\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const RunResult result = run({"-o", "-", kFixtures + c.fixture});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kHeader + c.rows);
    EXPECT_EQ(result.err, c.summary);
  }
  EXPECT_TRUE(filesLeft().empty());
}

// Files as spreadsheet programs save them in a Spanish office: the encoding
// and the separator are recognised, said in one line before the summary,
// and the system CSV is UTF-8 with commas all the same.
TEST_F(LprConvert, SpreadsheetSavedCsvIsReadAsWhatItIs) {
  const std::string semicolonsIn1252 = "Leído como CSV separado por punto y coma, codificación Windows-1252.\n";
  // The day-first date is written in the stored form, and the short report says so.
  const std::string converted = "Cambios: 1 fecha convertida\n";
  const std::string excelRows =
      "1,1234ABC,7,José Peña,2024-05-01 00:00:00,-,Active\r\n2,5678DEF,8,\"Pérez, Juan\",-,-,Active\r\n"
      "3,9012GHI,9,Taller; nave 2,-,-,Active\r\n";
  // LibreOffice writes the date as the cell shows it, a two-digit year that
  // no rule reads: kept, and told.
  const std::string kept = "Fechas que no se han podido leer, sin cambiar: \"01/05/24\" (fila 2)\n";
  const std::string libreOfficeRows =
      "1,1234ABC,7,José Peña,01/05/24,-,Active\r\n2,5678DEF,8,\"Pérez, Juan\",-,-,Active\r\n"
      "3,9012GHI,9,Taller; nave 2,-,-,Active\r\n";
  const std::string headerless =
      "1,5678DEF,8,\"Pérez, Juan\",-,-,Active\r\n2,1234ABC,7,José Peña,2024-05-01 00:00:00,-,Active\r\n";
  const struct {
    const char* fixture;
    std::string err;
    std::string rows;
  } cases[] = {
      // fixture                                  note and summary      rows
      {"excel_semicolons_windows1252.csv", semicolonsIn1252 + converted + "3 matrículas → salida estándar\n",
       excelRows},
      {"excel_semicolons_utf8_with_bom.csv",
       "Leído como CSV separado por punto y coma, codificación UTF-8.\n" + converted +
           "3 matrículas → salida estándar\n",
       excelRows},
      // "sep=;" names the separator and is no row.
      {"excel_sep_line_names_semicolon.csv", semicolonsIn1252 + converted + "3 matrículas → salida estándar\n",
       excelRows},
      {"libreoffice_semicolons_windows1252.csv", semicolonsIn1252 + kept + "3 matrículas → salida estándar\n",
       libreOfficeRows},
      {"libreoffice_semicolons_utf16le.csv",
       "Leído como CSV separado por punto y coma, codificación UTF-16.\n" + kept + "3 matrículas → salida estándar\n",
       libreOfficeRows},
      // No header: the first line, with an owner's comma bare or quoted, decides.
      {"headerless_semicolons_owner_with_comma.csv", semicolonsIn1252 + converted + "2 matrículas → salida estándar\n",
       headerless},
      {"headerless_semicolons_owner_quoted.csv", semicolonsIn1252 + converted + "2 matrículas → salida estándar\n",
       headerless},
      {"semicolons_with_decimal_commas.csv", semicolonsIn1252 + "2 matrículas → salida estándar\n",
       "1,1234ABC,7,Ana,-,-,Active\r\n2,5678DEF,8,Bob,-,-,Active\r\n"},
      // The blank first line has neither separator: the next line decides.
      {"first_line_blank_semicolons.csv", semicolonsIn1252 + converted + "1 matrícula → salida estándar\n",
       "1,1234ABC,7,José Peña,2024-05-01 00:00:00,-,Active\r\n"},
      // Once read as one cell per line, with the header as a plate and the
      // line with a space skipped.
      {"semicolons.csv",
       "Leído como CSV separado por punto y coma, codificación UTF-8.\n2 matrículas → salida estándar\n",
       "1,1234ABC,1,Ana,-,-,Active\r\n2,5678DEF,2,Ana López,-,-,Active\r\n"},
      // Once "Jos\uFFFD Mu\uFFFDoz".
      {"windows1252_accent.csv",
       "Leído como CSV separado por comas, codificación Windows-1252.\n1 matrícula → salida estándar\n",
       "1,1234ABC,1,José Muñoz,-,-,Active\r\n"},
      // Once read as UTF-8 for the pair, every other accent a U+FFFD.
      {"excel_windows1252_with_a_utf8_pair.csv", semicolonsIn1252 + converted + "4 matrículas → salida estándar\n",
       excelRows + "4,3456JKL,10,Cafetería CAFÉ–BAR,-,-,Active\r\n"},
      // Once "\uFFFD\uFFFDigo Mu\uFFFDoz".
      {"utf8_with_a_row_in_windows1252.csv",
       "Leído como CSV separado por comas, codificación mixta: UTF-8 en unas líneas y Windows-1252 en otras.\n" +
           converted + "4 matrículas → salida estándar\n",
       excelRows + "4,3456JKL,10,Íñigo Muñoz,-,-,Active\r\n"},
      // Once read as commas: the header a plate, the rows lost.
      {"title_with_comma_over_semicolons.csv", semicolonsIn1252 + converted + "3 matrículas → salida estándar\n",
       excelRows},
      // Once "sep=" as a plate.
      {"sep_line_names_tab.csv",
       "Leído como CSV separado por tabuladores, codificación Windows-1252.\n" + converted +
           "3 matrículas → salida estándar\n",
       excelRows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const RunResult result = run({"-o", "-", kFixtures + c.fixture});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kHeader + c.rows);
    EXPECT_EQ(result.err, c.err);
  }

  // --json says it as well, beside the report and the rows.
  const RunResult json = run({"--json", kFixtures + "windows1252_accent.csv"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_THAT(json.out, testing::StartsWith("{\"reading\":\"Leído como CSV separado por comas, codificación "
                                            "Windows-1252.\",\"report\":{\"sheet\":null,"));
  EXPECT_THAT(
      json.out,
      testing::EndsWith("\"rows\":[\n"
                        "  {\"plate\":\"1234ABC\",\"card\":\"1\",\"owner\":\"José Muñoz\",\"start\":\"\",\"end\":\"\","
                        "\"status\":\"Active\",\"issues\":{}}\n"
                        "]}\n"));
  EXPECT_EQ(json.err, "Leído como CSV separado por comas, codificación Windows-1252.\n");
  EXPECT_TRUE(filesLeft().empty());
}

// Each warning is listed up to the hundredth; the rest are counted in one
// line, with dots between thousands.
TEST_F(LprConvert, WarningsPastTheHundredthAreCounted) {
  std::string csv;
  for (int i = 0; i < 1101; ++i) csv += "1000AAA," + std::to_string(i) + "\r\n";  // every row a duplicate
  std::ofstream(folder_ / "repetidas.csv") << csv;
  const RunResult result = run({"-o", "-", "repetidas.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  std::string expected;
  // Each duplicate names the first other row with the plate.
  for (int i = 1; i <= 100; ++i) {
    expected += "fila " + std::to_string(i) + ": Matrícula duplicada (fila " + (i == 1 ? "2" : "1") + ")\n";
  }
  expected += "… y 1.001 avisos más\n1101 matrículas (1101 avisos) → salida estándar\n";
  EXPECT_EQ(result.err, expected);
}

// A name holding ESC ] … BEL (set the terminal's title) and ESC [ 2 J
// (clear it) is shown written out.
TEST_F(LprConvert, ControlCharactersInMessagesAreWrittenOut) {
  const RunResult result = run({"x\x1B]0;t\x07\x1B[2J.csv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "No se pudo leer el archivo \"x\\x1B]0;t\\x07\\x1B[2J.csv\": No such file or directory (os error 2)\n");
}

// A system CSV with a line break inside an owner's name converts to itself.
TEST_F(LprConvert, ExportedFileWithALineBreakReadsBackUnchanged) {
  const RunResult result = run({"-o", "again.csv", kFixtures + "exported_with_line_break.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "fila 1: La matrícula no tiene cifras\nfila 2: La matrícula no tiene cifras\n"
            "2 matrículas (2 avisos) → again.csv\n");
  EXPECT_EQ(readFile(folder_ / "again.csv"), readFile(kFixtures + "exported_with_line_break.csv"));
}

TEST_F(LprConvert, RowsWithoutPlateStopTheExport) {
  const RunResult result = run({kFixtures + "missing_plate.csv"});
  EXPECT_EQ(result.status, 4);
  EXPECT_THAT(result.err, HasSubstr("fila 2: La matrícula es obligatoria\n"));
  EXPECT_THAT(result.err, HasSubstr("fila 3: La tarjeta debe ser un número entero\n"));
  EXPECT_THAT(result.err, testing::EndsWith("\nHay 1 matrícula vacía. Completa o borra esas filas.\n"));
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(filesLeft().empty());
}

TEST_F(LprConvert, NoPlatesFound) {
  const RunResult result = run({kFixtures + "no_plates.csv"});
  EXPECT_EQ(result.status, 3);
  // What was read and looked for follows the sentence.
  EXPECT_EQ(result.err,
            "No se han encontrado matrículas en el archivo. Se buscaron bajo la fila de títulos 1, en la columna 1 "
            "(\"Plate No.\").\n");
  EXPECT_TRUE(filesLeft().empty());
}

TEST_F(LprConvert, UnreadableInput) {
  RunResult result = run({"no-such-file.csv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "No se pudo leer el archivo \"no-such-file.csv\": No such file or directory (os error 2)\n");

  result = run({kFixtures});  // a folder
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("Is a directory (os error 21)"));

  // Any name not ending in ".csv" goes to the workbook reader, whose
  // message is shown as it stands.
  result = run({kFixtures + "not_a_workbook.xlsx"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "El archivo no es un libro de Excel válido.\n");
  EXPECT_TRUE(filesLeft().empty());
}

TEST_F(LprConvert, WrongUsage) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {},
           {"--bogus", kFixtures + "bom_twice.csv"},
           {kFixtures + "bom_twice.csv", kFixtures + "cr_crlf_mix.csv"},
           {"-o"},
           {"--json", "-o", "x.csv", kFixtures + "bom_twice.csv"},
       }) {
    const RunResult result = run(arguments);
    EXPECT_EQ(result.status, 2) << testing::PrintToString(arguments);
    EXPECT_THAT(result.err, HasSubstr("uso: lpr-convert [-o SALIDA] [--json] ENTRADA"));
    EXPECT_EQ(result.out, "");
  }
  const RunResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, testing::StartsWith("uso: lpr-convert [-o SALIDA] [--json] ENTRADA\n"));
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(filesLeft().empty());
}

TEST_F(LprConvert, JsonShowsRowsAndTheirMessages) {
  const RunResult result = run({"--json", kFixtures + "missing_plate.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, testing::StartsWith("{\"report\":{\"sheet\":null,"));
  EXPECT_THAT(result.out, HasSubstr(",\"layout\":\"system\",\"headerRow\":1,"));
  EXPECT_THAT(result.out, HasSubstr(",\"rowsRead\":4,\"rowsTaken\":3,\"rowsLeftOut\":0,\"leftOut\":[],"));
  EXPECT_THAT(
      result.out,
      testing::EndsWith(
          "},\"rows\":[\n"
          "  {\"plate\":\"AAA\",\"card\":\"7\",\"owner\":\"Ana\",\"start\":\"\",\"end\":\"\",\"status\":\"Active\","
          "\"issues\":{\"plate\":\"Matrícula duplicada (fila 3)\"}},\n"
          "  {\"plate\":\"\",\"card\":\"8\",\"owner\":\"Bob\",\"start\":\"\",\"end\":\"\",\"status\":\"Active\","
          "\"issues\":{\"plate\":\"La matrícula es obligatoria\"}},\n"
          "  {\"plate\":\"AAA\",\"card\":\"x\",\"owner\":\"Cid\",\"start\":\"\",\"end\":\"\",\"status\":\"Active\","
          "\"issues\":{\"plate\":\"Matrícula duplicada (fila 1)\",\"card\":\"La tarjeta debe ser un número entero\"}}\n"
          "]}\n"));
  EXPECT_TRUE(filesLeft().empty());

  const RunResult escaped = run({"--json", kFixtures + "exported_with_line_break.csv"});
  EXPECT_EQ(escaped.status, 0);
  EXPECT_THAT(escaped.out, HasSubstr("\"owner\":\"Juan\\nPérez\""));
  EXPECT_THAT(escaped.out, HasSubstr("\"owner\":\"Garaje \\\"Sur\\\", plaza 4\""));

  const RunResult none = run({"--json", kFixtures + "no_plates.csv"});
  EXPECT_EQ(none.status, 3);
  EXPECT_THAT(none.out,
              HasSubstr("\"layout\":\"header\",\"headerRow\":1,\"headerCells\":[\"Plate No.\",\"Tarjeta\"],"));
  EXPECT_THAT(none.out, testing::EndsWith(",\"rows\":[]}\n"));
}

const std::string kComparison = std::string(LPR_FIXTURES_DIR) + "/comparison/";

// tools/make_comparison_fixtures.py: lista.csv against the system CSV that
// lpr-convert wrote, and against the same file saved again by LibreOffice.
TEST_F(LprConvert, CompareWritesTheSameCsvAndTellsTheChanges) {
  const RunResult alone = run({"-o", "alone.csv", kComparison + "lista.csv"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  for (const std::string system : {"sistema.csv", "sistema_libreoffice.csv"}) {
    SCOPED_TRACE(system);
    const RunResult result = run({"--compare", kComparison + system, "-o", "compared.csv", kComparison + "lista.csv"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(folder_ / "compared.csv"), readFile(folder_ / "alone.csv"));
    EXPECT_EQ(result.err,
              "Cambios: 1 fecha convertida, 3 estados leídos\n"
              "fila 1: Se leerá 1234ABC\n"
              "Comparada con " +
                  system +
                  ": 1 alta, 1 baja, 1 cambio, 1 sin cambios\n"
                  "Altas (1):\n"
                  "  fila 3: 3456JKL\n"
                  "Bajas (1):\n"
                  "  9012GHI · Tarjeta 9 · Propietario Taller; nave 2 · Inicio 2024-01-01 08:30:00 · "
                  "Fin 2026-06-30 20:00:00 · Estado Inactiva\n"
                  "Cambios (1):\n"
                  "  fila 2: 5678DEF · Estado: Activa → Inactiva\n"
                  "3 matrículas (1 aviso) → compared.csv\n");
  }
}

TEST_F(LprConvert, CompareListsTwentyRowsAGroupAndConflicts) {
  std::string list = "Matrícula,Tarjeta\n";
  for (int i = 0; i < 25; ++i) list += "AA" + std::to_string(1000 + i) + "," + std::to_string(i + 1) + "\n";
  list += "BB-1,30\nbb1,31\n";
  lpr::testing::writeFileText(scratch() / "lista.csv", list);
  lpr::testing::writeFileText(scratch() / "sistema.csv", kHeader + "1,BB1,30,,-,-,Active\r\n");
  const RunResult result =
      run({"--compare", (scratch() / "sistema.csv").string(), "-o", "-", (scratch() / "lista.csv").string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr("Comparada con sistema.csv: 25 altas, 0 bajas, 0 cambios, 0 sin cambios, "
                                    "1 matrícula en varias filas\nAltas (25):\n  fila 1: AA1000\n"));
  EXPECT_THAT(result.err, HasSubstr("  fila 20: AA1019\n  … y 5 altas más\n"
                                    "Matrículas en varias filas, sin comparar (1):\n"
                                    "  BB1: filas 26 y 27 de la lista; 1 en sistema.csv\n"));
  EXPECT_THAT(result.err, testing::Not(HasSubstr("AA1020")));
}

TEST_F(LprConvert, CompareInJson) {
  const RunResult result = run({"--json", "--compare", kComparison + "sistema.csv", kComparison + "lista.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(
      result.out,
      HasSubstr("},\"comparison\":{\"system\":\"sistema.csv\",\"counts\":{\"added\":1,\"removed\":1,"
                "\"changed\":1,\"unchanged\":1,\"conflicts\":0},\"added\":[{\"row\":3,\"plate\":\"3456JKL\"}],"
                "\"removed\":[{\"systemRow\":3,\"plate\":\"9012GHI\",\"card\":\"9\",\"owner\":\"Taller; nave 2\","
                "\"start\":\"2024-01-01 08:30:00\",\"end\":\"2026-06-30 20:00:00\",\"status\":\"Inactive\"}],"
                "\"changed\":[{\"row\":2,\"systemRow\":2,\"plate\":\"5678DEF\",\"changes\":[{\"field\":"
                "\"status\",\"before\":\"Active\",\"after\":\"Inactive\"}]}],\"conflicts\":[]},\"rows\":["));
  EXPECT_TRUE(filesLeft().empty());
}

TEST_F(LprConvert, MaxRemovalsStopsBeforeWritingAnything) {
  // Every plate of the system removed by a list that holds none of them.
  const std::string other = (scratch() / "otra.csv").string();
  lpr::testing::writeFileText(other, "Matrícula,Tarjeta\nZZ1,1\n");
  const RunResult refused =
      run({"--compare", kComparison + "sistema.csv", "--max-removals", "2", "-o", "salida.csv", other});
  EXPECT_EQ(refused.status, 6);
  EXPECT_THAT(refused.err, HasSubstr("Comparada con sistema.csv: 1 alta, 3 bajas, 0 cambios, 0 sin cambios\n"));
  EXPECT_THAT(
      refused.err,
      testing::EndsWith("Se quitarían 3 matrículas que hoy están en el sistema (más de 2): no se escribe nada.\n"));
  EXPECT_TRUE(filesLeft().empty());

  const RunResult json = run({"--json", "--compare", kComparison + "sistema.csv", "--max-removals", "0", other});
  EXPECT_EQ(json.status, 6);
  EXPECT_EQ(json.out, "");

  const RunResult allowed =
      run({"--compare", kComparison + "sistema.csv", "--max-removals", "3", "-o", "salida.csv", other});
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  EXPECT_EQ(filesLeft(), std::vector<std::string>{"salida.csv"});
}

TEST_F(LprConvert, CompareUsageAndUnreadableSystemFile) {
  const std::string list = kComparison + "lista.csv";
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {list, "--compare"},
           {"--max-removals", "3", list},
           {"--compare", kComparison + "sistema.csv", "--max-removals", "-1", list},
           {"--compare", kComparison + "sistema.csv", "--max-removals", "tres", list},
           {"--compare", "", list},
       }) {
    const RunResult result = run(arguments);
    EXPECT_EQ(result.status, 2) << testing::PrintToString(arguments);
    EXPECT_EQ(result.out, "");
  }
  const RunResult missing = run({"--compare", "no-existe.csv", "-o", "salida.csv", list});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("No se pudo leer el archivo del sistema \"no-existe.csv\": "));
  const RunResult broken = run({"--compare", kFixtures + "not_a_workbook.xlsx", "-o", "salida.csv", list});
  EXPECT_EQ(broken.status, 1);
  EXPECT_THAT(broken.err, HasSubstr(kFixtures + "not_a_workbook.xlsx: El archivo no es un libro de Excel válido.\n"));
  EXPECT_TRUE(filesLeft().empty());
}

TEST_F(LprConvert, ReplacesAnExistingFileWholeAndKeepsItsPermissions) {
  const fs::path target = folder_ / "salida.csv";
  std::ofstream(target) << "old contents";
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

  const RunResult result = run({"-o", "salida.csv", kFixtures + "bom_twice.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(target), kHeader + "1,1234ABC,1,Ana,-,-,Active\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(filesLeft(), std::vector<std::string>{"salida.csv"});  // no temporary file left
}

TEST_F(LprConvert, UnwritableTargetLeavesNothingBehind) {
  const RunResult result = run({"-o", "missing-folder/salida.csv", kFixtures + "bom_twice.csv"});
  EXPECT_EQ(result.status, 5);
  EXPECT_THAT(result.err, HasSubstr("No se pudo guardar el archivo \"missing-folder/salida.csv\": "));
  EXPECT_TRUE(filesLeft().empty());

  // A folder in the target's place: the rename fails and the temporary file
  // is removed again.
  fs::create_directory(folder_ / "taken.csv");
  const RunResult taken = run({"-o", "taken.csv", kFixtures + "bom_twice.csv"});
  EXPECT_EQ(taken.status, 5);
  EXPECT_EQ(filesLeft(), std::vector<std::string>{"taken.csv"});
}

// Targets that are not plain files: a device or pipe is written in place,
// never replaced by a rename; a symbolic link keeps naming its file.
TEST_F(LprConvert, DevicesAreWrittenInPlaceAndLinksAreFollowed) {
  const RunResult toNull = run({"-o", "/dev/null", kFixtures + "bom_twice.csv"});
  EXPECT_EQ(toNull.status, 0) << toNull.err;
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));

  // Standard output named as a file, when it is a pipe: written into the pipe.
  const std::string piped = "cd " + shellQuote(folder_.string()) + " && " + shellQuote(LPR_CONVERT_PATH) +
                            " -o /dev/stdout " + shellQuote(kFixtures + "bom_twice.csv") + " 2>/dev/null | cat > " +
                            shellQuote((scratch() / "piped").string());
  ASSERT_EQ(std::system(piped.c_str()), 0);
  EXPECT_EQ(readFile(scratch() / "piped"), kHeader + "1,1234ABC,1,Ana,-,-,Active\r\n");

  const fs::path real = folder_ / "real.csv";
  std::ofstream(real) << "old contents";
  fs::create_symlink("real.csv", folder_ / "link.csv");
  const RunResult viaLink = run({"-o", "link.csv", kFixtures + "bom_twice.csv"});
  EXPECT_EQ(viaLink.status, 0) << viaLink.err;
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.csv"));
  EXPECT_EQ(readFile(real), kHeader + "1,1234ABC,1,Ana,-,-,Active\r\n");
}

// The name alone picks the reader: any case of ".csv" is CSV text, every
// other name a workbook, whose plain numbers in the date columns that look
// like day serials come out as date-times while the card 25000 stays.
TEST_F(LprConvert, TheFileNameChoosesTheReader) {
  fs::copy_file(kFixtures + "bom_twice.csv", folder_ / "LISTA.CSV");
  fs::copy_file(std::string(LPR_FIXTURES_DIR) + "/xls/xlwt_template.xls", folder_ / "plantilla");

  const RunResult csv = run({"-o", "-", "LISTA.CSV"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, kHeader + "1,1234ABC,1,Ana,-,-,Active\r\n");

  const RunResult workbook = run({"plantilla"});
  EXPECT_EQ(workbook.status, 0) << workbook.err;
  EXPECT_THAT(workbook.err, testing::EndsWith(" → plantilla.csv\n"));
  EXPECT_THAT(readFile(folder_ / "plantilla.csv"),
              // The end is a whole day shown without its time: the whole of that day.
              HasSubstr("\r\n2,5678DEF,25000,Bob,2023-03-15 12:00:00,2023-03-15 23:59:59,Inactive\r\n"));
}

// Without -o a CSV template's output goes beside it, never over it.
TEST_F(LprConvert, WritesACsvTemplatesOutputBesideIt) {
  fs::copy_file(kFixtures + "cr_crlf_mix.csv", folder_ / "lista.csv");
  const RunResult result = run({"lista.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, testing::EndsWith(" → lista (sistema).csv\n"));
  EXPECT_EQ(readFile(folder_ / "lista.csv"), readFile(kFixtures + "cr_crlf_mix.csv"));
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"lista (sistema).csv", "lista.csv"}));
}

// -o naming the input under any of its names (itself, a symbolic link, a
// hard link) is refused as the default name is: the template stays.
TEST_F(LprConvert, RefusesAnOutputThatIsTheInputUnderAnyName) {
  fs::copy_file(kFixtures + "cr_crlf_mix.csv", folder_ / "lista.csv");
  fs::create_hard_link(folder_ / "lista.csv", folder_ / "otra.csv");
  fs::create_symlink("lista.csv", folder_ / "enlace.csv");
  for (const char* output : {"lista.csv", "./lista.csv", "otra.csv", "enlace.csv"}) {
    const RunResult result = run({"-o", output, "lista.csv"});
    EXPECT_EQ(result.status, 2) << output;
    EXPECT_THAT(result.err, HasSubstr("es el propio archivo de entrada")) << output;
    EXPECT_EQ(readFile(folder_ / "lista.csv"), readFile(kFixtures + "cr_crlf_mix.csv")) << output;
  }
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"enlace.csv", "lista.csv", "otra.csv"}));
}

// A file the user may not write is refused before anything changes, though
// its folder would take a new file to rename over it.
TEST_F(LprConvert, RefusesAReadOnlyTargetInAWritableFolder) {
  fs::permissions(folder_, fs::perms::all);
  const fs::path target = folder_ / "salida.csv";
  std::ofstream(target) << "old contents";
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  // The input beside it, readable by that user wherever the checkout lies.
  fs::copy_file(kFixtures + "bom_twice.csv", folder_ / "entrada.csv");
  fs::permissions(folder_ / "entrada.csv", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const RunResult result = run({"-o", "salida.csv", "entrada.csv"}, true);
  EXPECT_EQ(result.status, 5) << result.err;
  EXPECT_THAT(result.err, HasSubstr("No se pudo guardar el archivo \"salida.csv\": Permission denied (os error 13)"));
  EXPECT_EQ(readFile(target), "old contents");
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"entrada.csv", "salida.csv"}));
}

// A file with a second name keeps it: both names show the new CSV.
TEST_F(LprConvert, OutputWithSeveralNamesStaysOneFile) {
  std::ofstream(folder_ / "salida.csv") << "old contents";
  fs::create_hard_link(folder_ / "salida.csv", folder_ / "copia.csv");
  const RunResult result = run({"-o", "salida.csv", kFixtures + "bom_twice.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(folder_ / "copia.csv"), kHeader + "1,1234ABC,1,Ana,-,-,Active\r\n");
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"copia.csv", "salida.csv"}));
}

}  // namespace

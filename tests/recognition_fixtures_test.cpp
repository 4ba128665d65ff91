// Templates laid out as offices lay them out, written by openpyxl
// (tools/make_recognition_fixtures.py), read whole: columns by their titles,
// status words, the sheet that holds the plates, and the report.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "import/read_plate_file.hpp"

namespace lpr {
namespace {

std::vector<std::uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::string(LPR_FIXTURES_DIR) + "/recognition/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void expectVivienda(const std::string& name) {
  const std::vector<std::uint8_t> bytes = fixture(name);
  ImportReport report;
  const std::vector<PlateRow> rows = readPlateFile(name, bytes, &report);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].plate, "1234 ABC");
  EXPECT_EQ(rows[0].owner, "Ana");
  EXPECT_EQ(rows[0].start, "2024-01-01 00:00:00");
  EXPECT_TRUE(rows[0].end.starts_with("2025-12-31 ")) << rows[0].end;
  EXPECT_EQ(rows[0].status, kStatusActive);
  EXPECT_EQ(rows[1].status, kStatusInactive);  // "Baja"
  EXPECT_EQ(report.sheet, "Matriculas");
  EXPECT_EQ(report.columnOf(PlateField::Start).column, 4u);
  ASSERT_EQ(report.leftOut.size(), 1u);
  EXPECT_EQ(report.leftOut[0].sourceRow, 4u);
  EXPECT_EQ(report.leftOut[0].cells, (std::vector<std::string>{"TOTAL", "2"}));
}

// The same template as openpyxl wrote it and as LibreOffice saved it again.
TEST(RecognitionFixtures, AColumnBetweenOwnerAndStart) {
  for (const char* name : {"vivienda_column.xlsx", "vivienda_column.ods", "vivienda_column.xls"}) {
    SCOPED_TRACE(name);
    expectVivienda(name);
  }
}

// Also as LibreOffice saved it: the .ods's sheets are tried in one pass.
TEST(RecognitionFixtures, PlatesOnTheSheetBehindTheInstructions) {
  for (const char* name : {"plates_behind_instructions.xlsx", "plates_behind_instructions.ods"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = fixture(name);
    ImportReport report;
    const std::vector<PlateRow> rows = readPlateFile(name, bytes, &report);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].plate, "M-1234-AB");
    EXPECT_EQ(rows[0].owner, "Ana García");
    EXPECT_EQ(rows[0].status, kStatusInactive);  // "No"
    EXPECT_EQ(report.sheet, "Vehículos");
    EXPECT_EQ(report.chosenSheetWithoutRecords, "Instrucciones");
    EXPECT_EQ(report.otherSheets, (std::vector<std::string>{"Instrucciones"}));
  }
}

TEST(RecognitionFixtures, MatriculasWithAnAccentIsChosen) {
  const std::vector<std::uint8_t> bytes = fixture("matriculas_with_accent.xlsx");
  ImportReport report;
  const std::vector<PlateRow> rows = readPlateFile("plates.xlsx", bytes, &report);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].plate, "9012GHI");
  EXPECT_EQ(report.sheet, "Matrículas");
  EXPECT_FALSE(report.chosenSheetWithoutRecords);
}

// What the user picks instead: a sheet (no other is tried) and the columns.
TEST(RecognitionFixtures, ChosenSheetAndColumns) {
  const std::vector<std::uint8_t> bytes = fixture("plates_behind_instructions.xlsx");
  ImportChoices choices;
  choices.sheet = 0;
  ImportReport report;
  EXPECT_TRUE(readPlateFile("plates.xlsx", bytes, &report, choices).empty());
  EXPECT_EQ(report.sheet, "Instrucciones");

  choices.sheet = 1;
  ColumnChoice columns;
  columns.columns.field.fill(kNoColumn);
  columns.columns.field[static_cast<std::size_t>(PlateField::Plate)] = 1;
  columns.columns.field[static_cast<std::size_t>(PlateField::Owner)] = 3;  // the surnames
  columns.headerRow = 1;
  choices.columns = columns;
  const std::vector<PlateRow> rows = readPlateFile("plates.xlsx", bytes, &report, choices);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].owner, "García");
  EXPECT_EQ(rows[0].status, kStatusActive);  // no status column chosen
  EXPECT_EQ(report.columnOf(PlateField::Owner).source, ColumnSource::Chosen);
  EXPECT_EQ(report.columnOf(PlateField::Status).source, ColumnSource::None);
}

TEST(RecognitionFixtures, NoRecordsSaysWhatWasLookedFor) {
  ImportReport report;
  report.fromWorkbook = true;
  report.sheet = "Hoja1";
  report.otherSheets = {"Hoja2", "Hoja3"};
  EXPECT_EQ(noPlatesFoundText(report),
            "No se han encontrado matrículas en el archivo. Hoja leída: \"Hoja1\" (tampoco hay en las otras 2 hojas). "
            "Sin fila de títulos, se buscaron en las columnas Matrícula, Tarjeta, Propietario, Inicio, Fin, Estado, "
            "por este orden.");
}

}  // namespace
}  // namespace lpr

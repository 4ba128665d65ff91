// Row recognition: the row tests, the status and date cell rules, the layout
// chosen once for the whole table, and workbook numbers in date fields.
#include "import/row_recognition.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace lpr {
namespace {

// A cell as a reader gives it: text, or a workbook's plain number text.
struct Cell {
  Cell(const char* value) : text(value) {}  // implicit, for tables of rows
  Cell(std::string value) : text(std::move(value)) {}
  static Cell number(std::string value) {
    Cell cell(std::move(value));
    cell.plainNumber = true;
    return cell;
  }
  std::string text;
  bool plainNumber = false;
};

CellRows table(std::initializer_list<std::vector<Cell>> rows, bool date1904 = false) {
  CellRows result;
  result.setDate1904(date1904);
  for (const auto& row : rows) {
    result.addRow();
    for (const Cell& cell : row) {
      if (cell.plainNumber) {
        result.addNumberCell(cell.text);
      } else {
        result.addCell(cell.text);
      }
    }
  }
  return result;
}

CellRows oneRow(const std::vector<Cell>& row) { return table({row}); }

// plate|card|owner|start|end|status of each record.
std::vector<std::string> summary(const std::vector<PlateRow>& records) {
  std::vector<std::string> lines;
  for (const PlateRow& r : records) {
    lines.push_back(r.plate + "|" + r.card + "|" + r.owner + "|" + r.start + "|" + r.end + "|" + r.status);
  }
  return lines;
}

const std::string kNbsp = "\xC2\xA0";
const std::string kArabicIndicOne = "\xD9\xA1";

TEST(UsedCellCount, CountsUpToTheLastNonBlankCell) {
  EXPECT_EQ(usedCellCount(oneRow({}), 0), 0u);
  EXPECT_EQ(usedCellCount(oneRow({"", " ", kNbsp}), 0), 0u);
  EXPECT_EQ(usedCellCount(oneRow({"a", "", "b", " ", ""}), 0), 3u);
  EXPECT_EQ(usedCellCount(oneRow({"", "", "", "", "", "", "x"}), 0), 7u);
}

TEST(IsSystemRow, NumberedRowReachingTheStatusColumn) {
  const struct {
    std::vector<Cell> row;
    bool system;
  } cases[] = {
      // row                                           system
      {{"1", "AAA", "5", "Ana", "-", "-", "Active"}, true},
      {{" 12 ", "", "", "", "", "", "x"}, true},
      {{"007", "", "", "", "", "", "x"}, true},
      {{"5", "", "", "", "2024-01-01 00:00:00", "-", "Active"}, true},
      {{"1", "AAA", "5", "Ana", "-", "-", ""}, false},              // six used cells
      {{"1", "AAA", "5", "Ana", "-", "-", " ", "", "note"}, true},  // a cell past the status counts
      {{"-1", "A", "", "", "", "", "Active"}, false},
      {{"1.0", "A", "", "", "", "", "Active"}, false},
      {{"+1", "A", "", "", "", "", "Active"}, false},
      {{kArabicIndicOne, "A", "", "", "", "", "Active"}, false},
      {{"No.", "Plate No.", "", "", "", "", "Status", ""}, false},
      {{"", "A", "", "", "", "", "Active"}, false},
      {{"1", std::string(kPlateTextBudget, 'A'), "", "", "", "", "Active"}, true},
      {{"1", std::string(kPlateTextBudget + 1, 'A'), "", "", "", "", "Active"}, false},  // no plate is that long
  };
  for (const auto& c : cases) EXPECT_EQ(isSystemRow(oneRow(c.row), 0), c.system) << c.row[0].text;
}

TEST(IsTemplateRow, PlateWithoutWhiteSpaceAndCardEmptyOrDigits) {
  const struct {
    std::vector<Cell> row;
    bool template_;
  } cases[] = {
      // row                                   template
      {{"1234ABC", "1", "Ana"}, true},
      {{"LISTADO"}, true},  // a one-word title is a plate
      {{" 1234ABC ", " 7 "}, true},
      {{"1234ABC", "007"}, true},
      {{"1234ABC", kNbsp}, true},  // blank card
      {{"1234 ABC", "1"}, false},
      {{"1234\tABC"}, false},
      {{"1234" + kNbsp + "ABC"}, false},
      {{"Plate No.", "Tarjeta"}, false},
      {{"Matrícula", "Tarjeta", "Propietario"}, false},
      {{"1234ABC", "12A"}, false},
      {{"1234ABC", "-3"}, false},
      {{"1234ABC", kArabicIndicOne}, false},
      {{"", "1"}, false},
      {{" ", "1"}, false},
      {{" " + std::string(kPlateTextBudget, 'A') + " ", "1"}, true},
      {{std::string(kPlateTextBudget + 1, 'A')}, false},  // a text, not a plate
  };
  for (const auto& c : cases) EXPECT_EQ(isTemplateRow(oneRow(c.row), 0), c.template_) << c.row[0].text;
}

TEST(NormalizeStatus, InactiveWordsInTitleNormalForm) {
  for (const char* text :
       {"INACTIVE",    " inactiva ",    "Inactivo",      "0",         "\tInAcTiVe\xC2\xA0", "No",
        "FALSE",       "Falso",         "Baja",          "de  baja",  "De baja.",           "Desactivada",
        "desactivado", "Deshabilitada", "deshabilitado", "Bloqueada", "bloqueado",          "Disabled",
        "blocked",     "OFF",           "inactive."}) {
    EXPECT_EQ(normalizeStatus(text), kStatusInactive) << text;
  }
  // Everything else is active; a dotted capital I lower-cases to "i" +
  // U+0307, which the normal form drops.
  for (const char* text : {"Activa", "", "1", "Sí", "yes", "0.0", "00", "in active", "\xEF\xBC\x90", "Pendiente"}) {
    EXPECT_EQ(normalizeStatus(text), kStatusActive) << text;
  }
  EXPECT_EQ(normalizeStatus("\xC4\xB0NACTIVE"), kStatusInactive);
}

TEST(ReadStatusWord, UnknownWordsAreActiveAndTold) {
  const struct {
    const char* text;
    std::string_view status;
    bool known;
  } cases[] = {
      {"", kStatusActive, true},           {"  ", kStatusActive, true},         {"Active", kStatusActive, true},
      {"Inactive", kStatusInactive, true}, {"Sí", kStatusActive, true},         {"De alta", kStatusActive, true},
      {"Habilitado", kStatusActive, true}, {"ON", kStatusActive, true},         {"verdadero", kStatusActive, true},
      {"Baja", kStatusInactive, true},     {"Pendiente", kStatusActive, false}, {"0.0", kStatusActive, false},
      {"-", kStatusActive, false},         {"?", kStatusActive, false},
  };
  for (const auto& c : cases) {
    const StatusReading reading = readStatusWord(c.text);
    EXPECT_EQ(reading.status, c.status) << c.text;
    EXPECT_EQ(reading.known, c.known) << c.text;
  }
}

TEST(CleanDateText, EmptyAndDashBecomeEmpty) {
  const struct {
    const char* text;
    const char* cleaned;
  } cases[] = {
      {"", ""},
      {" ", ""},
      {"-", ""},
      {" - ", ""},
      {"--", "--"},
      {"\xE2\x80\x94", "\xE2\x80\x94"},  // an em dash is a text
      {" 15/03/2024 ", "15/03/2024"},
      {"2024-01-01 00:00:00", "2024-01-01 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanDateText(c.text), c.cleaned) << c.text;
}

TEST(RecognizePlateRows, TemplateLayoutWithoutHeader) {
  // No header row: the old row test decides, and what it leaves out is told.
  const CellRows rows = table({
      {"LISTADO LPR"},
      {},
      {" 1234abc ", " 7 ", " Ana ", " 2024-01-01 00:00:00 ", " - ", " inactiva "},
      {"1234ABC", "007", "", "15/03/2024", "--", "Baja"},
      {"5678DEF"},
      {"1234 ABC", "1", "Espacio"},
      {"9999ZZZ", "12A", "Tarjeta mala"},
      {"", "", "solo propietario"},
      {"LISTADO"},
  });
  ImportReport report;
  EXPECT_EQ(summary(recognizePlateRows(rows, &report)), (std::vector<std::string>{
                                                            "1234abc|7|Ana|2024-01-01 00:00:00||Inactive",
                                                            "1234ABC|007||2024-03-15 00:00:00|--|Inactive",
                                                            "5678DEF|||||Active",
                                                            "LISTADO|||||Active",
                                                        }));
  EXPECT_EQ(report.layout, ColumnLayout::Template);
  EXPECT_EQ(report.rowsRead, 8u);
  EXPECT_EQ(report.rowsTaken, 4u);
  ASSERT_EQ(report.leftOut.size(), 4u);
  EXPECT_EQ(report.leftOut[0].sourceRow, 1u);
  EXPECT_EQ(report.leftOut[0].reason, kNotAPlateReason);
  EXPECT_EQ(report.leftOut[3].sourceRow, 8u);
  EXPECT_EQ(report.leftOut[3].reason, kNoPlateReason);
  EXPECT_EQ(report.leftOut[3].cells, (std::vector<std::string>{"", "", "solo propietario"}));
  EXPECT_EQ(report.datesConverted, 1u);
  EXPECT_EQ(report.statusWordsRead, 2u);  // "inactiva", "Baja"
  ASSERT_EQ(report.datesKept.size(), 1u);
  EXPECT_EQ(report.datesKept[0].text, "--");
}

TEST(RecognizePlateRows, SystemLayoutWhenAnyRowQualifies) {
  // The one numbered row switches the whole table: the template row above
  // it is skipped.
  EXPECT_EQ(summary(recognizePlateRows(table({
                {"1234ABC", "1", "Ana", "", "", "Active"},
                {"99", "PLATE", "7", "Bob", "", "", "Active"},
            }))),
            (std::vector<std::string>{"PLATE|7|Bob|||Active"}));

  // A system CSV read back: header skipped, "-" dates empty, a row holding
  // only dates and a status dropped, an inner space kept.
  EXPECT_EQ(summary(recognizePlateRows(table({
                {"No.", "Plate No.", "Parking Card Number", "Owner Name", "Start time", "End time", "Status", ""},
                {"1", "1234 ABC", "7", "Ana", "2024-01-01 00:00:00", "-", "Active"},
                {"2", "5678xyz", "", "Taller", "-", "2025-12-31 23:59:59", "Inactive"},
                {"5", "", "", "", "2024-01-01 00:00:00", "-", "Active"},
                {"3", "AAA", "x", "", "-", "-", "Active"},
                {"3", "AAA", "x", "", "-", "-", "Active"},
            }))),
            (std::vector<std::string>{
                "1234 ABC|7|Ana|2024-01-01 00:00:00||Active",
                "5678xyz||Taller||2025-12-31 23:59:59|Inactive",
                "AAA|x||||Active",
                "AAA|x||||Active",
            }));

  // A digit-only plate with a notes column reads the template through the
  // system map (the status lands in the end field, the note in the status);
  // rows without seven used cells drop out.
  EXPECT_EQ(summary(recognizePlateRows(table({
                {"1234", "7", "Ana", "", "", "Active", "nota"},
                {"5678ABC", "8", "Bob", "", "", "Active", ""},
            }))),
            (std::vector<std::string>{"7|Ana|||Active|Active"}));
}

TEST(RecognizePlateRows, NothingToRecognize) {
  EXPECT_TRUE(recognizePlateRows(CellRows()).empty());
  EXPECT_TRUE(recognizePlateRows(table({{""}, {" ", kNbsp}, {}})).empty());
  // Six used cells and a non-numeric card: neither layout takes it.
  EXPECT_TRUE(recognizePlateRows(table({{"1", "AAA", "5", "Ana", "-", "-", ""}})).empty());
}

TEST(RecognizePlateRows, EveryRecordHasItsOwnId) {
  const auto records = recognizePlateRows(table({{"AAA"}, {"AAA"}}));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0].id, records[1].id);
}

// Workbook numbers without a date format: in a start or end field, a value
// strictly between 20000 and 80000 is a day serial; everywhere else, and
// outside that range, the number text stays.
TEST(RecognizePlateRows, PlainNumbersInDateFields) {
  const auto n = Cell::number;
  EXPECT_EQ(summary(recognizePlateRows(table({
                {"AAA", n("25000"), n("45000"), n("45000.5"), n("45000"), n("0")},
                {"BBB", "", "", n("20000"), n("80000"), n("1")},
                {"CCC", "", "", n("20000.0001"), n("79999.9999999999"), ""},
                {"DDD", "", "", "45000", " 45000 ", ""},  // text cells are never dates
                {"EEE", "", "", n("-25000"), n("12"), ""},
            }))),
            (std::vector<std::string>{
                "AAA|25000|45000|2023-03-15 12:00:00|2023-03-15 23:59:59|Inactive",  // a whole serial ends the day
                "BBB|||20000|80000|Active",
                "CCC|||1954-10-03 00:00:08|2119-01-11 00:00:00|Active",  // not whole: the time kept
                "DDD|||45000|45000|Active",
                "EEE|||-25000|12|Active",
            }));

  // System rows numbered 20001 and up still qualify; their dates follow the
  // workbook's date system.
  EXPECT_EQ(summary(recognizePlateRows(table({{n("20001"), "AAA", n("30000"), "", n("43538.5"), "-", "Active"}},
                                             /*date1904=*/true))),
            (std::vector<std::string>{"AAA|30000||2023-03-15 12:00:00||Active"}));
}

// Tables with a header row: the columns its titles name, as offices lay
// templates out.
TEST(RecognizePlateRows, ColumnsNamedByTheHeaderRow) {
  const struct {
    const char* name;
    CellRows rows;
    std::vector<std::string> records;
  } cases[] = {
      {"a column between owner and start",
       table({{"Matrícula", "Tarjeta", "Propietario", "Vivienda", "Inicio", "Fin", "Estado"},
              {"1234 ABC", "7", "Ana", "1º A", "01/01/2024", "31/12/2025", "Baja"}}),
       {"1234 ABC|7|Ana|2024-01-01 00:00:00|2025-12-31 23:59:59|Inactive"}},
      {"an Id column first, titles in another order and case",
       table({{"Id", "PROPIETARIO", "Nº Matrícula", "Estado", "Nº Tarjeta"}, {"1", "Ana", "5678xyz", "No", "8"}}),
       {"5678xyz|8|Ana|||Inactive"}},
      {"title rows above; leftmost of two plate columns",
       table({{"Listado, enero 2025"}, {}, {"Plate No.", "Card", "Owner", "Plate"}, {"M-1234-AB", "9", "Bob", "X1"}}),
       {"M-1234-AB|9|Bob|||Active"}},
      {"fields without a title at their places from the plate",
       table({{"", "Matrícula", "", "", "Inicio"}, {"x", "1234ABC", "7", "Ana", "2024-01-01", "2024-06-30", "0"}}),
       {"1234ABC|7|Ana|2024-01-01 00:00:00|2024-06-30 23:59:59|Inactive"}},
      {"no places when a titled field stands elsewhere",
       table({{"Matrícula", "", "Inicio"}, {"1234ABC", "7", "2024-01-01", "x"}}),
       {"1234ABC|||2024-01-01 00:00:00||Active"}},
      {"a header of two rows",
       table({{"", "", "Validez", "Fin"},
              {"Matrícula", "Propietario", "Inicio", "Notas"},
              {"1234ABC", "Ana", "", "30/06/2024"}}),
       {"1234ABC||Ana||2024-06-30 23:59:59|Active"}},
      {"a header of two rows fills only cells that are no title",
       table({{"", "Fin", "", "Estado"}, {"Matrícula", "Tarjeta", "Inicio", ""}, {"1234ABC", "7", "", "Baja"}}),
       {"1234ABC|7||||Inactive"}},
      {"nombre and apellidos joined, the name first",
       table({{"Apellidos", "Nombre", "Matrícula"},
              {"García", "Ana", "1234ABC"},
              {"", "Bob", "5678DEF"},
              {"López", "", "9012GHI"}}),
       {"1234ABC||Ana García|||Active", "5678DEF||Bob|||Active", "9012GHI||López|||Active"}},
      {"no join under a title other than nombre",
       table({{"Matrícula", "Propietario", "Apellidos"}, {"1234ABC", "Ana", "García"}}),
       {"1234ABC||Ana|||Active"}},
  };
  for (const auto& c : cases) EXPECT_EQ(summary(recognizePlateRows(c.rows)), c.records) << c.name;
}

TEST(RecognizePlateRows, RowsUnderTheHeaderThatAreNoRecordsAreTold) {
  const CellRows rows = table({
      {"LISTADO"},
      {"Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"},
      {"1234 ABC", "T-12", "Ana", "", "31-12-25", "Pendiente"},
      {"", "7", "Sin matrícula"},
      {},
      {"TOTAL", "2"},
      {"Matrícula", "Tarjeta"},
      {"5678DEF", "", "", "2024-01-01 08:00", "", "Pendiente"},
  });
  ImportReport report;
  EXPECT_EQ(summary(recognizePlateRows(rows, &report)),
            (std::vector<std::string>{"1234 ABC|T-12|Ana||31-12-25|Active", "5678DEF|||2024-01-01 08:00:00||Active"}));
  EXPECT_EQ(report.layout, ColumnLayout::HeaderRow);
  EXPECT_EQ(report.headerRow, 2u);
  EXPECT_EQ(report.headerCells.front(), "Matrícula");
  EXPECT_EQ(report.columnOf(PlateField::Status).source, ColumnSource::Title);
  EXPECT_EQ(report.columnOf(PlateField::Status).column, 5u);
  EXPECT_EQ(report.rowsRead, 7u);
  EXPECT_EQ(report.rowsTaken, 2u);
  ASSERT_EQ(report.leftOut.size(), 3u);
  EXPECT_EQ(report.leftOut[0].sourceRow, 4u);
  EXPECT_EQ(report.leftOut[0].reason, kNoPlateReason);
  EXPECT_EQ(report.leftOut[1].reason, kNotAPlateReason);
  EXPECT_EQ(report.leftOut[2].cells, (std::vector<std::string>{"Matrícula", "Tarjeta"}));
  EXPECT_EQ(report.datesConverted, 1u);
  ASSERT_EQ(report.statusesKept.size(), 1u);
  EXPECT_EQ(report.statusesKept[0].text, "Pendiente");
  EXPECT_EQ(report.statusesKept[0].firstSourceRow, 3u);
  EXPECT_EQ(report.statusesKept[0].count, 2u);
  ASSERT_EQ(report.datesKept.size(), 1u);
  EXPECT_EQ(report.datesKept[0].text, "31-12-25");
}

TEST(RecognizePlateRows, HeaderSearchAndTheSystemHeader) {
  // The system CSV's own header reads by the system layout, dates converted.
  EXPECT_EQ(summary(recognizePlateRows(table({
                {"No.", "Plate No.", "Parking Card Number", "Owner Name", "Start time", "End time", "Status", ""},
                {"1", "AAA", "7", "Ana", "01/01/2024", "31/12/2024", "Active"},
            }))),
            (std::vector<std::string>{"AAA|7|Ana|2024-01-01 00:00:00|2024-12-31 23:59:59|Active"}));
  // A header needs a plate title and another field's title.
  EXPECT_EQ(summary(recognizePlateRows(table({{"Matrícula", "Vivienda"}, {"1234ABC", "1A"}}))),
            (std::vector<std::string>{}));
  // Only the first 30 rows are looked at.
  std::vector<std::vector<Cell>> late(30, std::vector<Cell>{"nota", "x"});
  late.push_back({"Matrícula", "Tarjeta"});
  late.push_back({"1234ABC", "7"});
  CellRows rows;
  for (const auto& row : late) {
    rows.addRow();
    for (const Cell& cell : row) rows.addCell(cell.text);
  }
  ImportReport report;
  recognizePlateRows(rows, &report);
  EXPECT_EQ(report.layout, ColumnLayout::Template);
}

// Workbook dates whose format shows no time: an end is the whole day.
TEST(RecognizePlateRows, WorkbookDatesWithoutTimeEndTheDay) {
  CellRows rows;
  rows.addRow();
  for (const char* title : {"Matrícula", "Inicio", "Fin"}) rows.addCell(title);
  rows.addRow();
  rows.addCell("1234ABC");
  rows.addDateCell("2024-01-01 00:00:00", true);
  rows.addDateCell("2024-12-31 00:00:00", true);
  rows.addRow();
  rows.addCell("5678DEF");
  rows.addDateCell("2024-01-01 00:00:00", false);
  rows.addDateCell("2024-12-31 00:00:00", false);  // a format that shows the time keeps midnight
  rows.addRow();
  rows.addCell("9012GHI");
  rows.addCell("");
  rows.addDateCell("2024-12-31 12:00:00", true);  // not a whole day: the hidden time stays
  ImportReport report;
  EXPECT_EQ(summary(recognizePlateRows(rows, &report)),
            (std::vector<std::string>{"1234ABC|||2024-01-01 00:00:00|2024-12-31 23:59:59|Active",
                                      "5678DEF|||2024-01-01 00:00:00|2024-12-31 00:00:00|Active",
                                      "9012GHI||||2024-12-31 12:00:00|Active"}));
  EXPECT_EQ(report.endsSetToDayEnd, 1u);
}

// A file of junk: the report lists what it may hold and counts the rest.
TEST(RecognizePlateRows, TheReportListsWithinItsBounds) {
  CellRows rows;
  rows.addRow();
  for (const char* title : {"Matrícula", "Inicio"}) rows.addCell(title);
  for (std::size_t i = 0; i < kListedKeptValues + 3; ++i) {
    rows.addRow();
    rows.addCell(std::to_string(1000 + i) + "ABC");
    rows.addCell("día " + std::to_string(i));
  }
  for (std::size_t i = 0; i < kListedLeftOutRows + 5; ++i) {
    rows.addRow();
    rows.addCell("nota");
  }
  ImportReport report;
  recognizePlateRows(rows, &report);
  EXPECT_EQ(report.rowsLeftOut, kListedLeftOutRows + 5);
  EXPECT_EQ(report.leftOut.size(), kListedLeftOutRows);
  EXPECT_EQ(report.datesKept.size(), kListedKeptValues);
  EXPECT_EQ(report.datesKeptUnlisted, 3u);
  // The header, the rows, 20 of them listed, the rest counted, the dates.
  EXPECT_EQ(reportLines(report, 20).size(), 1u + 1u + 20u + 1u + 1u);
}

}  // namespace
}  // namespace lpr

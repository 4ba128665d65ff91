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

TEST(NormalizeStatus, FourInactiveWordsInAnyCase) {
  for (const char* text : {"INACTIVE", " inactiva ", "Inactivo", "0", "inactive", "\tInAcTiVe\xC2\xA0"}) {
    EXPECT_EQ(normalizeStatus(text), kStatusInactive) << text;
  }
  // Non-ASCII letters are lower-cased by the default mappings, which make
  // none of them into these words: a dotted capital I gives "i" + U+0307.
  for (const char* text : {"Activa", "", "1", "no", "false", "0.0", "Baja", "00", "inactive.", "in active",
                           "\xC4\xB0NACTIVE", "\xEF\xBC\x90"}) {
    EXPECT_EQ(normalizeStatus(text), kStatusActive) << text;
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

TEST(RecognizePlateRows, TemplateLayout) {
  const CellRows rows = table({
      {"LISTADO LPR"},
      {"Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"},
      {},
      {" 1234abc ", " 7 ", " Ana ", " 2024-01-01 00:00:00 ", " - ", " inactiva "},
      {"1234ABC", "007", "", "15/03/2024", "--", "Baja"},
      {"5678DEF"},
      {"1234 ABC", "1", "Espacio"},
      {"9999ZZZ", "12A", "Tarjeta mala"},
      {"LISTADO"},
  });
  EXPECT_EQ(summary(recognizePlateRows(rows)), (std::vector<std::string>{
                                                   "1234abc|7|Ana|2024-01-01 00:00:00||Inactive",
                                                   "1234ABC|007||15/03/2024|--|Active",
                                                   "5678DEF|||||Active",
                                                   "LISTADO|||||Active",
                                               }));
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
                "AAA|25000|45000|2023-03-15 12:00:00|2023-03-15 00:00:00|Inactive",
                "BBB|||20000|80000|Active",
                "CCC|||1954-10-03 00:00:08|2119-01-11 00:00:00|Active",
                "DDD|||45000|45000|Active",
                "EEE|||-25000|12|Active",
            }));

  // System rows numbered 20001 and up still qualify; their dates follow the
  // workbook's date system.
  EXPECT_EQ(summary(recognizePlateRows(table({{n("20001"), "AAA", n("30000"), "", n("43538.5"), "-", "Active"}},
                                             /*date1904=*/true))),
            (std::vector<std::string>{"AAA|30000||2023-03-15 12:00:00||Active"}));
}

}  // namespace
}  // namespace lpr

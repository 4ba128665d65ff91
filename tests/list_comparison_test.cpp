// The list compared with the system's records: a table of pairs of small
// lists, each with what the comparison must find, then the system's CSV as
// the tool writes it, as LibreOffice saves it again, and empty files, read
// the way an import reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/camera_plate.hpp"
#include "core/list_comparison.hpp"
#include "core/system_comparison.hpp"
#include "export/system_csv.hpp"
#include "import/read_plate_file.hpp"
#include "test_support.hpp"

namespace lpr {
namespace {

// A record given as "plate|card|owner|start|end|status".
PlateRow record(std::string_view fields) {
  // Starting with one empty part makes every bar open a new field, so two bars in a row give an
  // empty field and a text without bars is a plate alone.
  std::vector<std::string> parts(1);
  for (const char c : fields) {
    if (c == '|') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  // Short texts are filled up with empty fields here, which keeps the lookup by field value below
  // inside the vector. Parts beyond the last field are dropped.
  parts.resize(kPlateFields.size());
  PlateFields made;
  // Each field takes the part at its own enum value, so the order of the fields in the text is
  // that of the enum, whatever the order of the table.
  for (const PlateFieldInfo& info : kPlateFields)
    fieldOf(made, info.field) = parts[static_cast<std::size_t>(info.field)];
  return newPlateRow(made);
}

std::vector<PlateRow> records(const std::vector<std::string_view>& lines) {
  std::vector<PlateRow> rows;
  for (const std::string_view line : lines) rows.push_back(record(line));
  return rows;
}

// The comparison in one text: each group with its rows by plate, a change
// as "field: before → after".
std::string described(const ListComparison& comparison, const std::vector<PlateRow>& list,
                      const std::vector<PlateRow>& system) {
  // The groups come in a fixed order: added, removed, changed, conflicts, then the count of
  // unchanged records. One plate added and one left alone reads "+5678DEF =1". The count is
  // written even when it is zero, so an expected text states the whole result and an unexpected
  // group shows up as a difference.
  std::string text;
  // The comparison holds positions, not records. Positions in added belong to the list and those
  // in removed to the system, so swapping the two vectors would print the wrong plates or read
  // past an end.
  for (const std::size_t row : comparison.added) text += "+" + list[row].plate + " ";
  for (const std::size_t row : comparison.removed) text += "-" + system[row].plate + " ";
  for (const ChangedRecord& changed : comparison.changed) {
    // The plate is printed as the list writes it, while the values before the arrow are the
    // system's and those after it the list's.
    text += "~" + list[changed.listRow].plate + "(";
    for (const FieldChange& change : changed.changes)
      text += std::string(plateFieldName(change.field)) + ":" + change.before + "→" + change.after + ";";
    text += ") ";
  }
  // A conflict belongs to no single row, so its own plate text is printed with the number of rows
  // on each side: [2/1] is two in the list and one in the system.
  for (const PlateConflict& conflict : comparison.conflicts)
    text += "!" + conflict.plate + "[" + std::to_string(conflict.listRows.size()) + "/" +
            std::to_string(conflict.systemRows.size()) + "] ";
  text += "=" + std::to_string(comparison.unchanged);
  return text;
}

// One row of the table below. The views point at string literals, which live as long as the
// program, so they may be kept here.
struct ComparisonCase {
  std::string_view name;
  std::vector<std::string_view> list;
  std::vector<std::string_view> system;
  std::string_view expected;
};

TEST(ListComparison, FindsWhatLoadingTheListWouldChange) {
  // Plates match in the form the camera reads, while the other fields keep their letter case. A
  // plate found twice on either side becomes a conflict and takes no part in the other groups:
  // with 1234ABC twice in the list and once in the system, only 5678DEF is left to count, which
  // gives "!1234ABC[2/1] =1". A day alone takes the time of its bound, so 31/12/2025 as a start is
  // midnight and differs from 23:59:59.
  const ComparisonCase cases[] = {
      {"the same records", {"1234ABC|7|Ana|||Active"}, {"1234ABC|7|Ana|||Active"}, "=1"},
      {"a plate added",
       {"1234ABC|7|Ana|||Active", "5678DEF|8|Bob|||Active"},
       {"1234ABC|7|Ana|||Active"},
       "+5678DEF =1"},
      {"a plate removed",
       {"1234ABC|7|Ana|||Active"},
       {"1234ABC|7|Ana|||Active", "5678DEF|8|Bob|||Active"},
       "-5678DEF =1"},
      {"each field changed",
       {"1111AAA|2|Ana|||Active", "2222BBB|1|Eva|||Active", "3333CCC|1|Ana|2025-01-01 00:00:00||Active",
        "4444DDD|1|Ana||2025-12-31 23:59:59|Active", "5555EEE|1|Ana|||Inactive"},
       {"1111AAA|1|Ana|||Active", "2222BBB|1|Ana|||Active", "3333CCC|1|Ana|||Active", "4444DDD|1|Ana|||Active",
        "5555EEE|1|Ana|||Active"},
       "~1111AAA(card:1→2;) ~2222BBB(owner:Ana→Eva;) ~3333CCC(start:→2025-01-01 00:00:00;) "
       "~4444DDD(end:→2025-12-31 23:59:59;) ~5555EEE(status:Active→Inactive;) =0"},
      {"several fields of one record",
       {"1234ABC|8|Eva|||Inactive"},
       {"1234ABC|7|Ana|||Active"},
       "~1234ABC(card:7→8;owner:Ana→Eva;status:Active→Inactive;) =0"},
      {"dates in two forms",
       {"1234ABC|1|Ana|2025-01-01 00:00:00|2025-12-31 23:59:59|Active", "5678DEF|1|Ana||31/12/2025|Active"},
       {"1234ABC|1|Ana|01/01/2025 00:00:00|31/12/2025 23:59:59|Active", "5678DEF|1|Ana||2025-12-31 23:59:59|Active"},
       "=2"},
      {"a day alone starts and ends the day by its bound",
       {"1234ABC|1|Ana|01/01/2025||Active", "5678DEF|1|Ana|31/12/2025||Active"},
       {"1234ABC|1|Ana|2025-01-01 00:00:00||Active", "5678DEF|1|Ana|2025-12-31 23:59:59||Active"},
       "~5678DEF(start:2025-12-31 23:59:59→31/12/2025;) =1"},
      {"no limit written empty or as a dash", {"1234ABC|1|Ana|-||Active"}, {"1234ABC|1|Ana||-|Active"}, "=1"},
      {"texts that are not dates compared as written",
       {"1234ABC|1|Ana|pronto||Active"},
       {"1234ABC|1|Ana|luego||Active"},
       "~1234ABC(start:luego→pronto;) =0"},
      {"plates in two forms",
       {"1234-abc|7|Ana|||Active", "5678 DEF|8|Bob|||Active", "9.012.ghi|9|Eva|||Active"},
       {"1234ABC|7|Ana|||Active", "5678-DEF|8|Bob|||Active", " 9012GHI|9|Eva|||Active"},
       "=3"},
      {"blanks around a field", {"1234ABC| 7 |Ana |||Active"}, {"1234ABC|7| Ana|||Active"}, "=1"},
      {"a case change in the owner is a change",
       {"1234ABC|7|ANA|||Active"},
       {"1234ABC|7|Ana|||Active"},
       "~1234ABC(owner:Ana→ANA;) =0"},
      {"a plate twice in the list",
       {"1234ABC|7|Ana|||Active", "1234-ABC|8|Bob|||Active", "5678DEF|9|Eva|||Active"},
       {"1234ABC|7|Ana|||Active", "5678DEF|9|Eva|||Active"},
       "!1234ABC[2/1] =1"},
      {"a plate twice in the system",
       {"1234ABC|7|Ana|||Active"},
       {"1234ABC|7|Ana|||Active", "1234abc|8|Bob|||Active", "5678DEF|9|Eva|||Active"},
       "-5678DEF !1234ABC[1/2] =0"},
      {"a plate twice in the system and not in the list",
       {"5678DEF|9|Eva|||Active"},
       {"1234ABC|7|Ana|||Active", "1234ABC|8|Bob|||Active", "5678DEF|9|Eva|||Active"},
       "!1234ABC[0/2] =1"},
      {"a plate twice in the list and not in the system",
       {"1234ABC|7|Ana|||Active", "1234ABC|7|Ana|||Active"},
       {},
       "!1234ABC[2/0] =0"},
      {"rows without a plate match nothing", {"|7|Ana|||Active", " - |8|Bob|||Active"}, {"|7|Ana|||Active"}, "=0"},
      {"an empty list removes every plate",
       {},
       {"1234ABC|7|Ana|||Active", "5678DEF|8|Bob|||Active"},
       "-1234ABC -5678DEF =0"},
      {"an empty system adds every plate", {"1234ABC|7|Ana|||Active"}, {}, "+1234ABC =0"},
      {"both empty", {}, {}, "=0"},
  };
  for (const ComparisonCase& item : cases) {
    SCOPED_TRACE(item.name);
    // Both sides are kept in named vectors because described() looks up the plates again by the
    // positions the comparison found.
    const std::vector<PlateRow> list = records(item.list);
    const std::vector<PlateRow> system = records(item.system);
    const ListComparison comparison = compareLists(PlateRecordSource(list), PlateRecordSource(system));
    EXPECT_EQ(described(comparison, list, system), item.expected);
    // Every list row gets a mark, also those in a conflict or without a plate, so marks can be
    // read by row position.
    EXPECT_EQ(comparison.marks.size(), list.size());
  }
}

TEST(ListComparison, MarksEachRowOfTheList) {
  // The two 3456JKL rows differ only by a hyphen and make a conflict although the system has
  // neither. The fourth row has no plate.
  const std::vector<PlateRow> list =
      records({"1234ABC|7|Ana|||Active", "5678DEF|9|Eva|||Active", "9012GHI|1|Bob|||Active", "|2|Sin|||Active",
               "3456JKL|3|Uno|||Active", "3456-JKL|4|Dos|||Active"});
  // The system holds its rows in another order than the list, so a comparison by position would
  // fail here.
  const std::vector<PlateRow> system = records({"5678DEF|8|Eva|||Active", "1234ABC|7|Ana|||Active"});
  const ListComparison comparison = compareLists(PlateRecordSource(list), PlateRecordSource(system));
  using enum ComparisonMark;
  EXPECT_EQ(comparison.marks, (std::vector<ComparisonMark>{Unchanged, Changed, Added, NoPlate, Conflict, Conflict}));
  EXPECT_EQ(comparison.listWithoutPlate, 1u);
  // The size is asserted before the first element is read, since reading an empty vector would be
  // undefined.
  ASSERT_EQ(comparison.changed.size(), 1u);
  // 5678DEF is second in the list and first in the system, so the two positions must not be mixed
  // up.
  EXPECT_EQ(comparison.changed[0].listRow, 1u);
  EXPECT_EQ(comparison.changed[0].systemRow, 0u);
  ASSERT_EQ(comparison.conflicts.size(), 1u);
  // The conflict names both list rows, not just the second one found.
  EXPECT_EQ(comparison.conflicts[0].listRows, (std::vector<std::size_t>{4, 5}));
}

TEST(CameraPlate, IsThePlateAsTheCameraReadsIt) {
  // Blanks, hyphens, dots, the en dash, the no-break space, tabs and line ends go, but the
  // underscore stays. Upper case works beyond ASCII: ñ becomes Ñ, and ß becomes SS, so a plate can
  // grow by a letter. A text of separators alone leaves nothing.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"1234ABC", "1234ABC"},
      {"1234-abc", "1234ABC"},
      {" 12 34 abc ", "1234ABC"},
      {"M.1234.AB", "M1234AB"},
      {"1234\u2013ABC", "1234ABC"},
      {"1234\u00A0ABC", "1234ABC"},
      {"ñ-1234", "Ñ1234"},
      {"", ""},
      {" - . ", ""},
      {"1234_ABC", "1234_ABC"},
      {"1234\tABC\r\n", "1234ABC"},
      {"straße1", "STRASSE1"},
  };
  for (const auto& [plate, expected] : cases) EXPECT_EQ(cameraPlate(plate), expected) << plate;
}

// The system side as an import reads it.
std::vector<PlateRow> imported(std::string_view name, const testing::Bytes& bytes) {
  return readPlateFile(name, bytes);
}

TEST(ListComparison, ReadsTheSystemCsvTheToolWrote) {
  // The rows hold what could be lost on the way out and back: a date without a time, an accent,
  // and an owner with a comma, which is also the separator and so needs quotes.
  const std::vector<PlateRow> list = records({"1234ABC|7|Ana|2025-01-01 00:00:00|31/12/2025|Active",
                                              "5678DEF|8|Pérez, Juan|||Inactive", "9012GHI|9|Eva|||Active"});
  const std::string written = writeSystemCsv(list);
  const std::vector<PlateRow> system = imported("sistema.csv", testing::Bytes(written.begin(), written.end()));
  const ListComparison comparison = compareLists(PlateRecordSource(list), PlateRecordSource(system));
  // All three count as unchanged, so writing the file and reading it again brings in no difference
  // that a user would take for an edit.
  EXPECT_EQ(described(comparison, list, system), "=3");
}

// tools/make_comparison_fixtures.py: the system CSV as lpr-convert wrote it
// from a template, and the same file saved again by LibreOffice with
// semicolons, quotes and LF line ends.
TEST(ListComparison, ReadsTheSystemCsvAsTheToolAndLibreOfficeSaveIt) {
  // Against the three records in the files, 3456JKL is new and 5678DEF differs in status alone,
  // its dashes counting as no limit. The owner with a semicolon tests the LibreOffice file, where
  // that character separates the cells.
  const std::vector<PlateRow> list = records(
      {"1234ABC|7|José Peña|01/05/2024|31/12/2025|Active", "5678DEF|8|Pérez, Juan|-|-|Inactive",
       "9012GHI|9|Taller; nave 2|2024-01-01 08:30:00|2026-06-30 20:00:00|Inactive", "3456JKL|1|Nuevo|||Active"});
  for (const std::string_view fixture : {"comparison/sistema.csv", "comparison/sistema_libreoffice.csv"}) {
    SCOPED_TRACE(fixture);
    // Both fixtures are read under the same name, so a difference between them can only come from
    // their bytes.
    const std::vector<PlateRow> system = imported("sistema.csv", testing::readFixture(std::string(fixture)));
    // Three rows means the heading was not taken for a record. The check stops the test before a
    // comparison that would only show the consequences.
    ASSERT_EQ(system.size(), 3u);
    const ListComparison comparison = compareLists(PlateRecordSource(list), PlateRecordSource(system));
    EXPECT_EQ(described(comparison, list, system), "+3456JKL ~5678DEF(status:Active→Inactive;) =2");
  }
}

TEST(ListComparison, AnEmptySystemFileAddsTheWholeList) {
  const std::vector<PlateRow> list = records({"1234ABC|7|Ana|||Active"});
  // The second text is a heading line alone. It must give no records, just as a file of no bytes
  // does, and neither may end in an error.
  for (const std::string_view text :
       {"", "No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\r\n"}) {
    const std::vector<PlateRow> system = imported("sistema.csv", testing::Bytes(text.begin(), text.end()));
    EXPECT_TRUE(system.empty());
    EXPECT_EQ(described(compareLists(PlateRecordSource(list), PlateRecordSource(system)), list, system), "+1234ABC =0");
  }
}

// The standing comparison follows the list by its rows' revision, and asks
// before an export that removes more than 20 plates or more than 10 % of them.
TEST(SystemComparison, FollowsTheListAndAsksBeforeLargeRemovals) {
  // 300 records set the two limits apart: 10 % of them is 30, so a question at 21 removals can
  // come only from the limit of 20.
  std::vector<PlateRow> system;
  for (int i = 0; i < 300; ++i) system.push_back(record("P" + std::to_string(i) + "|1|Ana|||Active"));
  SystemComparison comparison("sistema.csv", system);
  // The list starts equal to the system, so each difference found below comes from the edit made
  // just before it.
  std::vector<PlateRow> list(system.begin(), system.end());
  list[5].card = "2";
  EXPECT_EQ(comparison.follow(list, 1).changed.size(), 1u);
  // A null pointer stands for a row without changes, as row 4 shows, so it must be ruled out
  // before the next line reads through it.
  ASSERT_NE(comparison.changesAt(5), nullptr);
  EXPECT_EQ(comparison.changesAt(5)->front(), (FieldChange{PlateField::Card, "1", "2"}));
  EXPECT_EQ(comparison.changesAt(4), nullptr);
  // The card goes back to its old value while the revision stays at 1, so the earlier result with
  // one change is given again. Only revision 2 makes the comparison look at the rows. Whoever
  // edits the list must therefore pass a new revision.
  list[5].card = "1";
  EXPECT_EQ(comparison.follow(list, 1).changed.size(), 1u) << "the same revision is not compared again";
  EXPECT_EQ(comparison.follow(list, 2).changed.size(), 0u);

  const struct {
    std::size_t removed;
    bool asks;
  } cases[] = {{0, false}, {20, false}, {21, true}};
  for (const auto& item : cases) {
    // Leaving rows out at the front removes exactly that many plates, since every plate in the
    // system is different.
    std::vector<PlateRow> kept(system.begin() + static_cast<std::ptrdiff_t>(item.removed), system.end());
    // The revisions are 10, 30 and 31, different from each other and from the earlier ones. A
    // repeated revision would give the result of the case before.
    comparison.follow(kept, 10 + item.removed);
    EXPECT_EQ(comparison.removalsNeedQuestion(), item.asks) << item.removed;
  }
  // Of 100 plates, 11 removed is more than 10 %.
  SystemComparison small("sistema.csv", std::vector<PlateRow>(system.begin(), system.begin() + 100));
  // Ten of 100 is exactly 10 % and does not ask. Eleven does, though it is well below the limit of
  // 20, so passing either limit is enough.
  small.follow(std::vector<PlateRow>(system.begin() + 10, system.begin() + 100), 1);
  EXPECT_FALSE(small.removalsNeedQuestion());
  small.follow(std::vector<PlateRow>(system.begin() + 11, system.begin() + 100), 2);
  EXPECT_TRUE(small.removalsNeedQuestion());
}

}  // namespace
}  // namespace lpr

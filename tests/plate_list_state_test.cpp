// The list editing state: operations, selection order, search, the dirty
// flag and the derived values.
#include "core/plate_list_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <tuple>

namespace lpr {
namespace {

// Builds a row through newPlateRow, which gives it an id of its own, so two calls with equal text
// still make two distinct rows. Start and end stay empty, and so does the card unless a test
// passes one. The default status "Active" counts towards activeCount and is also text that a
// search can hit.
PlateRow row(std::string plate, std::string card = "", std::string owner = "", std::string status = "Active") {
  PlateFields fields;
  fields.plate = std::move(plate);
  fields.card = std::move(card);
  fields.owner = std::move(owner);
  fields.status = std::move(status);
  return newPlateRow(std::move(fields));
}

// Reads the stored list in its own order, whatever the search or filter hides, so an added row
// shows up here even when it is not visible.
std::vector<std::string> cards(const PlateListState& state) {
  std::vector<std::string> result;
  for (const PlateRow& plateRow : state.rows()) result.push_back(plateRow.card);
  return result;
}

// visibleRows holds 0-based positions into rows(), not rows or ids, so each one has to be looked
// up in the same state before the list changes again.
std::vector<std::string> visiblePlates(const PlateListState& state) {
  std::vector<std::string> result;
  for (const std::size_t position : state.visibleRows()) result.push_back(state.rows()[position].plate);
  return result;
}

ConfirmQuestion answer(bool yes, int* asked = nullptr) {
  return [yes, asked](std::string_view question) {
    EXPECT_EQ(question, kNewListQuestion);
    if (asked != nullptr) ++*asked;
    return yes;
  };
}

// The state is const, so this also shows that these reads need no mutable list. A list without a
// file has no name at all, which differs from an empty name.
TEST(PlateListState, StartsEmpty) {
  const PlateListState state;
  EXPECT_TRUE(state.rows().empty());
  EXPECT_TRUE(state.selected().empty());
  EXPECT_EQ(state.search(), "");
  EXPECT_FALSE(state.fileName().has_value());
  EXPECT_FALSE(state.dirty());
  EXPECT_TRUE(state.issues().empty());
  EXPECT_EQ(state.missingCount(), 0u);
  EXPECT_EQ(state.activeCount(), 0u);
  EXPECT_EQ(state.rowCount(), 0u);
}

// The addRow before the load leaves the state dirty with one selected row, so the load has to
// clear both. A count of 0 is a valid import too: it empties the list and still records the file
// name.
TEST(PlateListState, LoadRowsReplacesTheList) {
  for (const int count : {1, 2, 25, 0}) {
    PlateListState state;
    state.addRow();
    std::vector<PlateRow> rows;
    for (int index = 0; index < count; ++index) rows.push_back(row("P" + std::to_string(index)));
    state.loadRows(rows, "plantilla.xlsx");
    EXPECT_EQ(state.rowCount(), static_cast<std::size_t>(count));
    EXPECT_TRUE(state.selected().empty());
    EXPECT_FALSE(state.dirty());
    EXPECT_EQ(state.fileName(), "plantilla.xlsx");
  }
}

// The copy carries the same id as the first row. The first holder keeps the id and the later one
// gets a new one, since selection, numbers and issues are all looked up by id. The plate " ab "
// keeps its spaces and the card "007" its zeros, because loading does not tidy text.
TEST(PlateListState, LoadRowsKeepsRowsUnchangedAndMakesRepeatedIdsUnique) {
  PlateListState state;
  PlateRow first = row(" ab ", "007");
  PlateRow copy = first;
  copy.plate = "other";
  state.loadRows({first, copy}, "a.csv");
  ASSERT_EQ(state.rowCount(), 2u);
  EXPECT_EQ(state.rows()[0].id, first.id);
  EXPECT_EQ(state.rows()[0].plate, " ab ");
  EXPECT_EQ(state.rows()[0].card, "007");
  EXPECT_NE(state.rows()[1].id, first.id);
  EXPECT_EQ(state.numberOf(state.rows()[1].id), 2u);
}

// With no cards to count from, the first card is "1". The empty plate is reported as missing at
// once, and the status "Active" counts at once, so one call moves both counters from 0 to 1.
TEST(PlateListState, AddRowOnAnEmptyList) {
  PlateListState state;
  state.addRow();
  ASSERT_EQ(state.rowCount(), 1u);
  const PlateRow& added = state.rows()[0];
  EXPECT_EQ(added.card, "1");
  EXPECT_EQ(added.status, "Active");
  EXPECT_EQ(added.plate, "");
  EXPECT_EQ(added.owner, "");
  EXPECT_EQ(added.start, "");
  EXPECT_EQ(added.end, "");
  EXPECT_EQ(state.selected(), std::vector<PlateId>{added.id});
  EXPECT_TRUE(state.dirty());
  EXPECT_EQ(state.missingCount(), 1u);
  EXPECT_EQ(state.activeCount(), 1u);
  EXPECT_EQ(state.numberOf(added.id), 1u);
}

// The next card is one more than the highest integer card: 3 and 10 give 11, and "x" is passed
// over. The row toggled beforehand shows that adding replaces the selection instead of joining it.
TEST(PlateListState, AddRowTakesTheNextCardOverTheWholeList) {
  PlateListState state;
  state.loadRows({row("A", "3"), row("B", "10"), row("C", "x")}, "a.xlsx");
  state.setSearch("b");  // not "a": every stored status holds an a
  state.toggleRow(state.rows()[0].id);
  state.addRow();
  EXPECT_EQ(cards(state), (std::vector<std::string>{"3", "10", "x", "11"}));
  // Added, selected alone and counted, but hidden by the search.
  const PlateId added = state.rows().back().id;
  EXPECT_EQ(state.selected(), std::vector<PlateId>{added});
  EXPECT_EQ(state.numberOf(added), 4u);
  EXPECT_EQ(visiblePlates(state), std::vector<std::string>{"B"});
}

// The copy takes over plate, owner and status but not the card: with cards 1, 2 and 3 in the list
// it gets 4. It goes in at position 2, which pushes the third row from number 3 to 4.
TEST(PlateListState, DuplicateRowInsertsTheCopyAfterTheOriginal) {
  PlateListState state;
  state.loadRows({row("A", "1", "Ana", "Inactive"), row("B", "2", "Bea", "Inactive"), row("C", "3")}, "a.xlsx");
  // Taken as an id before the insertion, because the position of this row changes while its id
  // does not.
  const PlateId third = state.rows()[2].id;
  state.duplicateRow(state.rows()[1].id);
  ASSERT_EQ(state.rowCount(), 4u);
  const PlateRow& copy = state.rows()[2];
  EXPECT_EQ(copy.plate, "B");
  EXPECT_EQ(copy.card, "4");
  EXPECT_EQ(copy.owner, "Bea");
  EXPECT_EQ(copy.status, "Inactive");
  EXPECT_NE(copy.id, state.rows()[1].id);
  EXPECT_EQ(state.numberOf(third), 4u);
  EXPECT_EQ(state.numberOf(copy.id), 3u);
  EXPECT_EQ(state.selected(), std::vector<PlateId>{copy.id});
  EXPECT_TRUE(state.dirty());
  EXPECT_EQ(state.issues().at(copy.id).plate, kPlateDuplicated);
  EXPECT_EQ(state.issues().at(state.rows()[1].id).plate, kPlateDuplicated);
  // Each names the other by its number, and follows when rows move.
  const PlateId copyId = copy.id;  // the reference does not outlive a change of the list
  EXPECT_EQ(state.duplicateNumberOf(copyId), 2u);
  EXPECT_EQ(state.duplicateNumberOf(state.rows()[1].id), 3u);
  EXPECT_EQ(state.duplicateNumberOf(third), std::nullopt);
  // Removing the first row moves the original B from number 2 to 1, and the number reported for
  // the copy must move with it although neither duplicate was edited.
  state.deleteRows({state.rows()[0].id});
  EXPECT_EQ(state.duplicateNumberOf(copyId), 1u);
  // One edit ends the duplicate for both rows: the row that was not touched must lose its number
  // as well.
  state.updateRow(copyId, {.plate = "Z"});
  EXPECT_EQ(state.duplicateNumberOf(copyId), std::nullopt);
  EXPECT_EQ(state.duplicateNumberOf(state.rows()[0].id), std::nullopt);
}

// Two rows with empty plates are not duplicates of each other; each is reported as lacking a
// plate, so the missing count goes from 1 to 2.
TEST(PlateListState, DuplicatingARowWithoutPlateAddsAMissingPlate) {
  PlateListState state;
  state.loadRows({row("A", "1"), row("", "2")}, "a.xlsx");
  EXPECT_EQ(state.missingCount(), 1u);
  state.duplicateRow(state.rows()[1].id);
  EXPECT_EQ(state.missingCount(), 2u);
  EXPECT_EQ(state.issues().at(state.rows()[2].id).plate, kPlateRequired);
}

// A fresh id cannot be in the list, so nothing is inserted and the selected row stays selected,
// yet the call still counts as a change. Deleting with no ids, further down, leaves the flag
// alone.
TEST(PlateListState, DuplicateRowOfAnUnknownIdOnlyMarksDirty) {
  PlateListState state;
  state.loadRows({row("A", "1")}, "a.xlsx");
  state.toggleRow(state.rows()[0].id);
  state.duplicateRow(newPlateId());
  EXPECT_EQ(state.rowCount(), 1u);
  EXPECT_EQ(state.selected().size(), 1u);
  EXPECT_TRUE(state.dirty());
}

// A field left unset in RowChanges means "keep", which is not the same as setting it to empty
// text. The plate is stored as typed, with its trailing space, while the duplicate check compares
// a trimmed key without regard to case, so "b " meets "B" and both rows get an issue.
TEST(PlateListState, UpdateRowChangesOnlyTheGivenFields) {
  PlateListState state;
  state.loadRows({row("A", "1", "Ana"), row("B", "2")}, "a.xlsx");
  const PlateId id = state.rows()[0].id;
  RowChanges changes;
  changes.plate = "b ";
  changes.status = "Inactive";
  state.updateRow(id, changes);
  EXPECT_EQ(state.rows()[0].plate, "b ");
  EXPECT_EQ(state.rows()[0].card, "1");
  EXPECT_EQ(state.rows()[0].owner, "Ana");
  EXPECT_EQ(state.rows()[0].status, "Inactive");
  EXPECT_EQ(state.rows()[1].plate, "B");
  EXPECT_EQ(state.numberOf(id), 1u);
  EXPECT_TRUE(state.dirty());
  EXPECT_EQ(state.issues().size(), 2u);  // "b " and "B" are duplicates now
  EXPECT_EQ(state.activeCount(), 1u);
}

// The flag follows the call, not a comparison of old and new text, so writing "A" over "A" is a
// change.
TEST(PlateListState, UpdateRowWithTheSameTextStillMarksDirty) {
  PlateListState state;
  state.loadRows({row("A", "1")}, "a.xlsx");
  RowChanges changes;
  changes.plate = "A";
  state.updateRow(state.rows()[0].id, changes);
  EXPECT_TRUE(state.dirty());
}

TEST(PlateListState, DerivedValuesFollowEveryKindOfEdit) {
  // Each edit is read back through the derived values after the previous
  // read, so a stale cache shows up as a wrong answer.
  PlateListState state;
  // Different plates and integer cards, so the list starts without issues and whatever appears
  // later comes from the edits below.
  state.loadRows({row("1A", "1"), row("1B", "2")}, "a.xlsx");
  EXPECT_TRUE(state.issues().empty());
  EXPECT_EQ(state.activeCount(), 2u);
  const PlateId second = state.rows()[1].id;

  RowChanges card;
  card.card = "2.5";
  state.updateRow(second, card);
  EXPECT_EQ(state.issues().at(second).card, kCardNotInteger);

  // The owner has no bearing on the card, so this edit must leave the card issue found before it
  // in place.
  RowChanges owner;
  owner.owner = "Bea";
  state.updateRow(second, owner);
  EXPECT_EQ(state.issues().at(second).card, kCardNotInteger);

  RowChanges status;
  status.status = "Inactive";
  state.updateRow(second, status);
  EXPECT_EQ(state.activeCount(), 1u);

  // Both dates go in with one call. "2025" as start and "2024" as end put the end before the
  // start, and the message lands on the end field.
  RowChanges dates;
  dates.start = "2025";
  dates.end = "2024";
  state.updateRow(state.rows()[0].id, dates);
  EXPECT_EQ(state.issues().at(state.rows()[0].id).end, kEndBeforeStart);

  // Takes the date issue away with its row. What is left is the card issue of the second row,
  // which is now number 1 and inactive, hence one issue and no active rows.
  state.deleteRows({state.rows()[0].id});
  EXPECT_EQ(state.issues().size(), 1u);
  EXPECT_EQ(state.numberOf(second), 1u);
  EXPECT_EQ(state.activeCount(), 0u);
}

// The deleted row B is not selected, while A and C are and survive; the selection is emptied all
// the same. The unknown id in the same call is ignored and does not stop the deletion of B.
TEST(PlateListState, DeleteRowsEmptiesTheWholeSelection) {
  PlateListState state;
  state.loadRows({row("A"), row("B"), row("C")}, "a.xlsx");
  // A copy, because the ids are still needed after the deletion has changed the list itself.
  const std::vector<PlateRow> before = state.rows();
  state.toggleRow(before[0].id);
  state.toggleRow(before[2].id);
  state.deleteRows({before[1].id, newPlateId()});
  ASSERT_EQ(state.rowCount(), 2u);
  EXPECT_EQ(state.rows()[0].id, before[0].id);
  EXPECT_EQ(state.rows()[1].id, before[2].id);
  EXPECT_TRUE(state.selected().empty());
  EXPECT_FALSE(state.isSelected(before[0].id));
  EXPECT_TRUE(state.dirty());
  EXPECT_EQ(state.numberOf(before[2].id), 2u);
  EXPECT_FALSE(state.numberOf(before[1].id).has_value());
}

// An empty id list returns with no effect: the selection stays, the flag stays clear and the
// revision does not move. A deletion of real ids would have emptied the selection.
TEST(PlateListState, DeleteRowsWithNoIdsChangesNothing) {
  PlateListState state;
  state.loadRows({row("A")}, "a.xlsx");
  state.toggleRow(state.rows()[0].id);
  const auto revision = state.rowsRevision();
  state.deleteRows({});
  EXPECT_EQ(state.rowCount(), 1u);
  EXPECT_EQ(state.selected().size(), 1u);
  EXPECT_FALSE(state.dirty());
  EXPECT_EQ(state.rowsRevision(), revision);
}

// selected() lists ids in the order they joined, not in list order. Toggling a member takes it
// out, and toggling it again puts it at the end: C, A, B becomes C, B and then C, B, A.
TEST(PlateListState, SelectionRemembersJoiningOrder) {
  PlateListState state;
  state.loadRows({row("A"), row("B"), row("C")}, "a.xlsx");
  const std::vector<PlateRow> rows = state.rows();
  state.toggleRow(rows[2].id);
  state.toggleRow(rows[0].id);
  state.toggleRow(rows[1].id);
  EXPECT_EQ(state.selected(), (std::vector<PlateId>{rows[2].id, rows[0].id, rows[1].id}));
  state.toggleRow(rows[0].id);
  EXPECT_EQ(state.selected(), (std::vector<PlateId>{rows[2].id, rows[1].id}));
  state.toggleRow(rows[0].id);
  EXPECT_EQ(state.selected(), (std::vector<PlateId>{rows[2].id, rows[1].id, rows[0].id}));
  EXPECT_FALSE(state.dirty());
  // An id that is not in the list never joins.
  state.toggleRow(newPlateId());
  EXPECT_EQ(state.selected().size(), 3u);
}

TEST(PlateListState, ToggleAllFollowsTheSearch) {
  PlateListState state;
  state.loadRows({row("AB1"), row("XY2"), row("AB3")}, "a.xlsx");
  const std::vector<PlateRow> rows = state.rows();
  state.toggleRow(rows[1].id);
  state.setSearch("ab");
  EXPECT_TRUE(state.isSelected(rows[1].id));  // a search keeps the selection
  EXPECT_EQ(state.hiddenSelectedCount(), 1u);
  state.setSearch("");
  EXPECT_EQ(state.hiddenSelectedCount(), 0u);
  state.setSearch("ab");
  // Replaces the selection by the shown rows instead of adding to it. XY2 was selected but hidden
  // by "ab", so it drops out and the hidden count falls from 1 to 0.
  state.toggleAll(true);
  EXPECT_EQ(state.hiddenSelectedCount(), 0u);
  EXPECT_EQ(state.selected(), (std::vector<PlateId>{rows[0].id, rows[2].id}));
  state.toggleRow(rows[0].id);
  // Selects the hidden XY2 by its id, so that the call below has a hidden row to clear:
  // unselecting all works on the whole selection, not just on the shown rows.
  state.toggleRow(rows[1].id);
  state.toggleAll(false);
  EXPECT_TRUE(state.selected().empty());
  EXPECT_FALSE(state.dirty());
}

// Walks one state through changes that can alter the answer: selection, search, edit, undo, filter
// and sort. The rule is that at least one row is shown and every shown row is selected, so an
// empty view gives false.
TEST(PlateListState, AllVisibleSelectedFollowsSelectionSearchAndFilter) {
  PlateListState state;
  EXPECT_FALSE(state.allVisibleSelected());  // nothing shown
  state.loadRows({row("AB1"), row("XY2"), row("AB3"), row("")}, "a.xlsx");
  const std::vector<PlateRow> rows = state.rows();
  EXPECT_FALSE(state.allVisibleSelected());
  state.toggleAll(true);
  EXPECT_TRUE(state.allVisibleSelected());
  state.toggleRow(rows[1].id);
  EXPECT_FALSE(state.allVisibleSelected());
  // The unselected row hidden by the search, then shown again.
  state.setSearch("ab");
  EXPECT_TRUE(state.allVisibleSelected());
  state.toggleRow(rows[2].id);
  EXPECT_FALSE(state.allVisibleSelected());
  state.toggleRow(rows[2].id);
  EXPECT_TRUE(state.allVisibleSelected());
  state.updateRow(rows[1].id, {.plate = "AB2"});  // the unselected row joins the search
  EXPECT_FALSE(state.allVisibleSelected());
  // XY2 gets its old plate back and is hidden again. The selection is as before, so AB1 and AB3
  // are once more the shown rows and both are selected.
  state.undo();
  EXPECT_TRUE(state.allVisibleSelected());
  state.setSearch("");
  EXPECT_FALSE(state.allVisibleSelected());
  // Only the row without plate has a message, and it is selected.
  state.setOnlyWithIssues(true);
  EXPECT_TRUE(state.allVisibleSelected());
  // The duplicate gives a message to both AB1 rows, so both join the problem rows. The first is
  // selected, the edited one is not, and that one row turns the answer to false.
  state.updateRow(rows[1].id, {.plate = "AB1"});  // now a duplicate, not selected
  EXPECT_FALSE(state.allVisibleSelected());
  state.setOnlyWithIssues(false);
  // Sorting changes positions but not which ids are selected, so one toggle of the remaining row
  // completes the selection.
  state.sortBy(PlateField::Plate, true);
  EXPECT_FALSE(state.allVisibleSelected());
  state.toggleRow(rows[1].id);
  EXPECT_TRUE(state.allVisibleSelected());
  state.setSearch("zzz");  // nothing shown
  EXPECT_FALSE(state.allVisibleSelected());
}
// The search text is trimmed and lower-cased, accented letters included, and then looked for
// anywhere inside plate, card, owner and status. So "v" finds all three rows through their status
// alone.
TEST(PlateListState, SearchMatchesPlateCardOwnerAndStoredStatus) {
  PlateListState state;
  // Carries the dates that "2024" would hit if start and end were searched, and the inactive
  // status that tells "inactive" apart from "active".
  PlateRow dated = row("ZZZ", "", "Nadie", "Inactive");
  dated.start = "2024-01-01 00:00:00";
  dated.end = "2024-12-31 23:59:59";
  state.loadRows({row("1234abc", "77", "José Núñez"), row("5678XYZ", "12", "STRASSE"), dated}, "a.xlsx");
  // search, plates shown
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {"1234abc", "5678XYZ", "ZZZ"}},
      {"   ", {"1234abc", "5678XYZ", "ZZZ"}},
      {" ABC ", {"1234abc"}},
      {"xyz", {"5678XYZ"}},
      {"77", {"1234abc"}},
      {"JOSÉ", {"1234abc"}},
      {"núñez", {"1234abc"}},
      {"active", {"1234abc", "5678XYZ", "ZZZ"}},  // "Inactive" holds it
      {"inactive", {"ZZZ"}},
      {"activa", {}},  // the label is not searched
      {"v", {"1234abc", "5678XYZ", "ZZZ"}},
      {"2024", {}},  // start and end are not searched
      {"ß", {}},     // lower-casing keeps "ss" apart from "ß"
      {"strasse", {"5678XYZ"}},
  };
  for (const auto& [search, plates] : cases) {
    state.setSearch(search);
    // The text is handed back as typed, spaces and capitals included; trimming and lower-casing
    // affect matching only.
    EXPECT_EQ(state.search(), search);
    EXPECT_EQ(visiblePlates(state), plates) << "search '" << search << "'";
  }
}

// A row's number is its place in the whole list. P5 is the sole row shown, at shown index 0, and
// is still number 5.
TEST(PlateListState, SearchedRowsKeepTheirNumbers) {
  PlateListState state;
  std::vector<PlateRow> rows;
  for (int index = 1; index <= 6; ++index) rows.push_back(row("P" + std::to_string(index)));
  state.loadRows(rows, "a.xlsx");
  state.setSearch("p5");
  ASSERT_EQ(state.visibleRows().size(), 1u);
  EXPECT_EQ(state.numberOf(state.rows()[state.visibleRows()[0]].id), 5u);
}

// The search is set before there are rows and must apply to those loaded later. The edit then
// brings in the second row, whose new plate "xabc" holds the text in the middle.
TEST(PlateListState, SearchSurvivesAnImportAndFollowsEdits) {
  PlateListState state;
  state.setSearch("abc");
  state.loadRows({row("ABC1"), row("XYZ2")}, "a.xlsx");
  EXPECT_EQ(visiblePlates(state), std::vector<std::string>{"ABC1"});
  RowChanges changes;
  changes.plate = "xabc";
  state.updateRow(state.rows()[1].id, changes);
  EXPECT_EQ(visiblePlates(state), (std::vector<std::string>{"ABC1", "xabc"}));
}

TEST(PlateListState, EditedVisibleRowsMatchAFreshFilter) {
  // Edits keep the visible rows up to date row by row; a fresh state over the
  // same rows filters from scratch. Both must agree after every edit.
  PlateListState state;
  std::vector<PlateRow> rows;
  // Every third row from 0 to 39 gets a KEY plate, which makes the 14 matches asserted below. The
  // others share the plate "P", and neither it nor the status holds "key".
  for (int index = 0; index < 40; ++index) rows.push_back(row(index % 3 == 0 ? "KEY" + std::to_string(index) : "P"));
  state.loadRows(rows, "a.xlsx");
  state.setSearch("key");
  ASSERT_EQ(state.visibleRows().size(), 14u);
  const char* const texts[] = {"key", "x", "KEY", "", "mon"};
  for (int step = 0; step < 60; ++step) {
    // 7 and 40 have no common factor, so 40 steps reach each of the original rows once instead of
    // circling among a few. Rows added on the way go to the end and are not picked.
    const std::size_t position = static_cast<std::size_t>(step * 7 % 40);
    RowChanges changes;
    // Owner edits matter because a row can match without its plate. At step 20 the row at position
    // 20, with plate "P", gets the owner "key" and joins; at step 3 the row at position 21 loses
    // its plate KEY21 and leaves.
    if (step % 4 == 0) {
      changes.owner = texts[step % 5];
    } else {
      changes.plate = texts[step % 5];
    }
    state.updateRow(state.rows()[position].id, changes);
    if (step % 10 == 5) state.addRow();
    if (step % 3 == 0) continue;  // several edits between reads, too
    // Loaded from the same rows with the same search, so its positions can be compared directly
    // with those of the edited state.
    PlateListState fresh;
    fresh.loadRows(state.rows(), "a.xlsx");
    fresh.setSearch("key");
    ASSERT_EQ(state.visibleRows(), fresh.visibleRows()) << "step " << step;
  }
}

TEST(PlateListState, IssuesKeptUpToDateByEditsMatchAFreshValidation) {
  // Edits of one field update the known issues row by row (a plate only
  // rechecks the rows sharing its old or new key); validating the same rows
  // from scratch must agree after every edit, undo and redo, with the
  // problem-rows filter on.
  PlateListState state;
  std::vector<PlateRow> rows;
  // Rows 0, 4, 8 and so on have no plate, and the rest cycle through P0 to P6. So the list starts
  // with both missing plates and groups of duplicates for the edits to join and break up.
  for (int index = 0; index < 30; ++index) rows.push_back(row(index % 4 == 0 ? "" : "P" + std::to_string(index % 7)));
  state.loadRows(rows, "a.xlsx");
  state.setOnlyWithIssues(true);
  // Plates that meet other rows' keys in other spellings, missing plates,
  // bad cards and reversed dates, one field at a time and several at once.
  const char* const plates[] = {"p1", " P2 ", "", "P9", "ß", "SS", "p3", "  "};
  const char* const texts[] = {"12", "1.5", "", "2030-01-01 00:00:00", "2020-01-01 00:00:00", "-"};
  for (int step = 0; step < 300; ++step) {
    // Steps of 7 over 30 rows come round to every position before repeating one, so the edits
    // reach all rows.
    const std::size_t position = static_cast<std::size_t>(step * 7 % 30);
    RowChanges changes;
    switch (step % 5) {
      case 0:
      case 1:
        changes.plate = plates[step % 8];
        break;
      case 2:
        changes.card = texts[step % 6];
        break;
      case 3:
        changes.end = texts[(step / 5) % 6];
        break;
      default:
        // Plate and start change in one call, so the plate's duplicate group and the row's own
        // date check have to be brought up to date together.
        changes.plate = plates[(step / 5) % 8];
        changes.start = texts[step % 6];
        break;
    }
    // The last argument is varied as well: 0 on each seventh step, otherwise a value shared by
    // neighbouring steps, such as 2 for steps 3 to 5.
    state.updateRow(state.rows()[position].id, changes, step % 7 == 0 ? 0 : 1 + step / 3);
    if (step % 11 == 3) state.undo();
    // Mostly undo and redo fall on different steps, with edits in between. On steps 69 and 212
    // both run, so there the redo directly follows the undo.
    if (step % 13 == 4) state.redo();
    // Gives two rows the same plate in a single operation, so they become duplicates of each other
    // and of any row that already has that key.
    if (step % 17 == 0) state.setField({state.rows()[1].id, state.rows()[2].id}, PlateField::Plate, "P1");
    if (step % 3 == 0) continue;  // several edits between reads, too
    ASSERT_EQ(state.issues(), validateRows(state.rows())) << "step " << step;
    ASSERT_EQ(state.missingCount(), countMissingPlates(state.issues())) << "step " << step;
    // With no search set and the filter on, the shown rows are exactly those with an issue, in
    // list order. Collecting them through hasIssues checks the lookup by row and the filter
    // against each other.
    std::vector<std::size_t> withIssues;
    for (std::size_t at = 0; at < state.rows().size(); ++at) {
      if (state.hasIssues(state.rows()[at].id)) withIssues.push_back(at);
    }
    ASSERT_EQ(state.visibleRows(), withIssues) << "step " << step;
  }
}

TEST(PlateListState, BookkeepingAfterRandomOperationsMatchesAListBuiltAfresh) {
  // Every operation keeps the positions, issues, duplicate groups, counts,
  // selection and shown rows up to date by itself; a list loaded afresh from the same rows,
  // with the same search and filter, must agree after every step of a
  // seeded random sequence of edits, undo, redo, sorts, inserts and deletes.
  const char* const plates[] = {"AB1", "ab1", " AB1 ", "", "CD2", "cd2", "ÑU", "ñu", "EF3", "  "};
  const char* const cardTexts[] = {"", "7", "1.5", "12"};
  const char* const owners[] = {"Ana", "ana grupo", "Núñez", ""};
  const char* const searches[] = {"", "a", "ab", "ab1", "b", "ñ", "ñu", "grupo", "1"};
  const PlateField sortable[] = {PlateField::Plate, PlateField::Card, PlateField::Owner, PlateField::End};
  // Fixed seeds give the generator the same numbers in every run, and the failure text names seed
  // and step, which is enough to find the failing operation again.
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    // Takes the array by reference so that std::size still knows its length; a pointer would have
    // lost it.
    const auto pick = [&random](const auto& options) { return std::string(options[random() % std::size(options)]); };
    PlateListState state;
    std::vector<PlateRow> rows;
    for (int index = 0; index < 12; ++index) rows.push_back(row(pick(plates), pick(cardTexts), pick(owners)));
    state.loadRows(rows, "a.xlsx");
    for (int step = 0; step < 600; ++step) {
      // Needs a non-empty list, since the remainder by a size of 0 is undefined; the first branch
      // below takes the empty case before any call. The id is returned as a copy and stays usable
      // when the operation moves the rows.
      const auto someId = [&]() { return state.rows()[random() % state.rows().size()].id; };
      const unsigned action = random() % 16;
      if (state.rows().empty() || action == 0) {
        state.addRow();
      } else if (action <= 4) {
        RowChanges changes;
        // Each field is drawn separately, so an edit may touch several fields, one, or none at
        // all. An end of "" clears the date, while an unset end leaves it as it was.
        if (random() % 2 == 0) changes.plate = pick(plates);
        if (random() % 3 == 0) changes.card = pick(cardTexts);
        if (random() % 3 == 0) changes.owner = pick(owners);
        if (random() % 4 == 0) changes.end = random() % 2 == 0 ? "2020-01-01 00:00:00" : "";
        state.updateRow(someId(), changes, random() % 3);
      } else if (action == 5) {
        state.undo();
      } else if (action == 6) {
        state.redo();
      } else if (action == 7) {
        state.sortBy(sortable[random() % std::size(sortable)], random() % 2 == 0);
      } else if (action == 8) {
        state.duplicateRow(someId());
      } else if (action == 9 && state.rows().size() > 4) {
        state.deleteRows({someId(), someId()});
      } else if (action == 10) {
        // The second row brings the card "x", which is not an integer, so appending adds a card
        // issue besides any duplicate or missing plates.
        state.appendRows({row(pick(plates)), row(pick(plates), "x")});
      } else if (action == 11) {
        state.setField({someId(), someId()}, PlateField::Plate, pick(plates));
      } else if (action == 12 || action == 13) {
        state.setSearch(pick(searches));
      } else if (action == 14) {
        state.setOnlyWithIssues(!state.onlyWithIssues());
      } else if (random() % 4 == 0) {
        state.toggleAll(random() % 2 == 0);
      } else {
        state.toggleRow(someId());
      }
      // Reads happen on even steps only, so the updates of two operations can pile up before
      // anything is compared.
      if (step % 2 == 1) continue;  // several operations between reads, too
      const std::string at = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      const IssuesMap expected = validateRows(state.rows());
      ASSERT_EQ(state.issues(), expected) << at;
      ASSERT_EQ(state.issueRowCount(), expected.size()) << at;
      ASSERT_EQ(state.missingCount(), countMissingPlates(expected)) << at;
      // Duplicates are worked out here by position, counting from 0, while duplicateNumberOf
      // answers with row numbers counting from 1. Hence the + 1 below: a twin at position 4 is
      // expected as number 5. A row without an entry must give no number.
      const RowFindings findings = validatePlateRows(PlateRecordSource(state.rows()));
      const auto twins = duplicateTwins(PlateRecordSource(state.rows()), findings);
      for (std::size_t position = 0; position < state.rows().size(); ++position) {
        const PlateId& id = state.rows()[position].id;
        ASSERT_EQ(state.numberOf(id), position + 1) << at;
        const auto twin = twins.find(position);
        ASSERT_EQ(state.duplicateNumberOf(id),
                  twin == twins.end() ? std::nullopt : std::optional<std::size_t>(twin->second + 1))
            << at;
      }
      // The selection: flags by row, the rows the search or filter hides.
      std::size_t hiddenSelected = 0;
      // Gathered in list order, which is what selectedRows must return, unlike the joining order
      // of selected(). The comparison is by address, so the result has to point at the state's own
      // rows, not at copies.
      std::vector<const PlateRow*> selectedInOrder;
      for (std::size_t position = 0; position < state.rows().size(); ++position) {
        const PlateRow& listRow = state.rows()[position];
        const bool selected =
            std::find(state.selected().begin(), state.selected().end(), listRow.id) != state.selected().end();
        ASSERT_EQ(state.isSelected(listRow.id), selected) << at;
        if (!selected) continue;
        selectedInOrder.push_back(&listRow);
        if (!state.visibleIndexOf(listRow.id)) ++hiddenSelected;
      }
      // Fails if the selection still holds an id whose row is gone, or holds one twice: the loop
      // above meets every row once and would not notice either.
      ASSERT_EQ(selectedInOrder.size(), state.selected().size()) << at;
      ASSERT_EQ(state.selectedRows(), selectedInOrder) << at;
      ASSERT_EQ(state.hiddenSelectedCount(), hiddenSelected) << at;
      // Built from the rows alone, with search and filter set afterwards, so it shares none of the
      // running history of undo, sorts and edits.
      PlateListState fresh;
      fresh.loadRows(state.rows(), "a.xlsx");
      fresh.setSearch(state.search());
      fresh.setOnlyWithIssues(state.onlyWithIssues());
      ASSERT_EQ(state.visibleRows(), fresh.visibleRows()) << at;
      ASSERT_EQ(state.activeCount(), fresh.activeCount()) << at;
    }
  }
}

TEST(PlateListState, ShownIndexOfARowAndTheNextShownRowWithAMessage) {
  // Rows 0..5; plates empty at 1 and 4 (a message each); the search hides 2 and 4.
  PlateListState state;
  state.loadRows({row("K1A"), row(""), row("X1"), row("K1B"), row(""), row("K1C")}, "a.xlsx");
  state.setSearch("k");
  RowChanges keep;
  keep.owner = "k";
  // Row 1 has no plate to match "k", so the owner brings it into view. Its missing plate still
  // gives it a message, which makes it the one shown row with a problem.
  state.updateRow(state.rows()[1].id, keep);
  // Shown: 0 (KA), 1 (no plate, owner k), 3 (KB), 5 (KC).
  const std::pair<std::size_t, std::optional<std::size_t>> shownIndexes[] = {
      {0, 0}, {1, 1}, {2, std::nullopt}, {3, 2}, {4, std::nullopt}, {5, 3}};
  for (const auto& [position, shown] : shownIndexes) {
    EXPECT_EQ(state.visibleIndexOf(state.rows()[position].id), shown) << "row " << position;
  }
  EXPECT_EQ(state.visibleIndexOf(PlateId{}), std::nullopt);

  // from, backwards, next shown index with a message (only shown index 1 has one)
  const std::tuple<std::optional<std::size_t>, bool, std::optional<std::size_t>> next[] = {
      {std::nullopt, false, 1},
      {std::nullopt, true, 1},
      {0, false, 1},
      {1, false, 1},
      {1, true, 1},
      {3, false, 1},
      {3, true, 1},
      {99, false, 1},
  };
  for (const auto& [from, backwards, expected] : next) {
    EXPECT_EQ(state.nextIssueIndex(from, backwards), expected);
  }
  // Two shown rows with messages: the search goes round in either direction.
  state.updateRow(state.rows()[5].id, RowChanges{.card = "x"});
  EXPECT_EQ(state.nextIssueIndex(1, false), 3u);
  EXPECT_EQ(state.nextIssueIndex(3, false), 1u);
  EXPECT_EQ(state.nextIssueIndex(1, true), 3u);
  EXPECT_EQ(state.nextIssueIndex(2, true), 1u);
  EXPECT_EQ(state.nextIssueIndex(std::nullopt, true), 3u);
  // No shown row with a message, and no shown row at all.
  state.setSearch("kb");
  EXPECT_EQ(state.nextIssueIndex(std::nullopt, false), std::nullopt);
  state.setSearch("zzz");
  EXPECT_EQ(state.nextIssueIndex(std::nullopt, false), std::nullopt);
}

// The callback would refuse if it were called, so a result of true together with a count of 0
// shows that a list without changes is dropped unasked. File name and search go with it.
TEST(PlateListState, NewListWithoutChangesAsksNothing) {
  PlateListState state;
  state.setSearch("x");
  state.loadRows({row("A")}, "a.xlsx");
  int asked = 0;
  EXPECT_TRUE(state.newList(answer(false, &asked)));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(state.rows().empty());
  EXPECT_FALSE(state.fileName().has_value());
  EXPECT_EQ(state.search(), "");
  EXPECT_FALSE(state.dirty());
}

// addRow supplies both the unsaved change and a selected row, so the refusal has something to
// preserve. Both callbacks share one counter, which reaches 2 at the end because the null callback
// in between asks nobody.
TEST(PlateListState, NewListWithChangesAsksAndCancelKeepsEverything) {
  PlateListState state;
  state.loadRows({row("A"), row("B")}, "a.xlsx");
  state.addRow();
  state.setSearch("a");
  const std::vector<PlateId> selected = state.selected();
  int asked = 0;
  EXPECT_FALSE(state.newList(answer(false, &asked)));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(state.rowCount(), 3u);
  EXPECT_EQ(state.selected(), selected);
  EXPECT_EQ(state.search(), "a");
  EXPECT_TRUE(state.dirty());
  // Nobody to ask counts as a cancel.
  EXPECT_FALSE(state.newList(nullptr));
  EXPECT_EQ(state.rowCount(), 3u);

  EXPECT_TRUE(state.newList(answer(true, &asked)));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(state.rows().empty());
  EXPECT_TRUE(state.selected().empty());
  EXPECT_FALSE(state.dirty());
}

// Selecting and searching are not changes to the list. Exporting clears the flag but keeps the
// rows and the name of the imported file, and the next change sets it again.
TEST(PlateListState, DirtyFlag) {
  PlateListState state;
  state.loadRows({row("A")}, "plantilla.xlsx");
  state.toggleAll(true);
  state.setSearch("a");
  EXPECT_FALSE(state.dirty());
  state.addRow();
  EXPECT_TRUE(state.dirty());
  state.markExported();
  EXPECT_FALSE(state.dirty());
  EXPECT_EQ(state.fileName(), "plantilla.xlsx");
  EXPECT_EQ(state.rowCount(), 2u);
  state.markDirty();
  EXPECT_TRUE(state.dirty());
}

// Revisions are compared with "greater than" because an operation may move one by more than a
// single step. Each new baseline is read after the previous change, so every check speaks for one
// operation.
TEST(PlateListState, RevisionsMoveOnlyWithTheirInputs) {
  PlateListState state;
  state.loadRows({row("A"), row("B")}, "a.xlsx");
  auto rowsRevision = state.rowsRevision();
  auto visibleRevision = state.visibleRevision();

  state.toggleRow(state.rows()[0].id);
  EXPECT_EQ(state.rowsRevision(), rowsRevision);
  EXPECT_EQ(state.visibleRevision(), visibleRevision);

  RowChanges changes;
  changes.owner = "Ana";
  state.updateRow(state.rows()[0].id, changes);
  EXPECT_GT(state.rowsRevision(), rowsRevision);
  rowsRevision = state.rowsRevision();

  state.setSearch("b");
  EXPECT_GT(state.visibleRevision(), visibleRevision);
  visibleRevision = state.visibleRevision();
  state.setSearch(" B ");  // the same key
  EXPECT_EQ(state.visibleRevision(), visibleRevision);

  EXPECT_EQ(visiblePlates(state), std::vector<std::string>{"B"});
  // Taken after the shown rows have been read, so that the next comparison measures the edit
  // alone.
  visibleRevision = state.visibleRevision();
  RowChanges joins;
  joins.owner = "Bob";
  state.updateRow(state.rows()[0].id, joins);  // now shown by the search
  EXPECT_GT(state.visibleRevision(), visibleRevision);
  EXPECT_EQ(visiblePlates(state), (std::vector<std::string>{"A", "B"}));
  visibleRevision = state.visibleRevision();
  // Puts the owner back to "Ana". Without the "b" of "Bob" row A no longer matches, so leaving the
  // view must move the revision just as joining it did.
  state.updateRow(state.rows()[0].id, changes);  // hidden again
  EXPECT_GT(state.visibleRevision(), visibleRevision);
  EXPECT_EQ(visiblePlates(state), std::vector<std::string>{"B"});
  visibleRevision = state.visibleRevision();

  // The new row has no "b" in its plate, card, owner or status, so the search hides it, yet the
  // visible revision moves. A higher revision therefore means the shown rows may differ, not that
  // they do.
  state.addRow();
  EXPECT_GT(state.rowsRevision(), rowsRevision);
  EXPECT_GT(state.visibleRevision(), visibleRevision);
}

}  // namespace
}  // namespace lpr

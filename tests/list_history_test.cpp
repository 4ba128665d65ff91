// Undo and redo of every change to the plate list: each operation undone
// gives back the list as it was (rows, order, texts, ids, file name), redo
// gives back the change, typing in one field is one step, and the dirty flag
// is clear exactly at the revision last loaded or exported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/plate_list_state.hpp"

namespace lpr {
namespace {

PlateRow row(std::string plate, std::string card = "", std::string status = "Active") {
  PlateFields fields;
  fields.plate = std::move(plate);
  fields.card = std::move(card);
  fields.status = std::move(status);
  return newPlateRow(std::move(fields));
}

// Everything history must give back: ids, every field, order, file name.
struct Snapshot {
  std::vector<std::string> rows;
  std::optional<std::string> fileName;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const PlateListState& state) {
  Snapshot result;
  for (const PlateRow& plateRow : state.rows()) {
    result.rows.push_back(plateRow.id.text() + "|" + plateRow.plate + "|" + plateRow.card + "|" + plateRow.owner + "|" +
                          plateRow.start + "|" + plateRow.end + "|" + plateRow.status);
  }
  result.fileName = state.fileName();
  return result;
}

std::vector<std::string> plates(const PlateListState& state) {
  std::vector<std::string> result;
  for (const PlateRow& plateRow : state.rows()) result.push_back(plateRow.plate);
  return result;
}

PlateListState loaded() {
  PlateListState state;
  state.loadRows({row("C", "3"), row("A", "1", "Inactive"), row("B", "2"), row(" ", "x")}, "lista.csv");
  return state;
}

std::vector<PlateId> ids(const PlateListState& state, std::initializer_list<std::size_t> positions) {
  std::vector<PlateId> result;
  for (const std::size_t position : positions) result.push_back(state.rows()[position].id);
  return result;
}

// Every kind of change: undo gives back the list before, redo the list after,
// and undo again the list before, with the derived values following.
TEST(ListHistory, EveryChangeUndoesAndRedoes) {
  using Change = std::function<void(PlateListState&)>;
  const std::pair<const char*, Change> changes[] = {
      {"addRow", [](PlateListState& s) { s.addRow(); }},
      {"updateRow",
       [](PlateListState& s) { s.updateRow(s.rows()[1].id, RowChanges{.plate = "Z", .end = "2025-01-01 00:00:00"}); }},
      {"duplicateRow", [](PlateListState& s) { s.duplicateRow(s.rows()[0].id); }},
      {"deleteRows",
       [](PlateListState& s) {
         s.deleteRows(ids(s, {0, 2, 3}));
       }},
      {"loadRows", [](PlateListState& s) { s.loadRows({row("N")}, "otra.xlsx"); }},
      {"newList", [](PlateListState& s) { s.newList([](std::string_view) { return true; }); }},
      {"appendRows",
       [](PlateListState& s) {
         s.appendRows({row("D"), row("E")});
       }},
      {"setField status",
       [](PlateListState& s) {
         s.setField(ids(s, {0, 1, 2}), PlateField::Status, "Inactive");
       }},
      {"setField start",
       [](PlateListState& s) {
         s.setField(ids(s, {1, 3}), PlateField::Start, "2024-01-01 00:00:00");
       }},
      {"setFields dates",
       [](PlateListState& s) {
         s.setFields(ids(s, {0, 2}), {{PlateField::Start, ""}, {PlateField::End, "2020-01-01 00:00:00"}});
       }},
      {"sortBy plate", [](PlateListState& s) { s.sortBy(PlateField::Plate, false); }},
      {"sortBy card descending", [](PlateListState& s) { s.sortBy(PlateField::Card, true); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    PlateListState state = loaded();
    state.updateRow(state.rows()[0].id, RowChanges{.owner = "antes"});
    const Snapshot before = snapshot(state);
    const std::size_t missingBefore = state.missingCount(), activeBefore = state.activeCount();
    change(state);
    const Snapshot after = snapshot(state);
    const std::size_t missingAfter = state.missingCount(), activeAfter = state.activeCount();
    ASSERT_NE(before, after);
    ASSERT_TRUE(state.canUndo());
    state.undo();
    EXPECT_EQ(snapshot(state), before);
    EXPECT_EQ(state.missingCount(), missingBefore);
    EXPECT_EQ(state.activeCount(), activeBefore);
    EXPECT_TRUE(state.canRedo());
    state.redo();
    EXPECT_EQ(snapshot(state), after);
    EXPECT_EQ(state.missingCount(), missingAfter);
    EXPECT_EQ(state.activeCount(), activeAfter);
    state.undo();
    EXPECT_EQ(snapshot(state), before);
    for (const PlateId& id : state.selected()) EXPECT_TRUE(state.numberOf(id).has_value());
  }
}

TEST(ListHistory, UndoAcrossAnImportGivesBackTheEditedListAndItsFileName) {
  PlateListState state = loaded();
  state.updateRow(state.rows()[0].id, RowChanges{.plate = "EDITADA"});
  state.loadRows({row("NUEVA")}, "segunda.xlsx");
  EXPECT_FALSE(state.dirty());
  state.undo();
  EXPECT_EQ(plates(state), (std::vector<std::string>{"EDITADA", "A", "B", " "}));
  EXPECT_EQ(state.fileName(), "lista.csv");
  EXPECT_TRUE(state.dirty());
  state.undo();
  EXPECT_EQ(plates(state), (std::vector<std::string>{"C", "A", "B", " "}));
  // The list as loaded from lista.csv, but the last load was segunda.xlsx.
  EXPECT_TRUE(state.dirty());
  state.redo();
  state.redo();
  EXPECT_EQ(plates(state), (std::vector<std::string>{"NUEVA"}));
  EXPECT_EQ(state.fileName(), "segunda.xlsx");
  EXPECT_FALSE(state.dirty());
}

TEST(ListHistory, ANewChangeClearsRedo) {
  PlateListState state = loaded();
  state.addRow();
  state.undo();
  ASSERT_TRUE(state.canRedo());
  state.updateRow(state.rows()[0].id, RowChanges{.card = "9"});
  EXPECT_FALSE(state.canRedo());
  state.redo();  // nothing to redo: nothing changes
  EXPECT_EQ(state.rowCount(), 4u);
}

TEST(ListHistory, TypingInOneFieldIsOneStep) {
  PlateListState state = loaded();
  const PlateId id = state.rows()[1].id;
  for (const char* typed : {"A1", "A12", "A123"}) state.updateRow(id, RowChanges{.plate = typed}, 7);
  // Another field with the same session, then a new session in the same field.
  state.updateRow(id, RowChanges{.card = "10"}, 7);
  state.updateRow(id, RowChanges{.plate = "A1234"}, 8);
  state.updateRow(id, RowChanges{.plate = "A12345"}, 8);
  EXPECT_EQ(state.history().undoCount(), 4u);  // load, plate, card, plate
  state.undo();
  EXPECT_EQ(state.rows()[1].plate, "A123");
  state.undo();
  EXPECT_EQ(state.rows()[1].card, "1");
  state.undo();
  EXPECT_EQ(state.rows()[1].plate, "A");
  EXPECT_FALSE(state.dirty());
  // Typing never continues a step that was undone and redone.
  state.redo();
  state.updateRow(id, RowChanges{.plate = "A1239"}, 7);
  state.undo();
  EXPECT_EQ(state.rows()[1].plate, "A123");
}

TEST(ListHistory, DirtyIsClearAtTheLastExportedAndTheLastLoadedRevisions) {
  PlateListState state = loaded();
  state.updateRow(state.rows()[0].id, RowChanges{.plate = "EXPORTADA"});
  state.markExported();
  state.updateRow(state.rows()[0].id, RowChanges{.plate = "OTRA"});
  state.loadRows({row("N")}, "segunda.csv");
  state.undo();
  EXPECT_TRUE(state.dirty());
  state.undo();
  EXPECT_FALSE(state.dirty());  // as exported
  state.undo();
  EXPECT_TRUE(state.dirty());  // as first loaded, but neither the last load nor the export
  state.redo();
  state.redo();
  state.redo();
  EXPECT_FALSE(state.dirty());  // the last load
}

TEST(ListHistory, DirtyIsClearExactlyAtTheExportedRevision) {
  PlateListState state = loaded();
  const PlateId id = state.rows()[0].id;
  state.updateRow(id, RowChanges{.plate = "X"}, 1);
  state.updateRow(id, RowChanges{.plate = "XY"}, 1);
  state.markExported();
  EXPECT_FALSE(state.dirty());
  // Typing goes on in the same field after the export: a step of its own,
  // so undo comes back to the exported text.
  state.updateRow(id, RowChanges{.plate = "XYZ"}, 1);
  EXPECT_TRUE(state.dirty());
  state.undo();
  EXPECT_EQ(state.rows()[0].plate, "XY");
  EXPECT_FALSE(state.dirty());
  state.undo();
  EXPECT_EQ(state.rows()[0].plate, "C");
  EXPECT_FALSE(state.dirty());  // as loaded
  state.addRow();
  EXPECT_TRUE(state.dirty());
  state.undo();
  EXPECT_FALSE(state.dirty());
  state.redo();
  EXPECT_TRUE(state.dirty());
}

TEST(ListHistory, NewListIsUndoneWithItsQuestionAnswered) {
  PlateListState state = loaded();
  state.addRow();
  state.setSearch("b");
  state.newList([](std::string_view) { return true; });
  EXPECT_EQ(state.rowCount(), 0u);
  state.undo();
  EXPECT_EQ(state.rowCount(), 5u);
  EXPECT_EQ(state.fileName(), "lista.csv");
  EXPECT_TRUE(state.dirty());
  EXPECT_EQ(state.search(), "");  // the search is not history
  // An empty list without a file name is emptied without a step.
  PlateListState empty;
  empty.newList([](std::string_view) { return true; });
  EXPECT_FALSE(empty.canUndo());
}

TEST(ListHistory, SelectionAndSearchAreNotSteps) {
  PlateListState state = loaded();
  const std::size_t steps = state.history().undoCount();
  state.toggleRow(state.rows()[0].id);
  state.toggleAll(true);
  state.setSearch("a");
  state.setOnlyWithIssues(true);
  EXPECT_EQ(state.history().undoCount(), steps);
}

TEST(ListHistory, UndoingADeletionPutsRowsBackInPlaceSelected) {
  PlateListState state = loaded();
  const auto doomed = ids(state, {0, 2});
  state.deleteRows(doomed);
  EXPECT_EQ(plates(state), (std::vector<std::string>{"A", " "}));
  state.undo();
  EXPECT_EQ(plates(state), (std::vector<std::string>{"C", "A", "B", " "}));
  EXPECT_EQ(state.selected(), doomed);
  EXPECT_EQ(state.numberOf(doomed[1]), 3u);
  // Undoing an addition takes the row out and empties the selection.
  state.addRow();
  state.undo();
  EXPECT_TRUE(state.selected().empty());
}

TEST(ListHistory, SetFieldChangesOnlyRowsThatDifferAsOneStep) {
  PlateListState state = loaded();
  const std::size_t steps = state.history().undoCount();
  state.setField(ids(state, {0, 2}), PlateField::Status, "Active");  // both already active
  EXPECT_EQ(state.history().undoCount(), steps);
  EXPECT_FALSE(state.dirty());
  state.setField(ids(state, {0, 1, 2}), PlateField::Status, "Inactive");
  EXPECT_EQ(state.activeCount(), 1u);
  EXPECT_TRUE(state.dirty());
  state.setField(ids(state, {0, 1}), PlateField::End, "");
  EXPECT_EQ(state.history().undoCount(), steps + 1);  // ends were empty already
  state.undo();
  EXPECT_EQ(state.activeCount(), 3u);
  EXPECT_EQ(state.rows()[1].status, "Inactive");
}

TEST(ListHistory, OldestStepsAreForgottenBeyondTheLimit) {
  PlateListState state;
  for (std::size_t step = 0; step < ListHistory::kMaxSteps + 5; ++step) state.addRow();
  std::size_t undone = 0;
  while (state.canUndo()) {
    state.undo();
    ++undone;
  }
  EXPECT_EQ(undone, ListHistory::kMaxSteps);
  EXPECT_EQ(state.rowCount(), 5u);
  EXPECT_TRUE(state.dirty());
}

TEST(ListHistory, ReplacedListsAreForgottenBeyondTheByteBudget) {
  // Each import keeps the list it replaced; lists of long texts fill the
  // budget after a few imports, and the oldest are forgotten first.
  const std::string owner(1 << 20, 'x');  // 1 MiB a row
  const std::size_t rowsPerList = 16;
  PlateListState state;
  for (int import = 0; import < 24; ++import) {
    std::vector<PlateRow> rows;
    for (std::size_t index = 0; index < rowsPerList; ++index) {
      PlateRow plateRow = row("P" + std::to_string(import));
      plateRow.owner = owner;
      rows.push_back(std::move(plateRow));
    }
    state.loadRows(std::move(rows), "lista.csv");
  }
  EXPECT_LT(state.history().undoCount(), 17u);
  EXPECT_GT(state.history().undoCount(), 10u);
  std::size_t undone = 0;
  while (state.canUndo()) {
    state.undo();
    ++undone;
  }
  // Back at the list that the oldest kept import replaced.
  EXPECT_EQ(state.rows().front().plate, "P" + std::to_string(23 - undone));
  EXPECT_EQ(approximateBytes(FieldEdits{}), 0u);
}

TEST(ListHistory, AHeldRowWeighsTheTextOfEveryField) {
  const std::size_t emptyRow = approximateBytes(RowSet{{0}, {PlateRow{}}});
  for (const PlateFieldInfo& info : kPlateFields) {
    PlateRow held;
    fieldOf(held, info.field) = std::string(1000, 'x');
    EXPECT_GE(approximateBytes(RowSet{{0}, {held}}), emptyRow + 1000) << info.name;
  }
}

TEST(ListHistory, SortIsOneStepAndShowsItsColumnUntilTheNextChange) {
  PlateListState state = loaded();
  state.sortBy(PlateField::Plate, false);
  EXPECT_EQ(plates(state), (std::vector<std::string>{"A", "B", "C", " "}));
  EXPECT_EQ(state.sortColumn(), PlateField::Plate);
  EXPECT_EQ(state.numberOf(state.rows()[0].id), 1u);
  state.sortBy(PlateField::Plate, true);
  EXPECT_EQ(plates(state), (std::vector<std::string>{"C", "B", "A", " "}));
  EXPECT_TRUE(state.sortDescending());
  state.undo();
  EXPECT_EQ(plates(state), (std::vector<std::string>{"A", "B", "C", " "}));
  EXPECT_FALSE(state.sortColumn().has_value());
  state.undo();
  EXPECT_EQ(plates(state), (std::vector<std::string>{"C", "A", "B", " "}));
  EXPECT_FALSE(state.dirty());
}

TEST(ListHistory, ProblemRowsFilterCombinesWithTheSearchAndFollowsEdits) {
  PlateListState state;
  state.loadRows({row("1AAA", "1"), row("", "2"), row("1BBB", "x"), row("1AAB", "4")}, "l.csv");
  state.setOnlyWithIssues(true);
  EXPECT_EQ(state.visibleRows(), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(state.issueRowCount(), 2u);
  state.setSearch("1bbb");
  EXPECT_EQ(state.visibleRows(), (std::vector<std::size_t>{2}));
  state.setSearch("");
  state.updateRow(state.rows()[2].id, RowChanges{.card = "3"});
  EXPECT_EQ(state.visibleRows(), (std::vector<std::size_t>{1}));
  state.updateRow(state.rows()[3].id, RowChanges{.plate = "1AAA"});
  EXPECT_EQ(state.visibleRows(), (std::vector<std::size_t>{0, 1, 3}));
  state.undo();
  EXPECT_EQ(state.visibleRows(), (std::vector<std::size_t>{1}));
  state.setOnlyWithIssues(false);
  EXPECT_EQ(state.visibleRows().size(), 4u);
}

TEST(ListHistory, AppendRowsSelectsThemAndKeepsIdsUnique) {
  PlateListState state = loaded();
  std::vector<PlateRow> more{row("D"), row("E")};
  more[0].id = state.rows()[0].id;  // an id the list has already
  EXPECT_EQ(state.appendRows(std::move(more)), 2u);
  EXPECT_EQ(plates(state), (std::vector<std::string>{"C", "A", "B", " ", "D", "E"}));
  EXPECT_NE(state.rows()[4].id, state.rows()[0].id);
  EXPECT_EQ(state.selected(), ids(state, {4, 5}));
  EXPECT_EQ(state.fileName(), "lista.csv");
  EXPECT_TRUE(state.dirty());
  EXPECT_EQ(state.appendRows({}), 0u);
}

}  // namespace
}  // namespace lpr

// The one plate list being edited, with its selection, search text, file
// name and unexported-changes flag, its operations with their undo and redo
// history, and the values derived from it (recomputed only when their inputs
// change). Selection, search and the problem-rows filter are not history.
// The banner is the page's (list_session.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/issue_tracker.hpp"
#include "core/list_history.hpp"
#include "core/plate_field.hpp"
#include "core/plate_row.hpp"
#include "core/row_handles.hpp"
#include "core/validation.hpp"

namespace lpr {

// The changed fields of one updateRow call; fields left empty stay as they are.
using RowChanges = RecordFields<std::optional<std::string>>;

// The user-interface layer's yes/no question, answered true to go ahead.
using ConfirmQuestion = std::function<bool(std::string_view question)>;

inline constexpr std::string_view kNewListQuestion = "Hay cambios sin exportar. ¿Empezar una lista vacía?";

class PlateListState {
 public:
  // Fields.
  const std::vector<PlateRow>& rows() const { return rows_; }
  const std::vector<PlateId>& selected() const { return selectedOrder_; }  // in joining order
  bool isSelected(const PlateId& id) const;
  const std::string& search() const { return search_; }
  const std::optional<std::string>& fileName() const { return fileName_; }
  bool dirty() const { return dirty_; }
  bool onlyWithIssues() const { return onlyWithIssues_; }
  // The column the list was last sorted by, while no other change followed.
  std::optional<PlateField> sortColumn() const { return sortColumn_; }
  bool sortDescending() const { return sortDescending_; }
  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }
  const ListHistory& history() const { return history_; }

  // Derived values.
  // Every row's messages by id, built on demand (a check of the whole list;
  // the page asks row by row).
  IssuesMap issues() const;
  // The messages of one row; none for a row without any or not in the list.
  RowIssues issuesOf(const PlateId& id) const;
  std::size_t missingCount() const;
  const std::vector<std::size_t>& visibleRows() const;           // positions in rows(), list order
  std::optional<std::size_t> numberOf(const PlateId& id) const;  // 1-based position
  // For a row whose plate is duplicated, the number of the other row its
  // message names (see duplicateTwins); none for any other row.
  std::optional<std::size_t> duplicateNumberOf(const PlateId& id) const;
  // The same for a row whose card is repeated.
  std::optional<std::size_t> cardTwinNumberOf(const PlateId& id) const;
  std::size_t activeCount() const;
  std::size_t rowCount() const { return rows_.size(); }
  std::size_t issueRowCount() const;
  bool hasIssues(const PlateId& id) const;
  // The number of selected rows that the search or the problem-rows filter hides.
  std::size_t hiddenSelectedCount() const;
  // True when at least one row is shown and every shown row is selected.
  bool allVisibleSelected() const;
  // Index among the shown rows of the row with this id; none when hidden.
  std::optional<std::size_t> visibleIndexOf(const PlateId& id) const;
  // The index of the next shown row with a validation message after the
  // shown row `from` (before it when `backwards`), wrapping round; none when
  // no shown row has one. Without `from` (or past the end) the search starts
  // before the first shown row (after the last when backwards).
  std::optional<std::size_t> nextIssueIndex(std::optional<std::size_t> from, bool backwards) const;
  // The selected rows in list order.
  std::vector<const PlateRow*> selectedRows() const;

  // Bumped whenever rows() changes (content or order), and whenever
  // visibleRows() may have changed, so views can tell what to redraw.
  std::uint64_t rowsRevision() const { return rowsRevision_; }
  std::uint64_t visibleRevision() const { return visibleRevision_; }

  // Operations.
  void loadRows(std::vector<PlateRow> rows, std::string fileName);
  // Takes back the rows and file name of a recovery copy as unexported
  // changes, in one step of history.
  void restoreRows(std::vector<PlateRow> rows, std::optional<std::string> fileName);
  void addRow();
  // Typing in one field while it keeps the focus is one history step: calls
  // with the same non-zero typing session and the same row and field join
  // the step of the previous call.
  void updateRow(const PlateId& id, const RowChanges& changes, std::uint64_t typingSession = 0);
  void duplicateRow(const PlateId& id);
  void deleteRows(const std::vector<PlateId>& ids);
  void toggleRow(const PlateId& id);
  void toggleAll(bool tick);
  void setSearch(std::string text);
  // Returns true when the list was emptied (nothing to ask, or confirmed).
  bool newList(const ConfirmQuestion& confirm);
  void markDirty();
  void markExported();

  // Appends rows after the last one and selects them (adding a second file,
  // pasting); returns how many were appended. With none nothing changes.
  std::size_t appendRows(std::vector<PlateRow> rows);
  // Sets fields of every listed row to the same texts, as one step. Fields
  // that hold the text already are left alone; with nothing to change
  // nothing happens. Returns the number of rows changed.
  struct FieldText {
    PlateField field;
    std::string text;
  };
  std::size_t setFields(const std::vector<PlateId>& ids, const std::vector<FieldText>& texts);
  std::size_t setField(const std::vector<PlateId>& ids, PlateField field, const std::string& text) {
    return setFields(ids, {{field, text}});
  }
  // Sorts the whole list by a column, stably, as one step; the display
  // numbers and the export follow the new order.
  void sortBy(PlateField column, bool descending);
  // Shows only the rows with a validation message (within the search).
  void setOnlyWithIssues(bool only);
  // Undoes or redoes one step; the dirty flag is then clear exactly when
  // the list is back at the revision last loaded or the one last exported.
  void undo();
  void redo();
  // Names what the step just recorded did, for the banner of a later undo or redo.
  void nameLastStep(std::string action) { history_.nameLastStep(std::move(action)); }

 private:
  // Rows were replaced, inserted or removed: every derived value is stale.
  void rowsChanged();
  // The searched fields of the row at `position` changed: keeps the visible
  // rows up to date without filtering the whole list again.
  void rowContentChanged(std::size_t position);
  // One field of the row at `position` changed from `previous`: the caches
  // that read it.
  void fieldChanged(std::size_t position, PlateField field, std::string_view previous);
  // One validated field of one row changed: known issues are brought up to
  // date for the rows it concerns, without validating the whole list again.
  void rowIssuesChanged(std::size_t position, PlateField field, std::string_view previous);
  void issuesChanged();
  // A new step of history was recorded: the sort shown no longer holds.
  void recorded(ListChange change, std::uint64_t typingSession = 0);
  // Puts these rows and this file name in place of the whole list, as one
  // step of history, with nothing selected.
  void replaceList(std::vector<PlateRow> rows, std::optional<std::string> fileName);
  void applyChange(ListChange& change);
  void applyFieldEdits(FieldEdits& change);
  void applyRowSet(RowSet& change);
  void applyReordering(Reordering& change);
  void applyReplacedList(ReplacedList& change);
  // The list is now at a revision reached by undo or redo.
  void revisionReached();
  // Selects the rows at these ascending positions, in list order.
  void selectPositions(const std::vector<std::uint32_t>& positions);
  bool matchesSearch(const PlateRow& row) const;
  void clearSelection();
  void select(std::uint32_t handle, const PlateId& id);
  bool isSelectedAt(std::size_t position) const { return selectedFlags_[handles_.handleAt(position)] != 0; }
  void selectOnly(const PlateId& id);
  std::optional<std::size_t> positionOf(const PlateId& id) const;
  const IssueTracker& tracker() const;

  std::vector<PlateRow> rows_;
  std::vector<PlateId> selectedOrder_;
  std::vector<std::uint8_t> selectedFlags_;  // per row handle
  std::string search_;
  std::string searchKey_;  // search_ trimmed and lower-cased
  std::optional<std::string> fileName_;
  bool dirty_ = false;
  bool onlyWithIssues_ = false;
  std::optional<PlateField> sortColumn_;
  bool sortDescending_ = false;

  ListHistory history_;
  // The history revisions last loaded (or emptied by newList) and last
  // exported: at either, the list has no unexported changes.
  std::uint64_t loadedRevision_ = 0;
  std::uint64_t exportedRevision_ = 0;
  bool atCleanRevision() const {
    return history_.revision() == loadedRevision_ || history_.revision() == exportedRevision_;
  }

  std::uint64_t rowsRevision_ = 0;
  std::uint64_t visibleRevision_ = 0;

  // Every row's handle, kept by each operation (rebuilt when rows come or go).
  RowHandles handles_;
  // Caches of the derived values, rebuilt on first read after a change.
  mutable bool issuesStale_ = true;
  mutable IssueTracker issues_;
  mutable bool visibleStale_ = true;
  mutable std::vector<std::size_t> visible_;
  mutable std::string searchScratch_;
  mutable bool activeStale_ = true;
  mutable std::size_t activeCount_ = 0;
  // allVisibleSelected() as of these revisions of the visible rows and the selection.
  std::uint64_t selectionRevision_ = 0;
  mutable std::optional<std::pair<std::uint64_t, std::uint64_t>> allSelectedAt_;
  mutable bool allSelected_ = false;
};

}  // namespace lpr

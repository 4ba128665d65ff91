// The plate list being edited and its operations. Derived values are cached
// and rebuilt on first read after one of their inputs changed.
#include "core/plate_list_state.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>
#include <utility>

#include "core/list_sorting.hpp"
#include "core/text/text.hpp"

namespace lpr {
namespace {

// Bytes outside A-Z, including the non-negative range test's misses above 0x7F, come back as they
// were, so a multi-byte character is not altered.
char lowerAscii(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte; }

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// Whether the field, lower-cased, holds the non-empty lower-cased key. An
// ASCII field (nearly all) is compared byte by byte as it stands: its full
// lower-case mapping is the ASCII one.
bool containsLowerCased(std::string& scratch, std::string_view field, std::string_view key) {
  // A non-ASCII field is lower-cased whole into the scratch string, which is emptied first because
  // the mapping is appended to it. Reusing one string across fields avoids a new buffer for each.
  if (!isAscii(field)) {
    scratch.clear();
    appendLowerFull(scratch, field);
    return scratch.find(key) != std::string::npos;
  }
  // The bound is checked before the scan, and key.front() below needs the key to be non-empty;
  // matchesSearch returns early on an empty key.
  if (key.size() > field.size()) return false;
  const char first = key.front();
  // Both cases of the first byte are worked out once, so a start that cannot match is dropped
  // without entering the inner loop. The key is already lower-cased, so only the field's bytes
  // need lowering.
  const char firstUpper = first >= 'a' && first <= 'z' ? static_cast<char>(first - ('a' - 'A')) : first;
  // Written as a sum so that nothing is subtracted from an unsigned size. A field of 5 bytes and a
  // key of 3 give the starts 0, 1 and 2.
  for (std::size_t at = 0; at + key.size() <= field.size(); ++at) {
    if (field[at] != first && field[at] != firstUpper) continue;
    std::size_t matched = 1;
    while (matched < key.size() && lowerAscii(field[at + matched]) == key[matched]) ++matched;
    if (matched == key.size()) return true;
  }
  return false;
}

}  // namespace

// The tracker works by handle, so rows_ and handles_ must describe the same list when this is
// called. It is const for its callers and fills the mutable cache; a reference kept across a later
// change may see other contents.
const IssueTracker& PlateListState::tracker() const {
  if (issuesStale_) {
    issues_.rebuild(rows_, handles_);
    issuesStale_ = false;
  }
  return issues_;
}

IssuesMap PlateListState::issues() const {
  IssuesMap map;
  for (std::size_t position = 0; position < rows_.size(); ++position) {
    // Issues are stored by handle and not by position, which is what lets a reordering leave them
    // untouched. Each lookup goes from position to handle first.
    const std::uint32_t handle = handles_.handleAt(position);
    if (tracker().hasIssues(handle)) map.emplace(rows_[position].id, tracker().issuesOf(handle));
  }
  return map;
}

RowIssues PlateListState::issuesOf(const PlateId& id) const {
  const auto handle = handles_.handleOf(id);
  return handle ? tracker().issuesOf(*handle) : RowIssues{};
}

bool PlateListState::hasIssues(const PlateId& id) const {
  const auto handle = handles_.handleOf(id);
  return handle && tracker().hasIssues(*handle);
}

std::size_t PlateListState::issueRowCount() const { return tracker().issueRowCount(); }

std::size_t PlateListState::missingCount() const { return tracker().missingCount(); }

// A row matches as soon as one searched field holds the key. The key must lie within a single
// field; it is not matched across two of them.
bool PlateListState::matchesSearch(const PlateRow& row) const {
  if (searchKey_.empty()) return true;
  for (const PlateFieldInfo& info : kPlateFields) {
    if (info.searched && containsLowerCased(searchScratch_, fieldOf(row, info.field), searchKey_)) return true;
  }
  return false;
}

const std::vector<std::size_t>& PlateListState::visibleRows() const {
  if (visibleStale_) {
    visible_.clear();
    // With no filter at work every row will be shown, so the final size is known. With a filter
    // the result may be far smaller and nothing is reserved.
    if (searchKey_.empty() && !onlyWithIssues_) visible_.reserve(rows_.size());
    // The tracker is fetched once before the loop, which brings the issues up to date if they were
    // stale. Null means that the problem-rows filter is off.
    const IssueTracker* withIssues = onlyWithIssues_ ? &tracker() : nullptr;
    for (std::size_t index = 0; index < rows_.size(); ++index) {
      if (withIssues && !withIssues->hasIssues(handles_.handleAt(index))) continue;
      // Indexes are pushed in ascending order. The binary searches in rowContentChanged and
      // visibleIndexOf depend on this.
      if (matchesSearch(rows_[index])) visible_.push_back(index);
    }
    visibleStale_ = false;
  }
  return visible_;
}

void PlateListState::rowContentChanged(std::size_t position) {
  // Only this row can enter or leave the visible rows; with no search key it
  // stays visible (the problem-rows filter is kept by issuesChanged).
  if (searchKey_.empty()) return;
  // A stale list will be filtered afresh on the next read, so patching it would be wasted work.
  // The revision still moves so that views ask again.
  if (visibleStale_) {
    ++visibleRevision_;
    return;
  }
  // The lower bound serves as both the test for presence and the place to insert. With visible
  // rows {0, 2, 5} and position 3 it points at 5, so an insertion gives {0, 2, 3, 5} and keeps the
  // order.
  const auto at = std::lower_bound(visible_.begin(), visible_.end(), position);
  const bool wasVisible = at != visible_.end() && *at == position;
  const bool isVisible = matchesSearch(rows_[position]) && (!onlyWithIssues_ || hasIssues(rows_[position].id));
  // The row may have new text while the set of shown positions stays the same; visibleRevision_
  // then stands still and rowsRevision_ alone tells of the change.
  if (wasVisible == isVisible) return;
  if (isVisible) {
    visible_.insert(at, position);
  } else {
    visible_.erase(at);
  }
  ++visibleRevision_;
}

std::optional<std::size_t> PlateListState::positionOf(const PlateId& id) const { return handles_.positionOf(id); }

std::optional<std::size_t> PlateListState::numberOf(const PlateId& id) const {
  const auto position = positionOf(id);
  if (!position) return std::nullopt;
  return *position + 1;
}

std::optional<std::size_t> PlateListState::duplicateNumberOf(const PlateId& id) const {
  const auto handle = handles_.handleOf(id);
  if (!handle) return std::nullopt;
  // The tracker answers with a zero-based position, found through the handles as they are now, so
  // the number stays right after a sort. One is added for display.
  const auto twin = tracker().duplicateTwinOf(*handle, handles_);
  if (!twin) return std::nullopt;
  return *twin + 1;
}

std::optional<std::size_t> PlateListState::cardTwinNumberOf(const PlateId& id) const {
  const auto handle = handles_.handleOf(id);
  if (!handle) return std::nullopt;
  const auto twin = tracker().cardTwinOf(*handle, handles_);
  if (!twin) return std::nullopt;
  return *twin + 1;
}

std::size_t PlateListState::activeCount() const {
  if (activeStale_) {
    // Counted over the whole list, whatever the search or filter hides. A reordering does not mark
    // it stale, since the total does not depend on order.
    activeCount_ = static_cast<std::size_t>(
        std::count_if(rows_.begin(), rows_.end(), [](const PlateRow& row) { return row.status == kStatusActive; }));
    activeStale_ = false;
  }
  return activeCount_;
}

std::size_t PlateListState::hiddenSelectedCount() const {
  const auto& visible = visibleRows();
  // When every row is shown nothing can be hidden, so the count over the flags is skipped.
  if (visible.size() == rows_.size()) return 0;
  if (selectedOrder_.empty()) return 0;
  const auto shownSelected = static_cast<std::size_t>(
      std::count_if(visible.begin(), visible.end(), [this](std::size_t position) { return isSelectedAt(position); }));
  // This cannot go below zero: each selected row has one entry in selectedOrder_ and one flag, and
  // the shown ones are a subset of them. With 5 selected and 3 of them shown, the result is 2.
  return selectedOrder_.size() - shownSelected;
}

std::optional<std::size_t> PlateListState::visibleIndexOf(const PlateId& id) const {
  const auto position = positionOf(id);
  if (!position) return std::nullopt;
  // visibleRows() is in list order.
  const auto& visible = visibleRows();
  // A hidden position makes the lower bound stop at the next larger shown one or at the end, hence
  // both tests after it.
  const auto at = std::lower_bound(visible.begin(), visible.end(), *position);
  if (at == visible.end() || *at != *position) return std::nullopt;
  return static_cast<std::size_t>(at - visible.begin());
}

std::optional<std::size_t> PlateListState::nextIssueIndex(std::optional<std::size_t> from, bool backwards) const {
  const auto& visible = visibleRows();
  const std::size_t count = visible.size();
  if (count == 0) return std::nullopt;
  // `index` is where the search stands, `count` standing for "before the
  // first" going forwards and "after the last" going backwards.
  std::size_t index = from && *from < count ? *from : count;
  for (std::size_t step = 0; step < count; ++step) {
    if (backwards) {
      // Zero is turned into `count` before subtracting, so the unsigned index never wraps below
      // zero. With 4 shown rows, standing at 0 leads to 3, and the starting value 4 also leads to
      // 3.
      index = (index == 0 ? count : index) - 1;
    } else {
      // With 4 shown rows, both 3 and the starting value 4 lead to 0. The loop takes `count`
      // steps, so the starting row itself is tried last and is returned if it is the sole one with
      // issues.
      index = index + 1 >= count ? 0 : index + 1;
    }
    if (tracker().hasIssues(handles_.handleAt(visible[index]))) return index;
  }
  return std::nullopt;
}

// Walks the rows and not selectedOrder_, which is in joining order. The pointers refer into rows_,
// so they must not be kept across an operation that moves, inserts or removes rows.
std::vector<const PlateRow*> PlateListState::selectedRows() const {
  std::vector<const PlateRow*> rows;
  if (selectedOrder_.empty()) return rows;
  rows.reserve(selectedOrder_.size());
  for (std::size_t position = 0; position < rows_.size(); ++position) {
    if (isSelectedAt(position)) rows.push_back(&rows_[position]);
  }
  return rows;
}

bool PlateListState::allVisibleSelected() const {
  const auto& visible = visibleRows();
  // Fewer selected than shown rules out a full match without looking at any flag. For example, 3
  // selected and 5 shown is false at once.
  if (visible.empty() || selectedOrder_.size() < visible.size()) return false;
  // The selection holds distinct rows of the list only: with every row
  // shown, as many selected as shown means all of them.
  if (visible.size() == rows_.size()) return true;
  // The answer depends on which rows are shown and which are selected, so the pair of revisions
  // identifies it. Any code that changes either without bumping its revision would leave an old
  // answer here.
  const std::pair at{visibleRevision_, selectionRevision_};
  if (allSelectedAt_ != at) {
    allSelected_ =
        std::all_of(visible.begin(), visible.end(), [this](std::size_t position) { return isSelectedAt(position); });
    allSelectedAt_ = at;
  }
  return allSelected_;
}

void PlateListState::fieldChanged(std::size_t position, PlateField field, std::string_view previous) {
  // Validation and the search read the fields kPlateFields marks; the
  // active count reads the status.
  if (isValidatedField(field)) rowIssuesChanged(position, field, previous);
  if (field == PlateField::Status) activeStale_ = true;
  if (isSearchedField(field)) rowContentChanged(position);
}

void PlateListState::rowIssuesChanged(std::size_t position, PlateField field, std::string_view previous) {
  // Stale issues will be rebuilt from the whole list on the next read, which covers this edit too.
  // Updating them here would start from data that no longer fits.
  if (issuesStale_) return;
  issues_.fieldChanged(handles_.handleAt(position), rows_[position], field, previous);
  // The problem-rows filter reads the issues.
  if (onlyWithIssues_) {
    visibleStale_ = true;
    ++visibleRevision_;
  }
}

// The wholesale counterpart of rowIssuesChanged, used when too many fields changed to follow them
// one by one.
void PlateListState::issuesChanged() {
  issuesStale_ = true;
  // The problem-rows filter reads the issues.
  if (onlyWithIssues_) {
    visibleStale_ = true;
    ++visibleRevision_;
  }
}

void PlateListState::rowsChanged() {
  // Ids must be unique in the list: a repeated one gets a fresh id. The
  // selection flags follow the new handles.
  handles_.assign(rows_);
  selectedFlags_.assign(rows_.size(), 0);
  // Ids survive the change of handles, so selectedOrder_ is the source from which the flags are
  // restored. An id no longer in the list gets no flag but stays in selectedOrder_, which is why
  // operations that remove rows also clear the selection.
  for (const PlateId& id : selectedOrder_) {
    if (const auto handle = handles_.handleOf(id)) selectedFlags_[*handle] = 1;
  }
  ++rowsRevision_;
  issuesStale_ = true;
  activeStale_ = true;
  visibleStale_ = true;
  ++visibleRevision_;
}

bool PlateListState::isSelected(const PlateId& id) const {
  const auto handle = handles_.handleOf(id);
  return handle && selectedFlags_[*handle] != 0;
}

// Keeps the flag and the joining order in step. The row must not be selected already, or its id
// would be listed twice, and the caller must bump selectionRevision_, which clearSelection and
// toggleRow do.
void PlateListState::select(std::uint32_t handle, const PlateId& id) {
  selectedFlags_[handle] = 1;
  selectedOrder_.push_back(id);
}

void PlateListState::clearSelection() {
  ++selectionRevision_;
  // The flags are by handle; the rows may have moved since they were set.
  for (const PlateId& id : selectedOrder_) {
    // Only the flags of the selected rows are reset, so the cost follows the size of the selection
    // and not of the list.
    if (const auto handle = handles_.handleOf(id)) selectedFlags_[*handle] = 0;
  }
  selectedOrder_.clear();
}

void PlateListState::selectOnly(const PlateId& id) {
  clearSelection();
  if (const auto handle = handles_.handleOf(id)) select(*handle, id);
}

void PlateListState::recorded(ListChange change, std::uint64_t typingSession) {
  // The typing session passes to the history so that a later updateRow can find this step open.
  // Zero is the default for operations that are not typing.
  history_.record(std::move(change), typingSession);
  sortColumn_.reset();
}

void PlateListState::replaceList(std::vector<PlateRow> rows, std::optional<std::string> fileName) {
  // The old rows are moved into the history step, not copied. Until rowsChanged runs, handles_
  // still describes the old list, which lets clearSelection reset the old flags.
  ReplacedList previous{std::move(rows_), std::move(fileName_)};
  rows_ = std::move(rows);
  fileName_ = std::move(fileName);
  clearSelection();
  rowsChanged();
  // Recorded last, so the new list is complete before its revision exists; loadRows reads that
  // revision straight afterwards.
  recorded(std::move(previous));
}

void PlateListState::loadRows(std::vector<PlateRow> rows, std::string fileName) {
  replaceList(std::move(rows), std::move(fileName));
  // Must follow replaceList, which records a step. Taken earlier, it would name the revision
  // before the load and an undo would wrongly look like the clean state.
  loadedRevision_ = history_.revision();
  dirty_ = false;
}

void PlateListState::restoreRows(std::vector<PlateRow> rows, std::optional<std::string> fileName) {
  replaceList(std::move(rows), std::move(fileName));
  // The loaded and exported revisions are left alone, so the restored list counts as unexported
  // until an export or a return to one of them.
  dirty_ = true;
}

void PlateListState::addRow() {
  PlateFields fields;
  // The next card number is derived before the new row joins the list, from the existing rows
  // alone.
  fields.card = nextCardNumber(rows_);
  PlateRow row = newPlateRow(std::move(fields));
  const PlateId id = row.id;
  rows_.push_back(std::move(row));
  // Appended: no other row moves, so the handles, the issues and the
  // visible rows only grow.
  ++rowsRevision_;
  handles_.append(id);
  selectedFlags_.push_back(0);
  const std::size_t position = rows_.size() - 1;
  // Runs before the row is searched or selected, and is skipped when the issues are stale because
  // the rebuild will include the new row.
  if (!issuesStale_) issues_.rowAppended(rows_[position]);
  if (onlyWithIssues_) visibleStale_ = true;
  activeStale_ = true;
  // The new position is the largest, so pushing it at the end keeps visible_ ascending. With the
  // problem-rows filter on, the list was marked stale above, because the new row can also give
  // issues to other rows.
  if (!visibleStale_ && matchesSearch(rows_[position]) && !onlyWithIssues_) visible_.push_back(position);
  ++visibleRevision_;
  selectOnly(id);
  // An empty row store in the step means that the rows are in the list; undoing it makes
  // applyRowSet take this position out and hold the row.
  recorded(RowSet{{static_cast<std::uint32_t>(position)}, {}});
  markDirty();
}

void PlateListState::updateRow(const PlateId& id, const RowChanges& changes, std::uint64_t typingSession) {
  const auto position = positionOf(id);
  if (position) {
    PlateRow& row = rows_[*position];
    FieldEdits edits;
    for (const PlateFieldInfo& info : kPlateFields) {
      // An absent value leaves the field alone, while an empty string is a real change that clears
      // it.
      const std::optional<std::string>& text = fieldOf(changes, info.field);
      if (text) edits.edits.push_back({static_cast<std::uint32_t>(*position), info.field, *text});
    }
    // More typing in the field of the previous step, with no export since:
    // the step keeps its first text and the field takes the new one.
    HistoryStep* open = atCleanRevision() ? nullptr : history_.openTypingStep(typingSession);
    FieldEdits* openEdits = open ? std::get_if<FieldEdits>(&open->change) : nullptr;
    const bool joins = openEdits && edits.edits.size() == 1 && openEdits->edits.size() == 1 &&
                       openEdits->edits[0].position == *position && openEdits->edits[0].field == edits.edits[0].field;
    ++rowsRevision_;
    // Each edit then holds the text it replaced (what a new step keeps).
    for (auto& edit : edits.edits) {
      // After the swap the row has the new text and the edit has the old one, which fieldChanged
      // needs as `previous`. Typing "AB" over "A" records "A"; going on to "ABC" joins, the local
      // edit with "AB" is dropped, and undo returns to "A".
      std::swap(fieldOf(row, edit.field), edit.text);
      fieldChanged(*position, edit.field, edit.text);
    }
    if (!joins && !edits.edits.empty()) {
      recorded(std::move(edits), typingSession);
    } else if (joins) {
      sortColumn_.reset();
    }
  }
  markDirty();
}

void PlateListState::duplicateRow(const PlateId& id) {
  if (const auto position = positionOf(id)) {
    const PlateRow& original = rows_[*position];
    // The fields are copied out before the insertion, which may move the rows and leave `original`
    // dangling. newPlateRow then supplies the copy's own id.
    PlateFields fields = original;
    fields.card = nextCardNumber(rows_);
    PlateRow copy = newPlateRow(std::move(fields));
    const PlateId copyId = copy.id;
    // An insertion in the middle shifts the later rows, so the cheap path of addRow does not apply
    // and rowsChanged rebuilds everything. A copy of the row at position 2 goes to position 3.
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(*position + 1), std::move(copy));
    rowsChanged();
    selectOnly(copyId);
    recorded(RowSet{{static_cast<std::uint32_t>(*position + 1)}, {}});
  }
  markDirty();
}

void PlateListState::deleteRows(const std::vector<PlateId>& ids) {
  if (ids.empty()) return;
  // Marking by position makes repeated ids harmless and drops unknown ones. It also lets one pass
  // remove the rows, where erasing them singly would shift the rest each time.
  std::vector<std::uint8_t> doomed(rows_.size(), 0);  // by position
  for (const PlateId& id : ids) {
    if (const auto position = positionOf(id)) doomed[*position] = 1;
  }
  RowSet removed;
  std::vector<PlateRow> kept;
  kept.reserve(rows_.size());
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    if (doomed[index] != 0) {
      // Positions are those before the removal and come out ascending, as applyRowSet needs to put
      // the rows back. Deleting b and d from a, b, c, d, e stores {1, 3}.
      removed.positions.push_back(static_cast<std::uint32_t>(index));
      removed.rows.push_back(std::move(rows_[index]));
    } else {
      kept.push_back(std::move(rows_[index]));
    }
  }
  // Done even when no id was found: the loop has moved each row into `kept`, which then has the
  // same rows in the same order.
  rows_ = std::move(kept);
  if (!removed.positions.empty()) {
    rowsChanged();
    recorded(std::move(removed));
  }
  clearSelection();
  markDirty();
}

std::size_t PlateListState::appendRows(std::vector<PlateRow> rows) {
  if (rows.empty()) return 0;
  RowSet added;
  added.positions.reserve(rows.size());
  rows_.reserve(rows_.size() + rows.size());
  for (PlateRow& row : rows) {
    // The size before each push is the position the row will take. Appending 2 rows to a list of 3
    // gives {3, 4}.
    added.positions.push_back(static_cast<std::uint32_t>(rows_.size()));
    rows_.push_back(std::move(row));
  }
  rowsChanged();
  // Selection goes by position after rowsChanged, because a repeated id may just have been
  // replaced and the ids passed in can no longer be relied on.
  selectPositions(added.positions);
  const std::size_t count = added.positions.size();
  recorded(std::move(added));
  markDirty();
  return count;
}

std::size_t PlateListState::setFields(const std::vector<PlateId>& ids, const std::vector<FieldText>& texts) {
  FieldEdits edits;
  std::size_t changedRows = 0;
  for (const PlateId& id : ids) {
    const auto position = positionOf(id);
    if (!position) continue;
    const std::size_t editsBefore = edits.edits.size();
    for (const FieldText& change : texts) {
      // Equal texts make no edit, so a call that would change nothing leaves no step in the
      // history and does not touch the dirty flag.
      if (fieldOf(rows_[*position], change.field) == change.text) continue;
      edits.edits.push_back({static_cast<std::uint32_t>(*position), change.field, change.text});
    }
    if (edits.edits.size() != editsBefore) ++changedRows;
  }
  if (edits.edits.empty()) return 0;
  // Applying swaps the texts, so the edits recorded on the next line already hold what undo must
  // put back.
  applyFieldEdits(edits);
  recorded(std::move(edits));
  markDirty();
  return changedRows;
}

void PlateListState::sortBy(PlateField column, bool descending) {
  Reordering reordering{sortOrder(rows_, column, descending)};
  bool moved = false;
  for (std::size_t index = 0; index < reordering.order.size() && !moved; ++index) {
    // An order of 0, 1, 2 and so on means the list is sorted already. No step is recorded then,
    // but the column is still shown as the sorted one.
    moved = reordering.order[index] != index;
  }
  if (moved) {
    applyReordering(reordering);
    recorded(std::move(reordering));
    markDirty();
  }
  // Set after recorded(), which clears the sort column; the other way round the mark would be
  // lost.
  sortColumn_ = column;
  sortDescending_ = descending;
}

void PlateListState::setOnlyWithIssues(bool only) {
  if (only == onlyWithIssues_) return;
  onlyWithIssues_ = only;
  visibleStale_ = true;
  ++visibleRevision_;
}

void PlateListState::undo() {
  HistoryStep* step = history_.takeUndo();
  if (step == nullptr) return;
  // The step is changed in place into its own opposite, so the same stored step serves the next
  // redo. This is why each apply method takes its change by non-const reference.
  applyChange(step->change);
  revisionReached();
}

void PlateListState::redo() {
  HistoryStep* step = history_.takeRedo();
  if (step == nullptr) return;
  applyChange(step->change);
  revisionReached();
}

void PlateListState::revisionReached() {
  // Must run after takeUndo or takeRedo has moved the history to the new revision, as the
  // comparison reads the current one.
  dirty_ = !atCleanRevision();
  sortColumn_.reset();
}

void PlateListState::applyChange(ListChange& change) {
  // The visitor handles one concrete type per instantiation. A new kind of change needs its own
  // line here, since one that matches none of the tests would compile and do nothing.
  std::visit(
      [this](auto& concrete) {
        using Change = std::decay_t<decltype(concrete)>;
        if constexpr (std::is_same_v<Change, FieldEdits>) applyFieldEdits(concrete);
        if constexpr (std::is_same_v<Change, RowSet>) applyRowSet(concrete);
        if constexpr (std::is_same_v<Change, Reordering>) applyReordering(concrete);
        if constexpr (std::is_same_v<Change, ReplacedList>) applyReplacedList(concrete);
      },
      change);
}

void PlateListState::applyFieldEdits(FieldEdits& change) {
  // A few edits keep the caches that they do not touch; many rebuild them.
  constexpr std::size_t kEditsKeptIncremental = 16;
  ++rowsRevision_;
  const bool few = change.edits.size() <= kEditsKeptIncremental;
  bool validated = false, status = false, searched = false;
  for (FieldEdits::Edit& edit : change.edits) {
    // Swapping is its own reverse: running the same edits again puts the former texts back.
    std::swap(fieldOf(rows_[edit.position], edit.field), edit.text);
    if (few) {
      fieldChanged(edit.position, edit.field, edit.text);
      continue;
    }
    validated = validated || isValidatedField(edit.field);
    status = status || edit.field == PlateField::Status;
    searched = searched || isSearchedField(edit.field);
  }
  // On the many-edits path the caches are marked once after the loop. issuesChanged may already
  // have marked the visible rows stale, and the test below then avoids a second bump.
  if (validated) issuesChanged();
  if (status) activeStale_ = true;
  if (searched && !visibleStale_) {
    visibleStale_ = true;
    ++visibleRevision_;
  }
}

void PlateListState::applyRowSet(RowSet& change) {
  // Whether the step holds rows tells the direction, so addition and removal share one type. An
  // addition starts empty and a deletion starts full, and each call switches the state.
  if (change.rows.empty()) {
    // The rows are in the list: take them out.
    std::vector<PlateRow> kept;
    kept.reserve(rows_.size() - change.positions.size());
    change.rows.reserve(change.positions.size());
    std::size_t next = 0;
    for (std::size_t index = 0; index < rows_.size(); ++index) {
      // A single cursor suffices because the positions ascend and refer to the list before the
      // removal.
      if (next < change.positions.size() && change.positions[next] == index) {
        change.rows.push_back(std::move(rows_[index]));
        ++next;
      } else {
        kept.push_back(std::move(rows_[index]));
      }
    }
    rows_ = std::move(kept);
    clearSelection();
    rowsChanged();
    return;
  }
  // The rows are held here: put them back at their positions, selected.
  std::vector<PlateRow> merged;
  merged.reserve(rows_.size() + change.rows.size());
  std::size_t fromList = 0;
  // List rows fill the gaps until the next position is reached. With a, c, e in the list and b, d
  // held for {1, 3}, the result grows as a, b, c, d and the final loop adds e.
  for (std::size_t held = 0; held < change.rows.size(); ++held) {
    while (merged.size() < change.positions[held]) merged.push_back(std::move(rows_[fromList++]));
    merged.push_back(std::move(change.rows[held]));
  }
  while (fromList < rows_.size()) merged.push_back(std::move(rows_[fromList++]));
  rows_ = std::move(merged);
  // Emptying the store marks the rows as being in the list again, so the next call takes them out.
  change.rows.clear();
  change.rows.shrink_to_fit();
  rowsChanged();
  selectPositions(change.positions);
}

void PlateListState::applyReordering(Reordering& change) {
  std::vector<PlateRow> reordered;
  reordered.reserve(rows_.size());
  std::vector<std::uint32_t> inverse(change.order.size());
  for (std::size_t index = 0; index < change.order.size(); ++index) {
    reordered.push_back(std::move(rows_[change.order[index]]));
    // order[i] is the old position of the row now at i, and the inverse maps back. For {2, 0, 1}
    // it is {1, 2, 0}; applying that to c, a, b restores a, b, c. The order must name each
    // position once, as the rows are moved out.
    inverse[change.order[index]] = static_cast<std::uint32_t>(index);
  }
  rows_ = std::move(reordered);
  // The handles need the forward order, so this comes before it is overwritten with the inverse.
  handles_.reorder(change.order);
  change.order = std::move(inverse);
  // The same rows in another order: the issues (by handle) and the counts stay.
  ++rowsRevision_;
  visibleStale_ = true;
  ++visibleRevision_;
}

void PlateListState::applyReplacedList(ReplacedList& change) {
  // The step now holds the list that was replaced, so the next call swaps it back. Large lists
  // cost no row copies.
  std::swap(rows_, change.rows);
  std::swap(fileName_, change.fileName);
  clearSelection();
  rowsChanged();
}

void PlateListState::selectPositions(const std::vector<std::uint32_t>& positions) {
  clearSelection();
  selectedOrder_.reserve(positions.size());
  // Handles must match rows_ by now, so callers run rowsChanged first. Positions are distinct,
  // which keeps each id in the selection once.
  for (const std::uint32_t position : positions) select(handles_.handleAt(position), rows_[position].id);
}

void PlateListState::toggleRow(const PlateId& id) {
  ++selectionRevision_;
  // Only rows of the list can be selected.
  const auto handle = handles_.handleOf(id);
  if (!handle) return;
  if (selectedFlags_[*handle] != 0) {
    selectedFlags_[*handle] = 0;
    // Found by id in linear time; erasing keeps the joining order of the rest. The flag guarantees
    // that the id is present, so the iterator is valid.
    selectedOrder_.erase(std::find(selectedOrder_.begin(), selectedOrder_.end(), id));
    return;
  }
  select(*handle, id);
}

void PlateListState::toggleAll(bool tick) {
  // Ticking replaces the selection with the shown rows, so hidden rows that were selected are
  // dropped as well. Unticking clears hidden ones too.
  clearSelection();
  if (!tick) return;
  const auto& visible = visibleRows();
  selectedOrder_.reserve(visible.size());
  for (const std::size_t position : visible) select(handles_.handleAt(position), rows_[position].id);
}

void PlateListState::setSearch(std::string text) {
  search_ = std::move(text);
  std::string key = toLowerFull(trim(search_));
  // A change that leaves the key as it was, such as added spaces at the ends or another letter
  // case, updates the text shown and leaves the visible rows alone.
  if (key == searchKey_) return;
  // A key that holds the previous one (more typed) matches only rows the
  // previous one matched: the shown rows are filtered, not the whole list.
  const bool narrows = !visibleStale_ && key.find(searchKey_) != std::string::npos;
  searchKey_ = std::move(key);
  ++visibleRevision_;
  if (!narrows) {
    visibleStale_ = true;
    return;
  }
  // Erasing keeps the remaining positions ascending, and rows already dropped by the problem-rows
  // filter stay out.
  std::erase_if(visible_, [this](std::size_t position) { return !matchesSearch(rows_[position]); });
}

bool PlateListState::newList(const ConfirmQuestion& confirm) {
  // Without a way to ask, unexported changes are kept.
  if (dirty_ && !(confirm && confirm(kNewListQuestion))) return false;
  // An empty list with no file name has nothing worth restoring, so no step is added to the
  // history.
  if (!rows_.empty() || fileName_) {
    ReplacedList previous{std::move(rows_), std::move(fileName_)};
    rows_.clear();
    fileName_.reset();
    recorded(std::move(previous));
  }
  clearSelection();
  // Read after the step is recorded, so the emptied list is the clean revision. Undoing to the
  // previous list then sets the dirty flag, unless that revision was the one last exported.
  loadedRevision_ = history_.revision();
  dirty_ = false;
  search_.clear();
  searchKey_.clear();
  // Comes last, when the rows, selection and search have their final values; it rebuilds the
  // handles and marks the caches stale.
  rowsChanged();
  return true;
}

void PlateListState::markDirty() { dirty_ = true; }

void PlateListState::markExported() {
  // Remembering the revision lets undo and redo recognise the exported list later: after an
  // export, one edit and its undo, the flag is clear again.
  exportedRevision_ = history_.revision();
  dirty_ = false;
}

}  // namespace lpr

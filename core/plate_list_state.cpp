// The plate list being edited and its operations. Derived values are cached
// and rebuilt on first read after one of their inputs changed.
#include "core/plate_list_state.hpp"

#include <algorithm>
#include <utility>

#include "core/text.hpp"

namespace lpr {
namespace {

bool containsLowerCased(std::string& scratch, std::string_view field, std::string_view key) {
  scratch.clear();
  appendLowerFull(scratch, field);
  return scratch.find(key) != std::string::npos;
}

}  // namespace

std::string_view messageTypeName(MessageType type) {
  switch (type) {
    case MessageType::Ok:
      return "ok";
    case MessageType::Error:
      return "error";
    case MessageType::Info:
      return "info";
  }
  return "info";
}

const IssuesMap& PlateListState::issues() const {
  if (issuesStale_) {
    issues_ = validateRows(rows_);
    missingCount_ = countMissingPlates(issues_);
    issuesStale_ = false;
  }
  return issues_;
}

std::size_t PlateListState::missingCount() const {
  issues();
  return missingCount_;
}

bool PlateListState::matchesSearch(const PlateRow& row) const {
  if (searchKey_.empty()) return true;
  std::string& scratch = searchScratch_;
  return containsLowerCased(scratch, row.plate, searchKey_) || containsLowerCased(scratch, row.card, searchKey_) ||
         containsLowerCased(scratch, row.owner, searchKey_) || containsLowerCased(scratch, row.status, searchKey_);
}

const std::vector<std::size_t>& PlateListState::visibleRows() const {
  if (visibleStale_) {
    visible_.clear();
    if (searchKey_.empty()) visible_.reserve(rows_.size());
    for (std::size_t index = 0; index < rows_.size(); ++index) {
      if (matchesSearch(rows_[index])) visible_.push_back(index);
    }
    visibleStale_ = false;
  }
  return visible_;
}

void PlateListState::rowContentChanged(std::size_t position) {
  // Only this row can enter or leave the visible rows; with no search key it
  // stays visible.
  if (searchKey_.empty()) return;
  if (visibleStale_) {
    ++visibleRevision_;
    return;
  }
  const auto at = std::lower_bound(visible_.begin(), visible_.end(), position);
  const bool wasVisible = at != visible_.end() && *at == position;
  const bool isVisible = matchesSearch(rows_[position]);
  if (wasVisible == isVisible) return;
  if (isVisible) {
    visible_.insert(at, position);
  } else {
    visible_.erase(at);
  }
  ++visibleRevision_;
}

const std::unordered_map<PlateId, std::size_t, PlateIdHash>& PlateListState::positions() const {
  if (positionsStale_) {
    positions_.clear();
    positions_.reserve(rows_.size());
    for (std::size_t index = 0; index < rows_.size(); ++index) positions_.emplace(rows_[index].id, index);
    positionsStale_ = false;
  }
  return positions_;
}

std::optional<std::size_t> PlateListState::positionOf(const PlateId& id) const {
  const auto& map = positions();
  const auto found = map.find(id);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

std::optional<std::size_t> PlateListState::numberOf(const PlateId& id) const {
  const auto position = positionOf(id);
  if (!position) return std::nullopt;
  return *position + 1;
}

std::size_t PlateListState::activeCount() const {
  if (activeStale_) {
    activeCount_ = static_cast<std::size_t>(std::count_if(
        rows_.begin(), rows_.end(), [](const PlateRow& row) { return row.status == kStatusActive; }));
    activeStale_ = false;
  }
  return activeCount_;
}

void PlateListState::rowsChanged() {
  ++rowsRevision_;
  issuesStale_ = true;
  activeStale_ = true;
  positionsStale_ = true;
  visibleStale_ = true;
  ++visibleRevision_;
}

void PlateListState::clearSelection() {
  selectedOrder_.clear();
  selectedSet_.clear();
}

void PlateListState::selectOnly(const PlateId& id) {
  clearSelection();
  selectedOrder_.push_back(id);
  selectedSet_.insert(id);
}

void PlateListState::loadRows(std::vector<PlateRow> rows, std::string fileName) {
  // Ids must be unique in the list: a repeated one (never made by the
  // importers) gets a fresh id rather than making two rows one.
  std::unordered_set<PlateId, PlateIdHash> seen;
  seen.reserve(rows.size());
  for (PlateRow& row : rows) {
    while (!seen.insert(row.id).second) row.id = newPlateId();
  }
  const std::size_t count = rows.size();
  rows_ = std::move(rows);
  clearSelection();
  rowsChanged();
  const char* plural = count == 1 ? "" : "s";
  std::string text = std::to_string(count);
  text += " matrícula";
  text += plural;
  text += " cargada";
  text += plural;
  text += " desde ";
  text += fileName;
  fileName_ = std::move(fileName);
  dirty_ = false;
  showMessage(MessageType::Ok, std::move(text));
}

void PlateListState::addRow() {
  PlateFields fields;
  fields.card = nextCardNumber(rows_);
  PlateRow row = newPlateRow(std::move(fields));
  const PlateId id = row.id;
  rows_.push_back(std::move(row));
  // Appended: no other row moves, so the caches of positions and visible
  // rows only grow.
  ++rowsRevision_;
  issuesStale_ = true;
  activeStale_ = true;
  const std::size_t position = rows_.size() - 1;
  if (!positionsStale_) positions_.emplace(id, position);
  if (!visibleStale_ && matchesSearch(rows_[position])) visible_.push_back(position);
  ++visibleRevision_;
  selectOnly(id);
  markDirty();
}

void PlateListState::updateRow(const PlateId& id, const RowChanges& changes) {
  const auto position = positionOf(id);
  if (position) {
    PlateRow& row = rows_[*position];
    if (changes.plate) row.plate = *changes.plate;
    if (changes.card) row.card = *changes.card;
    if (changes.owner) row.owner = *changes.owner;
    if (changes.start) row.start = *changes.start;
    if (changes.end) row.end = *changes.end;
    if (changes.status) row.status = *changes.status;
    // Positions stay. Validation reads plate, card, start and end; the
    // active count reads status; the search reads plate, card, owner, status.
    ++rowsRevision_;
    if (changes.plate || changes.card || changes.start || changes.end) issuesStale_ = true;
    if (changes.status) activeStale_ = true;
    if (changes.plate || changes.card || changes.owner || changes.status) rowContentChanged(*position);
  }
  markDirty();
}

void PlateListState::duplicateRow(const PlateId& id) {
  if (const auto position = positionOf(id)) {
    const PlateRow& original = rows_[*position];
    PlateFields fields;
    fields.plate = original.plate;
    fields.card = nextCardNumber(rows_);
    fields.owner = original.owner;
    fields.start = original.start;
    fields.end = original.end;
    fields.status = original.status;
    PlateRow copy = newPlateRow(std::move(fields));
    const PlateId copyId = copy.id;
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(*position + 1), std::move(copy));
    rowsChanged();
    selectOnly(copyId);
  }
  markDirty();
}

void PlateListState::deleteRows(const std::vector<PlateId>& ids) {
  if (ids.empty()) return;
  const std::unordered_set<PlateId, PlateIdHash> doomed(ids.begin(), ids.end());
  const auto kept =
      std::remove_if(rows_.begin(), rows_.end(), [&](const PlateRow& row) { return doomed.count(row.id) != 0; });
  if (kept != rows_.end()) {
    rows_.erase(kept, rows_.end());
    rowsChanged();
  }
  clearSelection();
  markDirty();
}

void PlateListState::toggleRow(const PlateId& id) {
  if (selectedSet_.erase(id) != 0) {
    selectedOrder_.erase(std::find(selectedOrder_.begin(), selectedOrder_.end(), id));
    return;
  }
  // Only rows of the list can be selected.
  if (!positionOf(id)) return;
  selectedOrder_.push_back(id);
  selectedSet_.insert(id);
}

void PlateListState::toggleAll(bool tick) {
  clearSelection();
  if (!tick) return;
  const auto& visible = visibleRows();
  selectedOrder_.reserve(visible.size());
  selectedSet_.reserve(visible.size());
  for (const std::size_t position : visible) {
    selectedOrder_.push_back(rows_[position].id);
    selectedSet_.insert(rows_[position].id);
  }
}

void PlateListState::setSearch(std::string text) {
  search_ = std::move(text);
  std::string key = toLowerFull(trim(search_));
  if (key != searchKey_) {
    searchKey_ = std::move(key);
    visibleStale_ = true;
    ++visibleRevision_;
  }
}

void PlateListState::newList(const ConfirmQuestion& confirm) {
  // Without a way to ask, unexported changes are kept.
  if (dirty_ && !(confirm && confirm(kNewListQuestion))) return;
  rows_.clear();
  clearSelection();
  fileName_.reset();
  dirty_ = false;
  search_.clear();
  searchKey_.clear();
  rowsChanged();
  showMessage(MessageType::Info, std::string(kNewListMessage));
}

void PlateListState::markDirty() { dirty_ = true; }

void PlateListState::markExported() { dirty_ = false; }

void PlateListState::showMessage(MessageType type, std::string text) {
  message_ = BannerMessage{type, std::move(text)};
}

void PlateListState::dismissMessage() { message_.reset(); }

void PlateListState::setDragging(bool dragging) { dragging_ = dragging; }

}  // namespace lpr

// The undo and redo stacks and the list revision they follow.
#include "core/list_history.hpp"

#include <utility>

namespace lpr {
namespace {

// Keeps an undo and a redo stack of changes, with the revision of the list they lead to. A change
// goes in through record, which empties the redo side and drops the oldest steps over the limits;
// undo and redo then move one step across and hand it to the caller to apply. The byte total
// covers the undo stack only.
std::size_t textBytes(const std::string& text) {
  // Short texts live inside the string object itself.
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

std::size_t rowBytes(const PlateRow& row) {
  std::size_t bytes = sizeof(PlateRow);
  for (const PlateFieldInfo& info : kPlateFields) bytes += textBytes(fieldOf(row, info.field));
  return bytes;
}

std::size_t rowsBytes(const std::vector<PlateRow>& rows) {
  std::size_t bytes = rows.capacity() * sizeof(PlateRow);
  // The capacity already counts the row objects, so only heap text is added: 3 rows in a capacity
  // of 4 give 4 objects plus 3 rows' texts.
  for (const PlateRow& row : rows) bytes += rowBytes(row) - sizeof(PlateRow);
  return bytes;
}

}  // namespace

std::size_t approximateBytes(const ListChange& change) {
  if (const auto* edits = std::get_if<FieldEdits>(&change)) {
    std::size_t bytes = edits->edits.capacity() * sizeof(FieldEdits::Edit);
    for (const auto& edit : edits->edits) bytes += textBytes(edit.text);
    return bytes;
  }
  if (const auto* set = std::get_if<RowSet>(&change)) {
    return set->positions.capacity() * sizeof(std::uint32_t) + rowsBytes(set->rows);
  }
  if (const auto* reordering = std::get_if<Reordering>(&change)) {
    return reordering->order.capacity() * sizeof(std::uint32_t);
  }
  const auto& replaced = std::get<ReplacedList>(change);
  return rowsBytes(replaced.rows) + (replaced.fileName ? textBytes(*replaced.fileName) : 0);
}

void ListHistory::record(ListChange change, std::uint64_t typingSession) {
  redo_.clear();
  HistoryStep step;
  step.change = std::move(change);
  step.revisionBefore = revision_;
  // Numbers are not reused: after revisions 0, 1 and 2, an undo to 1 and a new change give 3, so 2
  // cannot name two different lists.
  step.revisionAfter = nextRevision_++;
  step.typingSession = typingSession;
  // Stored in the step, because applying a change alters what it holds; subtracting a fresh
  // measure later would make the unsigned total drift.
  step.bytes = approximateBytes(step.change);
  revision_ = step.revisionAfter;
  undoBytes_ += step.bytes;
  undo_.push_back(std::move(step));
  while (undo_.size() > 1 && (undo_.size() > kMaxSteps || undoBytes_ > kMaxBytes)) {
    undoBytes_ -= undo_.front().bytes;
    undo_.pop_front();
  }
}

void ListHistory::nameLastStep(std::string action) {
  if (!undo_.empty()) undo_.back().action = std::move(action);
}

std::string_view ListHistory::undoAction() const { return undo_.empty() ? std::string_view() : undo_.back().action; }

std::string_view ListHistory::redoAction() const { return redo_.empty() ? std::string_view() : redo_.back().action; }

HistoryStep* ListHistory::openTypingStep(std::uint64_t typingSession) {
  // Session 0 would match steps not made by typing. While a redo is possible, typing has to go
  // through record, which clears the redo stack.
  if (typingSession == 0 || undo_.empty() || !redo_.empty()) return nullptr;
  HistoryStep& last = undo_.back();
  return last.typingSession == typingSession ? &last : nullptr;
}

HistoryStep* ListHistory::takeUndo() {
  if (undo_.empty()) return nullptr;
  undoBytes_ -= undo_.back().bytes;
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  HistoryStep& step = redo_.back();
  step.typingSession = 0;  // typing never continues an undone step
  revision_ = step.revisionBefore;
  return &step;
}

HistoryStep* ListHistory::takeRedo() {
  if (redo_.empty()) return nullptr;
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  HistoryStep& step = undo_.back();
  undoBytes_ += step.bytes;
  revision_ = step.revisionAfter;
  return &step;
}

// The revision counters stay as they are, so earlier numbers are not handed out again.
void ListHistory::clear() {
  undo_.clear();
  redo_.clear();
  undoBytes_ = 0;
}

}  // namespace lpr

// The undo and redo stacks and the list revision they follow.
#include "core/list_history.hpp"

#include <utility>

namespace lpr {

void ListHistory::record(ListChange change, std::uint64_t typingSession) {
  redo_.clear();
  HistoryStep step;
  step.change = std::move(change);
  step.revisionBefore = revision_;
  step.revisionAfter = nextRevision_++;
  step.typingSession = typingSession;
  revision_ = step.revisionAfter;
  undo_.push_back(std::move(step));
  if (undo_.size() > kMaxSteps) undo_.pop_front();
}

HistoryStep* ListHistory::openTypingStep(std::uint64_t typingSession) {
  if (typingSession == 0 || undo_.empty() || !redo_.empty()) return nullptr;
  HistoryStep& last = undo_.back();
  return last.typingSession == typingSession ? &last : nullptr;
}

HistoryStep* ListHistory::takeUndo() {
  if (undo_.empty()) return nullptr;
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
  revision_ = step.revisionAfter;
  return &step;
}

void ListHistory::clear() {
  undo_.clear();
  redo_.clear();
}

}  // namespace lpr

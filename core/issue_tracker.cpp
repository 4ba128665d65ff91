// Incremental validation: a changed card or date rechecks its own row; a
// changed plate moves its row from its old key's group to its new one, and
// only a group going from two rows to one (or one to two) changes another
// row's message.
#include "core/issue_tracker.hpp"

#include <algorithm>

#include "core/plate_row_view.hpp"

namespace lpr {

void IssueTracker::rebuild(const std::vector<PlateRow>& rows, const RowHandles& handles) {
  own_.assign(rows.size(), 0);
  missingCount_ = 0;
  // First every row's own findings and plate key, the keys one after the
  // other in one buffer, which the groups then keep.
  std::string keys;
  keys.reserve(rows.size() * 8);
  std::vector<std::uint32_t> keyEnds(rows.size());
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const std::size_t keyBegin = keys.size();
    appendPlateKey(keys, rows[position].plate);
    keyEnds[position] = static_cast<std::uint32_t>(keys.size());
    const bool missing = keys.size() == keyBegin;
    own_[handles.handleAt(position)] = ownFindings(viewOf(rows[position]), missing);
    if (missing) ++missingCount_;
  }
  plates_.assign(std::move(keys), keyEnds, handles.handlesInOrder());
  // Rows with a message: those with one of their own, and the repeated
  // plates' rows without.
  issueRows_ =
      static_cast<std::size_t>(std::count_if(own_.begin(), own_.end(), [](std::uint8_t found) { return found != 0; }));
  plates_.forEachRepeated([this](std::uint32_t handle) {
    if (own_[handle] == 0) ++issueRows_;
  });
}

void IssueTracker::rowAppended(const PlateRow& row) {
  const auto handle = static_cast<std::uint32_t>(own_.size());
  own_.push_back(0);
  plates_.addHandle();
  keyScratch_.clear();
  appendPlateKey(keyScratch_, row.plate);
  own_[handle] = ownFindings(viewOf(row), keyScratch_.empty());
  if (keyScratch_.empty()) ++missingCount_;
  if (hasIssues(handle)) ++issueRows_;
  if (!keyScratch_.empty()) joinPlateGroup(handle, keyScratch_);
}

std::optional<std::size_t> IssueTracker::duplicateTwinOf(std::uint32_t handle, const RowHandles& handles) const {
  if (own_[handle] & kMissingPlate || plates_.groupSize(handle) < 2) return std::nullopt;
  std::optional<std::size_t> first;
  for (std::uint32_t member = plates_.firstMember(handle); member != KeyGroups::kNoRow;
       member = plates_.nextMember(member)) {
    if (member == handle) continue;
    const std::size_t position = handles.positionOfHandle(member);
    if (!first || position < *first) first = position;
  }
  return first;
}

void IssueTracker::countOtherMember(std::uint32_t handle, bool gainsMark) {
  // A group of two: the member other than `handle` is the one whose mark changes.
  for (std::uint32_t member = plates_.firstMember(handle); member != KeyGroups::kNoRow;
       member = plates_.nextMember(member)) {
    if (member == handle || own_[member] != 0) continue;
    if (gainsMark) {
      ++issueRows_;
    } else {
      --issueRows_;
    }
  }
}

void IssueTracker::leavePlateGroup(std::uint32_t handle) {
  if (plates_.groupSize(handle) == 2) countOtherMember(handle, false);
  plates_.remove(handle);
}

void IssueTracker::joinPlateGroup(std::uint32_t handle, std::string_view key) {
  plates_.add(handle, key);
  if (plates_.groupSize(handle) == 2) countOtherMember(handle, true);
}

void IssueTracker::fieldChanged(std::uint32_t handle, const PlateRow& row, PlateField field,
                                std::string_view previous) {
  if (!isValidatedField(field)) return;
  const bool hadIssues = hasIssues(handle);
  const bool wasMissing = own_[handle] & kMissingPlate;
  keyScratch_.clear();
  appendPlateKey(keyScratch_, row.plate);
  const bool missing = keyScratch_.empty();
  own_[handle] = ownFindings(viewOf(row), missing);
  if (field == PlateField::Plate) {
    // Only rows with the old or the new key can change.
    std::string oldKey;
    appendPlateKey(oldKey, previous);
    if (oldKey != keyScratch_) {
      leavePlateGroup(handle);
      if (!missing) joinPlateGroup(handle, keyScratch_);
    }
  }
  missingCount_ = missingCount_ + (missing ? 1 : 0) - (wasMissing ? 1 : 0);
  issueRows_ = issueRows_ + (hasIssues(handle) ? 1 : 0) - (hadIssues ? 1 : 0);
}

}  // namespace lpr

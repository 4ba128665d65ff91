// Incremental validation: a changed date rechecks its own row; a changed
// plate or card moves its row from its old key's group to its new one, and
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
  std::string cards;
  cards.reserve(rows.size() * 4);
  std::vector<std::uint32_t> cardEnds(rows.size());
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const std::size_t keyBegin = keys.size();
    appendPlateKey(keys, rows[position].plate);
    keyEnds[position] = static_cast<std::uint32_t>(keys.size());
    const std::uint8_t own = ownFindings(viewOf(rows[position]), std::string_view(keys).substr(keyBegin));
    own_[handles.handleAt(position)] = own;
    if (own & kMissingPlate) ++missingCount_;
    cards += cardKey(rows[position].card);
    cardEnds[position] = static_cast<std::uint32_t>(cards.size());
  }
  plates_.assign(std::move(keys), keyEnds, handles.handlesInOrder());
  cards_.assign(std::move(cards), cardEnds, handles.handlesInOrder());
  // Rows with a message: those with one of their own, and the repeated
  // plates' and cards' rows without (a row in both counted once).
  issueRows_ =
      static_cast<std::size_t>(std::count_if(own_.begin(), own_.end(), [](std::uint8_t found) { return found != 0; }));
  plates_.forEachRepeated([this](std::uint32_t handle) {
    if (own_[handle] == 0) ++issueRows_;
  });
  cards_.forEachRepeated([this](std::uint32_t handle) {
    if (own_[handle] == 0 && plates_.groupSize(handle) < 2) ++issueRows_;
  });
}

void IssueTracker::rowAppended(const PlateRow& row) {
  const auto handle = static_cast<std::uint32_t>(own_.size());
  own_.push_back(0);
  plates_.addHandle();
  cards_.addHandle();
  keyScratch_.clear();
  appendPlateKey(keyScratch_, row.plate);
  own_[handle] = ownFindings(viewOf(row), keyScratch_);
  if (own_[handle] & kMissingPlate) ++missingCount_;
  if (!keyScratch_.empty()) joinGroup(plates_, kDuplicatedPlate, handle, keyScratch_);
  const std::string_view card = cardKey(row.card);
  if (!card.empty()) joinGroup(cards_, kRepeatedCard, handle, card);
  if (hasIssues(handle)) ++issueRows_;
}

std::optional<std::size_t> IssueTracker::duplicateTwinOf(std::uint32_t handle, const RowHandles& handles) const {
  if (own_[handle] & kMissingPlate) return std::nullopt;
  return twinIn(plates_, handle, handles);
}

std::optional<std::size_t> IssueTracker::cardTwinOf(std::uint32_t handle, const RowHandles& handles) const {
  if (own_[handle] & kBadCard) return std::nullopt;  // its message is the card's form
  return twinIn(cards_, handle, handles);
}

std::optional<std::size_t> IssueTracker::twinIn(const KeyGroups& groups, std::uint32_t handle,
                                                const RowHandles& handles) {
  if (groups.groupSize(handle) < 2) return std::nullopt;
  std::optional<std::size_t> first;
  for (std::uint32_t member = groups.firstMember(handle); member != KeyGroups::kNoRow;
       member = groups.nextMember(member)) {
    if (member == handle) continue;
    const std::size_t position = handles.positionOfHandle(member);
    if (!first || position < *first) first = position;
  }
  return first;
}

void IssueTracker::countOtherMember(const KeyGroups& groups, std::uint8_t mark, std::uint32_t handle, bool gainsMark) {
  // A group of two: the member other than `handle` is the one whose mark
  // changes; it counts only when it has no other finding.
  for (std::uint32_t member = groups.firstMember(handle); member != KeyGroups::kNoRow;
       member = groups.nextMember(member)) {
    if (member == handle || (findingsOf(member) & ~mark) != 0) continue;
    if (gainsMark) {
      ++issueRows_;
    } else {
      --issueRows_;
    }
  }
}

void IssueTracker::leaveGroup(KeyGroups& groups, std::uint8_t mark, std::uint32_t handle) {
  if (groups.groupSize(handle) == 2) countOtherMember(groups, mark, handle, false);
  groups.remove(handle);
}

void IssueTracker::joinGroup(KeyGroups& groups, std::uint8_t mark, std::uint32_t handle, std::string_view key) {
  groups.add(handle, key);
  if (groups.groupSize(handle) == 2) countOtherMember(groups, mark, handle, true);
}

void IssueTracker::fieldChanged(std::uint32_t handle, const PlateRow& row, PlateField field,
                                std::string_view previous) {
  if (!isValidatedField(field)) return;
  const bool hadIssues = hasIssues(handle);
  const bool wasMissing = own_[handle] & kMissingPlate;
  keyScratch_.clear();
  appendPlateKey(keyScratch_, row.plate);
  own_[handle] = ownFindings(viewOf(row), keyScratch_);
  const bool missing = own_[handle] & kMissingPlate;
  if (field == PlateField::Plate) {
    // Only rows with the old or the new key can change.
    std::string oldKey;
    appendPlateKey(oldKey, previous);
    if (oldKey != keyScratch_) {
      leaveGroup(plates_, kDuplicatedPlate, handle);
      if (!keyScratch_.empty()) joinGroup(plates_, kDuplicatedPlate, handle, keyScratch_);
    }
  } else if (field == PlateField::Card) {
    const std::string_view card = cardKey(row.card);
    if (cardKey(previous) != card) {
      leaveGroup(cards_, kRepeatedCard, handle);
      if (!card.empty()) joinGroup(cards_, kRepeatedCard, handle, card);
    }
  }
  missingCount_ = missingCount_ + (missing ? 1 : 0) - (wasMissing ? 1 : 0);
  issueRows_ = issueRows_ + (hasIssues(handle) ? 1 : 0) - (hadIssues ? 1 : 0);
}

}  // namespace lpr

// Incremental validation: a changed card or date rechecks its own row; a
// changed plate also the rows holding its old or its new key, found by the
// same key function as the full validation uses.
#include "core/issue_tracker.hpp"

namespace lpr {

void IssueTracker::rebuild(const std::vector<PlateRow>& rows) {
  issues_ = validateRows(rows);
  missingCount_ = countMissingPlates(issues_);
}

void IssueTracker::fieldChanged(const std::vector<PlateRow>& rows, std::size_t position, PlateField field,
                                std::string_view previous) {
  if (!isValidatedField(field)) return;
  const PlateRow& row = rows[position];
  RowIssues rowIssues = ownIssues(viewOf(row));
  const auto found = issues_.find(row.id);
  const std::string_view plateBefore = found != issues_.end() ? found->second.plate : std::string_view();
  // (Marking other rows below may move the entries: `found` is not used again.)
  if (field != PlateField::Plate) {
    rowIssues.plate = plateBefore;
  } else {
    // Only rows with the old or the new key can change: a key left with one
    // row is no longer duplicated, a key reaching two rows now is.
    std::string oldKey, newKey;
    appendPlateKey(oldKey, previous);
    appendPlateKey(newKey, row.plate);
    if (oldKey == newKey) {
      rowIssues.plate = plateBefore;
    } else {
      std::vector<std::size_t> withOld, withNew;  // at most two each: enough to tell
      for (std::size_t other = 0; other < rows.size(); ++other) {
        if (other == position) continue;
        const bool oldDone = oldKey.empty() || withOld.size() == 2;
        const bool newDone = newKey.empty() || withNew.size() == 2;
        if (oldDone && newDone) break;
        const std::string& plate = rows[other].plate;
        if (!oldDone && plateHasKey(plate, oldKey, keyScratch_)) withOld.push_back(other);
        if (!newDone && plateHasKey(plate, newKey, keyScratch_)) withNew.push_back(other);
      }
      if (withOld.size() == 1) setPlateDuplicated(rows[withOld[0]].id, false);
      if (withNew.size() == 1) setPlateDuplicated(rows[withNew[0]].id, true);
      if (!newKey.empty() && !withNew.empty()) rowIssues.plate = kPlateDuplicated;
      missingCount_ = missingCount_ + (newKey.empty() ? 1 : 0) - (oldKey.empty() ? 1 : 0);
    }
  }
  if (rowIssues.any()) {
    issues_.insert_or_assign(row.id, rowIssues);
  } else {
    issues_.erase(row.id);
  }
}

void IssueTracker::setPlateDuplicated(const PlateId& id, bool duplicated) {
  const auto found = issues_.find(id);
  if (duplicated) {
    issues_[id].plate = kPlateDuplicated;
  } else if (found != issues_.end()) {
    found->second.plate = {};
    if (!found->second.any()) issues_.erase(found);
  }
}

}  // namespace lpr

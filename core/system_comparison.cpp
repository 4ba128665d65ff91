/*
 * Caches one comparison between the user's list and a fixed set of system rows, keyed by a
 * revision number. A new revision rebuilds the comparison and the per-row index together, and the
 * other queries read that last result.
 */
#include "core/system_comparison.hpp"

#include <utility>

namespace lpr {

SystemComparison::SystemComparison(std::string systemName, std::vector<PlateRow> systemRows)
    : systemName_(std::move(systemName)), systemRows_(std::move(systemRows)) {}

const ListComparison& SystemComparison::follow(const std::vector<PlateRow>& list, std::uint64_t rowsRevision) {
  // Only the revision is checked, not the list itself, so changed rows need a new number.
  if (compared_ && comparedRevision_ == rowsRevision) return comparison_;
  comparison_ = compareLists(PlateRecordSource(list), PlateRecordSource(systemRows_));
  changedAt_.assign(list.size(), 0);
  for (std::size_t index = 0; index < comparison_.changed.size(); ++index)
    changedAt_[comparison_.changed[index].listRow] = static_cast<std::uint32_t>(index + 1);
  comparedRevision_ = rowsRevision;
  compared_ = true;
  return comparison_;
}

const std::vector<FieldChange>* SystemComparison::changesAt(std::size_t position) const {
  if (position >= changedAt_.size() || changedAt_[position] == 0) return nullptr;
  return &comparison_.changed[changedAt_[position] - 1].changes;
}

bool SystemComparison::removalsNeedQuestion() const {
  const std::size_t removed = comparison_.removed.size();
  const std::size_t systemPlates = systemRows_.size() - comparison_.systemWithoutPlate;
  // Multiplying avoids the rounding of a division: with 50 plates, 5 removals give 500 > 500,
  // false, and 6 give true.
  return removed > kRemovalsWithoutQuestion || removed * 100 > systemPlates * kRemovalsPercentWithoutQuestion;
}

}  // namespace lpr

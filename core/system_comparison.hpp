// A comparison with the system that stands while the user works on the list:
// the system's records as read from its file, and the comparison of the list
// with them, made again whenever the list's rows have changed since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/list_comparison.hpp"
#include "core/plate_row.hpp"

namespace lpr {

// Past either bound the export asks before it removes plates from the system.
inline constexpr std::size_t kRemovalsWithoutQuestion = 20;
inline constexpr std::size_t kRemovalsPercentWithoutQuestion = 10;

class SystemComparison {
 public:
  SystemComparison(std::string systemName, std::vector<PlateRow> systemRows);

  const std::string& systemName() const { return systemName_; }
  const std::vector<PlateRow>& systemRows() const { return systemRows_; }

  // The comparison of `list`, compared again when `rowsRevision` is not the
  // revision it was last made for.
  const ListComparison& follow(const std::vector<PlateRow>& list, std::uint64_t rowsRevision);
  // True when the comparison was last made for this revision of the rows.
  bool isFor(std::uint64_t rowsRevision) const { return compared_ && comparedRevision_ == rowsRevision; }
  // The comparison as last made, and the revision of the rows it was made for.
  const ListComparison& current() const { return comparison_; }
  std::uint64_t comparedRevision() const { return comparedRevision_; }

  // The changed fields of the list row at `position` as last compared;
  // none for a row that is not "Cambio".
  const std::vector<FieldChange>* changesAt(std::size_t position) const;

  // True when exporting the list would remove more than
  // kRemovalsWithoutQuestion plates, or more than
  // kRemovalsPercentWithoutQuestion % of the system's plates.
  bool removalsNeedQuestion() const;

 private:
  std::string systemName_;
  std::vector<PlateRow> systemRows_;
  ListComparison comparison_;
  std::vector<std::uint32_t> changedAt_;  // per list row: its index in `changed` plus one, or 0
  std::uint64_t comparedRevision_ = 0;
  bool compared_ = false;
};

}  // namespace lpr

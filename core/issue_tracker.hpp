// The validation issues of a list kept up to date edit by edit: built by the
// same rules as the full validation (validation.hpp), then brought up to date
// one changed field at a time. Rows are dense handles (row_handles.hpp): a
// row's own findings are one byte in a flat array, and the rows sharing a
// plate key form a group of KeyGroups, so a changed plate touches only its
// old and its new group; the rows sharing a card form a group of a second
// KeyGroups, kept the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/key_groups.hpp"
#include "core/plate_field.hpp"
#include "core/plate_row.hpp"
#include "core/row_handles.hpp"
#include "core/validation.hpp"

namespace lpr {

class IssueTracker {
 public:
  // Validates the whole list again; `handles` are those of `rows`.
  void rebuild(const std::vector<PlateRow>& rows, const RowHandles& handles);
  // The row of the next handle was appended to the list.
  void rowAppended(const PlateRow& row);

  bool hasIssues(std::uint32_t handle) const { return findingsOf(handle) != 0; }
  RowIssues issuesOf(std::uint32_t handle) const { return lpr::issuesOf(findingsOf(handle)); }
  // The number of rows with at least one message.
  std::size_t issueRowCount() const { return issueRows_; }
  // The rows whose plate message is "La matrícula es obligatoria".
  std::size_t missingCount() const { return missingCount_; }
  // For a row with a duplicated plate, the position of the row its message
  // names: the first other row, in list order, with the same key.
  std::optional<std::size_t> duplicateTwinOf(std::uint32_t handle, const RowHandles& handles) const;
  // The same for a row with a repeated card.
  std::optional<std::size_t> cardTwinOf(std::uint32_t handle, const RowHandles& handles) const;

  // One field of the row `row` (of this handle) now holds its new text,
  // replacing `previous`.
  void fieldChanged(std::uint32_t handle, const PlateRow& row, PlateField field, std::string_view previous);

 private:
  std::uint8_t findingsOf(std::uint32_t handle) const {
    return own_[handle] | (plates_.groupSize(handle) > 1 ? kDuplicatedPlate : 0) |
           (cards_.groupSize(handle) > 1 ? kRepeatedCard : 0);
  }
  // Joins or leaves a group of `groups` (whose members get `mark`), keeping
  // the counts of the other members.
  void joinGroup(KeyGroups& groups, std::uint8_t mark, std::uint32_t handle, std::string_view key);
  void leaveGroup(KeyGroups& groups, std::uint8_t mark, std::uint32_t handle);
  // The one other member of a group of two, whose mark comes or goes.
  void countOtherMember(const KeyGroups& groups, std::uint8_t mark, std::uint32_t handle, bool gainsMark);
  static std::optional<std::size_t> twinIn(const KeyGroups& groups, std::uint32_t handle, const RowHandles& handles);

  std::vector<std::uint8_t> own_;  // per handle: the findings that need no other row
  KeyGroups plates_;               // rows by plate key; rows without a plate are in none
  KeyGroups cards_;                // rows by card; rows without a card are in none
  std::size_t issueRows_ = 0;
  std::size_t missingCount_ = 0;
  std::string keyScratch_;
};

}  // namespace lpr

// The validation issues of a list kept up to date edit by edit: built by the
// full validation (validation.hpp), then brought up to date one changed field
// at a time by the same rules, rechecking only the rows the change concerns:
// the row itself and, for a plate, the rows sharing its old or new key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/plate_field.hpp"
#include "core/plate_row.hpp"
#include "core/validation.hpp"

namespace lpr {

class IssueTracker {
 public:
  // Validates the whole list again.
  void rebuild(const std::vector<PlateRow>& rows);

  const IssuesMap& issues() const { return issues_; }
  // The rows whose plate message is "La matrícula es obligatoria".
  std::size_t missingCount() const { return missingCount_; }

  // One field of the row at `position` of `rows` now holds its new text,
  // replacing `previous`; `rows` is the list as it now is, the issues were
  // those of the list before the change.
  void fieldChanged(const std::vector<PlateRow>& rows, std::size_t position, PlateField field,
                    std::string_view previous);

 private:
  void setPlateDuplicated(const PlateId& id, bool duplicated);

  IssuesMap issues_;
  std::size_t missingCount_ = 0;
  std::string keyScratch_;
};

}  // namespace lpr

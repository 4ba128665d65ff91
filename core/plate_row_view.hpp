// A plate list read through views: the six fields of each row, whether the
// list is held as records or read straight from a table of cells. Validation
// and the system CSV writer take any such source, so a large file can be
// checked and written without building a record per row.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/plate_field.hpp"
#include "core/plate_row.hpp"
#include "core/text/text.hpp"

namespace lpr {

// The fields of one row, viewed.
using PlateRowView = RecordFields<std::string_view>;

// trim(text), without the call for the usual field: one that starts and ends
// with a printable ASCII character has nothing to trim.
inline std::string_view trimField(std::string_view text) {
  if (text.empty()) return text;
  const auto first = static_cast<unsigned char>(text.front());
  const auto last = static_cast<unsigned char>(text.back());
  if (first > 0x20 && first < 0x80 && last > 0x20 && last < 0x80) return text;
  return trim(text);
}

inline PlateRowView viewOf(const PlateRow& row) {
  PlateRowView view;
  for (const PlateFieldInfo& info : kPlateFields) fieldOf(view, info.field) = fieldOf(row, info.field);
  return view;
}

class PlateRowSource {
 public:
  virtual ~PlateRowSource() = default;

  virtual std::size_t size() const = 0;

  // The fields of the row at this position; the views stay valid until the
  // next call on the same source.
  virtual PlateRowView row(std::size_t index) const = 0;
};

// The records of a list, in list order.
class PlateRecordSource final : public PlateRowSource {
 public:
  explicit PlateRecordSource(const std::vector<PlateRow>& rows) : rows_(rows) {}

  std::size_t size() const override { return rows_.size(); }
  PlateRowView row(std::size_t index) const override { return viewOf(rows_[index]); }

 private:
  const std::vector<PlateRow>& rows_;
};

}  // namespace lpr

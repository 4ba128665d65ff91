// The order of the list by one column, as a click on a column title sorts
// it, by what the field holds (kPlateFields): texts and status labels by
// text (trimmed, lower-cased, then UTF-16 code units), a field ordered as a
// number (the card) by number where it is digits, dates by date;
// empty values last in either direction; rows that compare equal keep
// their order.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/plate_field.hpp"
#include "core/plate_row.hpp"

namespace lpr {

// The permutation that sorts `rows`: the sorted list holds at i the row at
// order[i] of `rows`.
std::vector<std::uint32_t> sortOrder(const std::vector<PlateRow>& rows, PlateField column, bool descending);

}  // namespace lpr

// The comparison of lpr-convert --compare as it is shown: readable lines for
// standard error, a few a group, and the whole of it as a JSON object.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/list_comparison.hpp"
#include "core/plate_row_view.hpp"

namespace lpr::cli {

// The counts, then each group that has rows under its title: at most
// `listedPerGroup` lines each, then one that counts the rest. List rows are
// named by their number in the list (the "No." of the written CSV).
std::vector<std::string> comparisonLines(const ListComparison& comparison, const PlateRowSource& list,
                                         const PlateRowSource& system, std::string_view systemName,
                                         std::size_t listedPerGroup);

// {"system": NAME, "counts": {…}, "added": […], "removed": […],
// "changed": […], "conflicts": […]}, every row; row numbers from 1.
void appendComparisonJson(std::string& out, const ListComparison& comparison, const PlateRowSource& list,
                          const PlateRowSource& system, std::string_view systemName);

}  // namespace lpr::cli

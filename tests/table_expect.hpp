// Compares a whole CellRows table with an expected one and names every cell
// that differs by row, column, expected and got.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "import/cell_rows.hpp"

namespace lpr::testing {

using Table = std::vector<std::vector<std::string>>;

// Gathers the differences in one text instead of stopping at the first, and succeeds only if that
// text stays empty. Rows and columns are reported counting from 0.
inline ::testing::AssertionResult tableEquals(const CellRows& got, const Table& expected) {
  std::ostringstream failures;
  if (got.rowCount() != expected.size()) {
    failures << "row count: expected " << expected.size() << ", got " << got.rowCount() << "\n";
  }
  // Rows that only one side has are covered by the row count message alone.
  const std::size_t rows = std::min(got.rowCount(), expected.size());
  for (std::size_t r = 0; r < rows; ++r) {
    if (got.cellCount(r) != expected[r].size()) {
      failures << "row " << r << ": expected " << expected[r].size() << " cells, got " << got.cellCount(r) << "\n";
    }
    // Runs to the longer row, with missing expected cells read as empty: {"a"} against a got row
    // of a and b reports both the length and column 1. This needs got.cell to accept columns past
    // its row's cell count.
    const std::size_t columns = std::max(got.cellCount(r), expected[r].size());
    for (std::size_t c = 0; c < columns; ++c) {
      const std::string want = c < expected[r].size() ? expected[r][c] : std::string();
      const std::string have(got.cell(r, c));
      if (want != have) {
        failures << "cell (row " << r << ", column " << c << "): expected '" << want << "', got '" << have << "'\n";
      }
    }
  }
  const std::string text = failures.str();
  if (text.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << text;
}

}  // namespace lpr::testing

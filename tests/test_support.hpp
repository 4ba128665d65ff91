// Helpers shared by the tests: whole files, folder listings, fixture files, little-endian fields
// written into hand-built binary input, and a whole-table comparison that
// names every cell that differs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "import/cell_rows.hpp"

namespace lpr::testing {

using Bytes = std::vector<std::uint8_t>;
using Table = std::vector<std::vector<std::string>>;

// A whole file's bytes; empty (and a failed expectation) when it is missing.
inline Bytes readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing file " << path;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file's whole content as text (empty when it is missing), and a text
// written as a file's whole content.
inline std::string readFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void writeFileText(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A committed fixture, by its path under tests/fixtures ("xls/a.xls").
inline Bytes readFixture(const std::string& path) { return readFileBytes(std::string(LPR_FIXTURES_DIR) + "/" + path); }

// Little-endian fields written over bytes already there...
inline void put16(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 2; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline void put32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
// ...or appended.
inline void append16(Bytes& bytes, std::uint32_t value) {
  for (std::size_t i = 0; i < 2; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void append32(Bytes& bytes, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void append64(Bytes& bytes, std::uint64_t value) {
  for (std::size_t i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// "B3" for row 2, column 1 of the table read (A1 is its first cell).
inline std::string cellName(std::size_t row, std::size_t column) {
  std::string name;
  for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name + std::to_string(row + 1);
}

// Compares a whole table, row count, row lengths and every cell.
inline ::testing::AssertionResult tableEquals(const CellRows& got, const Table& expected) {
  std::ostringstream failures;
  if (got.rowCount() != expected.size()) {
    failures << "row count: expected " << expected.size() << ", got " << got.rowCount() << "\n";
  }
  const std::size_t rows = std::min(got.rowCount(), expected.size());
  for (std::size_t r = 0; r < rows; ++r) {
    if (got.cellCount(r) != expected[r].size()) {
      failures << "row " << r + 1 << ": expected " << expected[r].size() << " cells, got " << got.cellCount(r) << "\n";
    }
    const std::size_t columns = std::max(got.cellCount(r), expected[r].size());
    for (std::size_t c = 0; c < columns; ++c) {
      const std::string want = c < expected[r].size() ? expected[r][c] : std::string();
      const std::string have(got.cell(r, c));
      if (want != have) failures << cellName(r, c) << ": expected '" << want << "', got '" << have << "'\n";
    }
  }
  const std::string text = failures.str();
  if (text.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << text;
}

}  // namespace lpr::testing

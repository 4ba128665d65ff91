// The shared string table of an .xlsx package (sharedStrings.xml): every
// string item's plain text, in one arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/zip/zip.hpp"

namespace lpr::xlsx {

// String i is (*text)[offsets[i], offsets[i+1]). The text is shared with the
// tables whose cells refer to it.
struct SharedStrings {
  std::shared_ptr<const std::string> text = std::make_shared<const std::string>();
  std::vector<std::size_t> offsets{0};

  std::size_t size() const { return offsets.size() - 1; }
  std::string_view at(std::size_t i) const {
    return std::string_view(*text).substr(offsets[i], offsets[i + 1] - offsets[i]);
  }
};

// Reads the table. Throws ReaderError: ExpandsTooFar for more strings than
// any sheet the reader accepts could refer to, SheetTooLarge for more text
// than the budget.
SharedStrings readSharedStrings(const ZipArchive& zip, const ZipEntry& part, std::uint64_t textBudget);

}  // namespace lpr::xlsx

// The workbook globals of a BIFF8 stream: sheet list, shared strings, which
// cell styles show dates, and the date system. Read once, before any sheet.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import/number_format.hpp"

namespace lpr::biff8 {

struct SheetEntry {
  std::string name;
  std::uint32_t streamOffset = 0;  // of the sheet's BOF record in the workbook stream
  bool hidden = false;
};

struct WorkbookGlobals {
  std::vector<SheetEntry> sheets;  // in tab order, hidden ones included
  // The shared-string table (SST), its texts end to end in one buffer that
  // the tables whose cells refer to them share.
  std::shared_ptr<const std::string> sharedText = std::make_shared<const std::string>();
  std::vector<std::pair<std::size_t, std::size_t>> sharedStrings;  // offset, length in sharedText

  std::string_view sharedString(std::size_t index) const {
    return std::string_view(*sharedText).substr(sharedStrings[index].first, sharedStrings[index].second);
  }
  std::vector<DateDisplay> dateStyles;  // by XF index: what the style's number format shows of a date
  bool date1904 = false;

  DateDisplay dateDisplay(std::uint16_t xfIndex) const {
    return xfIndex < dateStyles.size() ? dateStyles[xfIndex] : DateDisplay::NotADate;
  }
};

// Reads the globals substream at the start of a workbook stream. Throws
// ReaderError for an older BIFF version, an encrypted workbook (FILEPASS)
// and damaged records.
WorkbookGlobals readWorkbookGlobals(std::span<const std::uint8_t> stream);

}  // namespace lpr::biff8

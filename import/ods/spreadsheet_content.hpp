// The body of an .ods file, content.xml: its sheets (<table:table>) in tab
// order, and the rows of the sheets wanted, streamed through the XML scanner
// in one pass. Repeated rows and cells (table:number-rows-repeated,
// table:number-columns-repeated) are never expanded as empty positions: only
// values are set, so the million empty rows LibreOffice writes after a
// sheet's content cost nothing, and a repeated value is counted against the
// sheet's text budget before it is set.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/cell_rows.hpp"
#include "import/ods/data_styles.hpp"
#include "import/sheet_settings.hpp"
#include "import/zip/zip.hpp"

namespace lpr::ods {

// Asked as each sheet starts, with every name so far (the new one last):
// true to read this sheet's rows. A later sheet wanted replaces the one read.
using SheetWanted = std::function<bool(const std::vector<std::string>& namesSoFar)>;

struct SpreadsheetContent {
  std::vector<std::string> sheetNames;
  // The null date is 1904-01-01: times of day count from 1904 (the 1904
  // date system), as plain numbers read as dates do.
  bool date1904 = false;
  // The last sheet wanted, and its rows or the ReaderError that reading it met.
  std::optional<std::size_t> readIndex;
  CellRows rows;
  std::exception_ptr readFailure;
};

// The styles of styles.xml, to which content.xml adds its automatic ones.
DataStyles scanStyles(const ZipArchive& zip, const ZipEntry& styles);

// Given each wanted sheet as it ends, with its index, its rows and the
// ReaderError that reading it met (or none), instead of keeping the last.
using SheetRead = std::function<void(std::size_t index, CellRows rows, std::exception_ptr failure)>;

// Throws ReaderError for a damaged entry; a sheet's own failure (too large)
// is kept in readFailure, since a later sheet may be the one wanted. With
// `read`, every wanted sheet is handed to it as it ends (a sheet left open
// at the end of the content is not).
SpreadsheetContent scanSpreadsheetContent(const ZipArchive& zip, const ZipEntry& content, const SheetWanted& wanted,
                                          const SheetSettings& settings, DataStyles styles,
                                          const SheetRead& read = nullptr);

}  // namespace lpr::ods

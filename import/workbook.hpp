// A workbook as a format reader opens it: its sheet names in tab order, its
// date system, and any one sheet read on demand. Which sheet to read, and in
// which date system, is decided once above the formats (workbook_reader).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "import/cell_rows.hpp"
#include "import/sheet_settings.hpp"

namespace lpr {

class Workbook {
 public:
  virtual ~Workbook() = default;

  // Every sheet's name in tab order, hidden sheets included.
  virtual const std::vector<std::string>& sheetNames() const = 0;
  // The workbook declares the 1904 date system.
  virtual bool date1904() const = 0;
  // The used range of the sheet at this index of sheetNames(). Throws ReaderError.
  virtual CellRows readSheet(std::size_t index, const SheetSettings& settings) const = 0;

  // Hands every sheet but the one at `skipped` to `take`, in tab order, until
  // `take` returns true; a sheet that cannot be read throws its ReaderError
  // when its turn comes. One readSheet each, unless the format keeps all its
  // sheets in one part, which it then reads once for all of them.
  using SheetTaker = std::function<bool(std::size_t index, CellRows rows)>;
  virtual void readSheetsInOrder(std::size_t skipped, const SheetSettings& settings, const SheetTaker& take) const {
    for (std::size_t index = 0; index < sheetNames().size(); ++index) {
      if (index != skipped && take(index, readSheet(index, settings))) return;
    }
  }
};

}  // namespace lpr

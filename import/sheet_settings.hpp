// How a workbook reader is to read a sheet, as decided once for every format
// by the workbook reader.
#pragma once

namespace lpr {

struct SheetSettings {
  bool date1904 = false;  // day serials count from 1904-01-01 rather than 1900
};

}  // namespace lpr

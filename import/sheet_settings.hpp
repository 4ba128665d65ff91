// How a workbook reader is to read a sheet, as decided once for every format
// by the workbook reader, and the budget a sheet's text must stay within.
#pragma once

#include <cstdint>

namespace lpr {

// The most text one sheet, or one CSV file, may expand to, counting every
// cell whole as if it held its own copy (a cell that repeats a shared string
// counts that string again): that is what the page builds its list from.
// Real templates stay far below: a million plate rows take some 80 MiB. The
// page's WebAssembly heap never hands memory back to the browser, so it gets
// the lower figure. Beyond it the file is refused (SheetTooLarge).
#if defined(__EMSCRIPTEN__)
inline constexpr std::uint64_t kSheetTextBudget = std::uint64_t{128} << 20;
#else
inline constexpr std::uint64_t kSheetTextBudget = std::uint64_t{256} << 20;
#endif

struct SheetSettings {
  bool date1904 = false;  // day serials count from 1904-01-01 rather than 1900
  std::uint64_t textBudget = kSheetTextBudget;
};

}  // namespace lpr

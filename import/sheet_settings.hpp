// How a workbook reader is to read a sheet, as decided once for every format
// by the workbook reader, and the budgets a sheet's text and cells must stay
// within, a CSV file's as well (spent through SheetBudget, sheet_budget.hpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace lpr {

// The most text one sheet, or one CSV file, may expand to, counting every
// cell whole as if it held its own copy (a cell that repeats a shared string
// counts that string again): that is what the page builds its list from.
// Real templates stay far below: a million plate rows take some 80 MiB. The
// page's WebAssembly heap never hands memory back to the browser, so it gets
// the lower figure. Beyond it the file is refused (SheetTooLarge).
// The page's figure is named for native code too: the desktop program
// hands the page the files it imports.
inline constexpr std::uint64_t kPageSheetTextBudget = std::uint64_t{128} << 20;
#if defined(__EMSCRIPTEN__)
inline constexpr std::uint64_t kSheetTextBudget = kPageSheetTextBudget;
#else
inline constexpr std::uint64_t kSheetTextBudget = std::uint64_t{256} << 20;
#endif

// The most cells one sheet, or one CSV file, may store: 16 Mi cells are
// 128 MiB of cell records, room for a million rows of sixteen columns.
// Beyond it a workbook is refused (TooManyCells), and so is a CSV file
// (SheetTooLarge: the CSV has no workbook to name).
inline constexpr std::size_t kSheetCellBudget = std::size_t{1} << 24;

struct SheetSettings {
  bool date1904 = false;  // day serials count from 1904-01-01 rather than 1900
  std::uint64_t textBudget = kSheetTextBudget;
};

}  // namespace lpr

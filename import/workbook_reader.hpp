// The workbook reader: the bytes of an .xlsx, .xls or .ods file into CellRows,
// from the sheet chosen by its name (chooseSheet). The format is chosen
// by the content; anything else fails with a ReaderError.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "import/cell_rows.hpp"
#include "import/workbook.hpp"

namespace lpr {

// The format reader for the bytes: .ods for an OpenDocument spreadsheet
// package, .xlsx for any other ZIP package, .xls for a compound file. The bytes must outlive it. Throws ReaderError.
std::unique_ptr<Workbook> openWorkbook(std::span<const std::uint8_t> bytes);

// The index of "Matriculas" (compared exactly), else of the first sheet
// whose name in title normal form is "matriculas" ("Matrículas",
// "MATRICULAS"), else 0. One pass over the names.
std::size_t chooseSheet(const std::vector<std::string>& sheetNames);

// The sheet at this index of sheetNames(), in the workbook's date system.
CellRows readWorkbookSheet(const Workbook& workbook, std::size_t index);

// Every sheet but the one at `skipped`, in tab order and the workbook's date
// system, handed to `take` until it returns true (Workbook::readSheetsInOrder).
void readOtherWorkbookSheets(const Workbook& workbook, std::size_t skipped, const Workbook::SheetTaker& take);

// The chosen sheet of the workbook in these bytes; no rows without a sheet.
CellRows readWorkbookRows(std::span<const std::uint8_t> bytes);

}  // namespace lpr

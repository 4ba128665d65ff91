// The workbook reader: the bytes of an .xlsx, .xls or .ods file into CellRows,
// from the sheet "Matriculas" or else the first sheet. The format is chosen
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

// The index of "Matriculas" (compared exactly), else 0.
std::size_t chooseSheet(const std::vector<std::string>& sheetNames);

CellRows readWorkbookRows(std::span<const std::uint8_t> bytes);

}  // namespace lpr

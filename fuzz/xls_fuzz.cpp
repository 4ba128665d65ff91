// Fuzz target for the .xls reader: any bytes, read from memory, either give
// a table or fail with a ReaderError; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <span>

#include "import/reader_error.hpp"
#include "import/workbook_reader.hpp"
#include "import/xls/xls_workbook.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const lpr::biff8::XlsWorkbook workbook(std::span<const std::uint8_t>(data, size));
    if (!workbook.sheetNames().empty()) {
      workbook.readSheet(lpr::chooseSheet(workbook.sheetNames()), lpr::SheetSettings{.date1904 = workbook.date1904()});
    }
  } catch (const lpr::ReaderError&) {
  }
  return 0;
}

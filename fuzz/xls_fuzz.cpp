// Fuzz target for the .xls reader: any bytes, read from memory, either give
// a table or fail with a ReaderError; nothing else may happen. Reading may
// hold no more than a fixed multiple of the input plus the most a sheet's
// cell table may take.
#include <cstddef>
#include <cstdint>
#include <span>

#include "allocation_meter.hpp"
#include "import/reader_error.hpp"
#include "import/workbook_reader.hpp"
#include "import/xls/xls_workbook.hpp"

// The most a sheet's cell table may take whatever the input: 16 Mi cells
// (values and the empty cells between them) of 8 bytes, held twice while the
// cell list grows, and the row starts.
constexpr std::size_t kCellTableAllowance = std::size_t{320} << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t peak = lpr::fuzz::peakAllocationOf([&] {
    try {
      const lpr::biff8::XlsWorkbook workbook(std::span<const std::uint8_t>(data, size));
      if (!workbook.sheetNames().empty()) {
        workbook.readSheet(lpr::chooseSheet(workbook.sheetNames()),
                           lpr::SheetSettings{.date1904 = workbook.date1904()});
      }
    } catch (const lpr::ReaderError&) {
    }
  });
  lpr::fuzz::checkAmplification(peak, size, 32, kCellTableAllowance);
  return 0;
}

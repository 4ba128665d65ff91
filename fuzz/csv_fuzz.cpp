// Fuzz target for the CSV import path: any bytes decode, split and go through
// row recognition, its report and the system CSV writer without failing, unless the text
// passes the reader's budget. Reading may hold no more than a fixed multiple
// of the input: the decoded text, the table and its cells.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "allocation_meter.hpp"
#include "export/system_csv.hpp"
#include "import/import_report_json.hpp"
#include "import/read_plate_file.hpp"
#include "import/reader_error.hpp"
#include "import/row_recognition.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  lpr::CellRows cells;
  // Every byte may become three (U+FFFD) and a cell of eight bytes, twice
  // while the cell list grows.
  const std::size_t peak = lpr::fuzz::peakAllocationOf([&] { cells = lpr::readPlateCells("fuzz.csv", bytes); });
  lpr::fuzz::checkAmplification(peak, size, 48, std::size_t{1} << 20);
  lpr::ImportReport report;
  const auto rows = lpr::recognizePlateRows(cells, &report);
  lpr::writeSystemCsv(rows);
  std::string json;
  lpr::appendReportJson(json, report);
  lpr::reportLines(report, 20);
  if (rows.empty()) lpr::noPlatesFoundText(report);
  return 0;
}

// Fuzz target for the CSV import path: any bytes decode, split and go through
// row recognition and the system CSV writer without failing.
#include <cstddef>
#include <cstdint>
#include <span>

#include "export/system_csv.hpp"
#include "import/read_plate_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto rows = lpr::readPlateFile("fuzz.csv", std::span<const std::uint8_t>(data, size));
  lpr::writeSystemCsv(rows);
  return 0;
}

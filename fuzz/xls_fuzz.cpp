// Fuzz target for the .xls reader: any bytes, read from memory, either give
// a table or fail with a ReaderError; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <span>

#include "import/reader_error.hpp"
#include "import/xls_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    lpr::readXlsRows(std::span<const std::uint8_t>(data, size));
  } catch (const lpr::ReaderError&) {
  }
  return 0;
}

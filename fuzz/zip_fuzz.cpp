// Fuzzes the ZIP container: any bytes as an archive; every entry read whole
// and streamed. Only ZipError may come out, and reading may hold no more
// than twice what an entry decodes to plus the streaming buffers.
#include <cstdint>
#include <span>
#include <vector>

#include "allocation_meter.hpp"

#include "import/zip/zip.hpp"
#include "import/zip/zip_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const lpr::ZipArchive zip(std::span<const std::uint8_t>(data, size));
    std::size_t visited = 0;
    for (const lpr::ZipEntry& entry : zip.entries()) {
      if (++visited > 16) break;
      try {
        std::vector<std::uint8_t> whole;
        const std::size_t peak = lpr::fuzz::peakAllocationOf([&] { whole = zip.read(entry, 8 << 20); });
        lpr::fuzz::checkAmplification(peak, whole.size(), 2, std::size_t{1} << 20);
        lpr::ZipEntryStream stream(zip, entry);
        std::size_t streamed = 0;
        while (stream.fill()) {
          streamed += stream.available().size();
          stream.consume(stream.available().size());
        }
        streamed += stream.available().size();
        if (streamed != whole.size()) __builtin_trap();
      } catch (const lpr::ZipError&) {
      }
    }
  } catch (const lpr::ZipError&) {
  }
  return 0;
}

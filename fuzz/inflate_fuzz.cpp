// Fuzzes the inflate: any bytes as a raw DEFLATE stream, decoded whole and
// again through a small sliding buffer; both must agree, and neither may
// crash, hang or overrun; decoding whole may hold no more than a few times its
// output and its tables.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "allocation_meter.hpp"
#include "import/zip/inflate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  constexpr std::size_t kMaxOutput = 4 << 20;
  std::vector<std::uint8_t> whole;
  bool wholeFailed = false;
  const std::size_t peak = lpr::fuzz::peakAllocationOf([&] {
    try {
      whole = lpr::inflateAll(input, kMaxOutput);
    } catch (const lpr::InflateError&) {
      wholeFailed = true;
    }
  });
  // The output buffer starts at four times the input (at least 4 KiB) and
  // doubles: while it grows, the old one and the new one are both held.
  // A stream refused for running past the cap has filled it first.
  const std::size_t firstBuffer = std::max<std::size_t>(4 * size, 4096);
  const std::size_t output = wholeFailed ? kMaxOutput : whole.size();
  lpr::fuzz::checkAmplification(peak, std::max(output, firstBuffer), 4, std::size_t{64} << 10);

  std::vector<std::uint8_t> chunked;
  bool chunkedFailed = false;
  try {
    lpr::Inflater inflater(input);
    std::vector<std::uint8_t> buffer(lpr::kInflateWindowSize + 777);
    std::size_t position = 0;
    while (!inflater.finished()) {
      if (chunked.size() > kMaxOutput) throw lpr::InflateError("too long");
      if (position == buffer.size()) {
        std::memmove(buffer.data(), buffer.data() + position - lpr::kInflateWindowSize, lpr::kInflateWindowSize);
        position = lpr::kInflateWindowSize;
      }
      const std::size_t end = inflater.decode(buffer.data(), position, buffer.size());
      chunked.insert(chunked.end(), buffer.begin() + static_cast<std::ptrdiff_t>(position),
                     buffer.begin() + static_cast<std::ptrdiff_t>(end));
      position = end;
    }
  } catch (const lpr::InflateError&) {
    chunkedFailed = true;
  }
  if (!wholeFailed && (chunkedFailed || chunked != whole)) __builtin_trap();
  return 0;
}

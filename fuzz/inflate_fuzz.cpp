// Fuzzes the inflate: any bytes as a raw DEFLATE stream, decoded whole and
// again through a small sliding buffer; both must agree, and neither may
// crash, hang or overrun.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "import/zip/inflate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  constexpr std::size_t kMaxOutput = 4 << 20;
  std::vector<std::uint8_t> whole;
  bool wholeFailed = false;
  try {
    whole = lpr::inflateAll(input, kMaxOutput);
  } catch (const lpr::InflateError&) {
    wholeFailed = true;
  }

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

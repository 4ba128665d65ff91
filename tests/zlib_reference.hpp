// zlib as the trusted reference beside our own inflate: raw DEFLATE streams
// for the tests and benchmarks that check or time the decoder against it.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace lpr {

// The input compressed by zlib as a raw DEFLATE stream (no zlib header).
inline std::vector<std::uint8_t> zlibDeflateRaw(const std::vector<std::uint8_t>& input, int level, int memoryLevel = 8,
                                                int strategy = Z_DEFAULT_STRATEGY) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, memoryLevel, strategy);
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(input.size())));
  z.next_in = const_cast<std::uint8_t*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace lpr

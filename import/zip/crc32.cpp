// CRC-32 by slicing: sixteen tables of 256 entries let each step fold in
// sixteen bytes with sixteen independent lookups.
#include "import/zip/crc32.hpp"

#include <array>
#include <cstddef>

namespace lpr {
namespace {

constexpr std::size_t kSlices = 16;
using Tables = std::array<std::array<std::uint32_t, 256>, kSlices>;

// Table k gives the CRC of a byte followed by k zero bytes.
Tables makeTables() {
  Tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t k = 1; k < kSlices; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
  }
  return t;
}

// Made at first use rather than at compile time: 16 KiB of constants would
// otherwise be stored in every build, the page's WebAssembly included.
const Tables& tables() {
  static const Tables made = makeTables();
  return made;
}

std::uint32_t load32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

std::uint32_t updateCrc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  const Tables& table = tables();
  crc = ~crc;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  while (n >= kSlices) {
    const std::uint32_t a = crc ^ load32(p);
    const std::uint32_t b = load32(p + 4);
    const std::uint32_t c = load32(p + 8);
    const std::uint32_t d = load32(p + 12);
    crc = table[15][a & 0xFFu] ^ table[14][(a >> 8) & 0xFFu] ^ table[13][(a >> 16) & 0xFFu] ^ table[12][a >> 24] ^
          table[11][b & 0xFFu] ^ table[10][(b >> 8) & 0xFFu] ^ table[9][(b >> 16) & 0xFFu] ^ table[8][b >> 24] ^
          table[7][c & 0xFFu] ^ table[6][(c >> 8) & 0xFFu] ^ table[5][(c >> 16) & 0xFFu] ^ table[4][c >> 24] ^
          table[3][d & 0xFFu] ^ table[2][(d >> 8) & 0xFFu] ^ table[1][(d >> 16) & 0xFFu] ^ table[0][d >> 24];
    p += kSlices;
    n -= kSlices;
  }
  while (n-- > 0) crc = table[0][(crc ^ *p++) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

}  // namespace lpr

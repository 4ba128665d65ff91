// CRC-32 by slicing: eight tables of 256 entries let each step fold in eight
// bytes with eight lookups.
#include "import/crc32.hpp"

#include <array>
#include <cstddef>

namespace lpr {
namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables makeTables() {
  Tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    // Bits leave from the low end, so the polynomial is in reflected form: i = 128 shifts down to
    // 1 in seven steps, and the eighth gives 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t i = 0; i < 256; ++i) {
    // t[k][i] is byte i's effect after k further zero bytes, built from t[k - 1], which must be
    // filled first.
    for (std::size_t k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
  }
  return t;
}

constexpr Tables kTables = makeTables();

}  // namespace

std::uint32_t updateCrc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  // Undoes the previous call's final inversion, so data can be fed in pieces, starting from 0; an
  // empty span returns crc unchanged.
  crc = ~crc;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  while (n >= 8) {
    // Assembled by shifts, so host byte order and alignment don't matter.
    const std::uint32_t low = crc ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                     std::uint32_t{p[3]} << 24);
    const std::uint32_t high = std::uint32_t{p[4]} | std::uint32_t{p[5]} << 8 | std::uint32_t{p[6]} << 16 |
                               std::uint32_t{p[7]} << 24;
    // p[0] has seven bytes after it in the block, hence table 7; p[7] has none, hence table 0.
    crc = kTables[7][low & 0xFFu] ^ kTables[6][(low >> 8) & 0xFFu] ^ kTables[5][(low >> 16) & 0xFFu] ^
          kTables[4][low >> 24] ^ kTables[3][high & 0xFFu] ^ kTables[2][(high >> 8) & 0xFFu] ^
          kTables[1][(high >> 16) & 0xFFu] ^ kTables[0][high >> 24];
    p += 8;
    n -= 8;
  }
  while (n-- > 0) crc = kTables[0][(crc ^ *p++) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

}  // namespace lpr

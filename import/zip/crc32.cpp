// CRC-32 by slicing: sixteen tables of 256 entries let each step fold in
// sixteen bytes with sixteen independent lookups. On x86-64 processors with
// carry-less multiplication (PCLMULQDQ), long runs are folded 64 bytes at a
// time instead (Intel's "Fast CRC Computation for Generic Polynomials Using
// PCLMULQDQ Instruction", 2009), about ten times fewer instructions a byte.
#include "import/zip/crc32.hpp"

#include <array>
#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LPR_CRC32_FOLDING 1
#endif

namespace lpr {
namespace {

// Both the table count and the bytes folded per step. updateCrc32 writes its sixteen lookups out
// by hand, so the two must change together.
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

#ifdef LPR_CRC32_FOLDING
// The folding constants for the reflected polynomial 0xEDB88320, each a
// power of x modulo P (bit-reflected, shifted left by one), from the paper:
// x^(4*128+32) and x^(4*128-32) fold 64 bytes ahead, x^(128+32) and
// x^(128-32) fold 16 bytes ahead, x^64 takes 96 bits to 64; then Barrett's
// reduction with P itself and mu = floor(x^64 / P).
constexpr std::uint64_t kFold512Low = 0x154442BD4u, kFold512High = 0x1C6E41596u;
constexpr std::uint64_t kFold128Low = 0x1751997D0u, kFold128High = 0x0CCAA009Eu;
constexpr std::uint64_t kFold64 = 0x163CD6124u;
constexpr std::uint64_t kPolynomial = 0x1DB710641u, kMu = 0x1F7011641u;

// x folded ahead by the distance of `constants`, plus the next block.
[[gnu::target("pclmul")]] inline __m128i foldInto(__m128i x, __m128i constants, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(x, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(x, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// The CRC (not inverted) continued over n bytes, n a multiple of 16 and at least 64.
[[gnu::target("pclmul")]] std::uint32_t foldCrc32(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  const auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  const auto pair = [](std::uint64_t low, std::uint64_t high) {
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
  };
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
  p += 64;
  n -= 64;
  const __m128i fold512 = pair(kFold512Low, kFold512High);
  for (; n >= 64; p += 64, n -= 64) {
    x0 = foldInto(x0, fold512, load(p));
    x1 = foldInto(x1, fold512, load(p + 16));
    x2 = foldInto(x2, fold512, load(p + 32));
    x3 = foldInto(x3, fold512, load(p + 48));
  }
  const __m128i fold128 = pair(kFold128Low, kFold128High);
  __m128i x = foldInto(x0, fold128, x1);
  x = foldInto(x, fold128, x2);
  x = foldInto(x, fold128, x3);
  for (; n >= 16; p += 16, n -= 16) x = foldInto(x, fold128, load(p));

  // 128 bits to 64 (the 32 zero bits a CRC appends come in here), then to 32.
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, fold128, 0x10));
  x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, mask32), pair(kFold64, 0), 0x00));
  const __m128i barrett = pair(kPolynomial, kMu);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), barrett, 0x00);
  x = _mm_xor_si128(x, t);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
}

bool canFold() {
  static const bool supported = __builtin_cpu_supports("pclmul");
  return supported;
}
#endif

}  // namespace

std::uint32_t updateCrc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  const Tables& table = tables();
  crc = ~crc;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
#ifdef LPR_CRC32_FOLDING
  if (n >= 64 && canFold()) {
    const std::size_t folded = n & ~std::size_t{15};
    crc = foldCrc32(crc, p, folded);
    p += folded;
    n -= folded;
  }
#endif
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

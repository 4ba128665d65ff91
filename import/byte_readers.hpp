// Little-endian integers and doubles read from bytes, the byte order of the
// ZIP, compound file and BIFF8 formats and of DEFLATE's bit stream. The
// caller checks that the bytes are there before it reads.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace lpr {

namespace detail {
template <class Unsigned>
Unsigned loadLittleEndian(const std::uint8_t* p) {
  Unsigned value;
  std::memcpy(&value, p, sizeof value);
  if constexpr (std::endian::native == std::endian::big) {
    Unsigned swapped = 0;
    for (std::size_t i = 0; i < sizeof value; ++i)
      swapped = static_cast<Unsigned>(swapped << 8 | ((value >> (8 * i)) & 0xFF));
    value = swapped;
  }
  return value;
}
}  // namespace detail

inline std::uint16_t readLittle16(const std::uint8_t* p) { return detail::loadLittleEndian<std::uint16_t>(p); }
inline std::uint32_t readLittle32(const std::uint8_t* p) { return detail::loadLittleEndian<std::uint32_t>(p); }
inline std::uint64_t readLittle64(const std::uint8_t* p) { return detail::loadLittleEndian<std::uint64_t>(p); }

inline double readLittleDouble(const std::uint8_t* p) {
  const std::uint64_t bits = readLittle64(p);
  double value;
  std::memcpy(&value, &bits, sizeof value);  // no std::bit_cast in the WebAssembly toolchain's library
  return value;
}

// The same at an offset into a span.
inline std::uint16_t readLittle16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return readLittle16(bytes.data() + offset);
}
inline std::uint32_t readLittle32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return readLittle32(bytes.data() + offset);
}
inline std::uint64_t readLittle64(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return readLittle64(bytes.data() + offset);
}
inline double readLittleDouble(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return readLittleDouble(bytes.data() + offset);
}

}  // namespace lpr

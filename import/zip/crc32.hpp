// CRC-32 as ZIP uses it (ISO 3309 / ITU-T V.42, reflected polynomial
// 0xEDB88320), computed eight bytes at a time.
#pragma once

#include <cstdint>
#include <span>

namespace lpr {

// Continues a CRC over more bytes; start from 0.
std::uint32_t updateCrc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace lpr

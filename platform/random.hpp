// The system's cryptographic random source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lpr::platform {

// Fills `size` bytes (at most 256) with random bytes; false when the system
// has no source to give them.
bool fillRandom(std::uint8_t* out, std::size_t size);

}  // namespace lpr::platform

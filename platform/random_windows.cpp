// Random bytes from the system's preferred generator (BCryptGenRandom).
#include "platform/random.hpp"

#include <windows.h>
#include <bcrypt.h>

namespace lpr::platform {

bool fillRandom(std::uint8_t* out, std::size_t size) {
  return BCryptGenRandom(nullptr, out, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

}  // namespace lpr::platform

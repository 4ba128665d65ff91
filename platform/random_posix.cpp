// Random bytes from getentropy (the C library's, or the WebAssembly runtime's
// crypto.getRandomValues).
#include "platform/random.hpp"

#include <unistd.h>

#include <cerrno>

namespace lpr::platform {

bool fillRandom(std::uint8_t* out, std::size_t size) {
  while (getentropy(out, size) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace lpr::platform

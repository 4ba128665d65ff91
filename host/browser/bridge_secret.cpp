// The bridge secret: 256 bits from the system's random source, and the
// comparison that looks at every byte of it whatever the guess.
#include "host/browser/bridge_secret.hpp"

#include "platform/random.hpp"

#include <cstdint>
#include <stdexcept>

namespace lpr::host {

std::string makeBridgeSecret() {
  std::uint8_t bytes[32];
  if (!platform::fillRandom(bytes, sizeof bytes)) throw std::runtime_error("no random source for the bridge secret");
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : bytes) {
    text += hex[byte >> 4];
    text += hex[byte & 15];
  }
  return text;
}

bool sameSecret(std::string_view given, std::string_view expected) {
  // Every byte of the expected text is looked at whatever the given one is.
  unsigned difference = given.size() == expected.size() ? 0u : 1u;
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const char other = index < given.size() ? given[index] : '\0';
    difference |= static_cast<unsigned char>(other ^ expected[index]);
  }
  return difference == 0;
}

}  // namespace lpr::host

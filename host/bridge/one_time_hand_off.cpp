// One-time addresses: 128 bits from the system's random source each.
#include "host/bridge/one_time_hand_off.hpp"

#include <cstdint>
#include <random>

namespace lpr::host {

std::string newOneTimeAddress(std::string_view prefix) {
  static constexpr char hex[] = "0123456789abcdef";
  std::random_device system;  // the system's random source, not a seeded generator
  std::string address(prefix);
  for (int word = 0; word < 4; ++word) {
    for (std::uint32_t bits = system(), digit = 0; digit < 8; ++digit, bits >>= 4) address += hex[bits & 15];
  }
  return address;
}

}  // namespace lpr::host

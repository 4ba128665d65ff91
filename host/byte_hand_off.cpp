// One-time addresses: 128 bits from the system's random source each, taken
// at most once.
#include "host/byte_hand_off.hpp"

#include <cstdint>
#include <random>

namespace lpr::host {
namespace {

// Contents wait in a queue of address and bytes pairs: an offer appends at the back and drops the
// oldest from the front, and a take searches it, moves the bytes out and erases the entry. Both
// change the queue under the mutex, so two threads taking one address cannot both get the bytes.
std::string randomToken() {
  static constexpr char hex[] = "0123456789abcdef";
  std::random_device system;  // the system's random source, not a seeded generator
  std::string token;
  for (int word = 0; word < 4; ++word) {
    // Lowest four bits first, so the word 0x1234abcd gives "dcba4321"; four words make 32 digits.
    for (std::uint32_t bits = system(), digit = 0; digit < 8; ++digit, bits >>= 4) token += hex[bits & 15];
  }
  return token;
}

}  // namespace

std::string newOneTimeAddress(std::string_view prefix) { return std::string(prefix) + randomToken(); }

std::string ByteHandOff::offer(platform::FileBytes bytes) {
  std::string address = newOneTimeAddress(addressPrefix);
  std::lock_guard lock(mutex_);
  waiting_.emplace_back(address, std::move(bytes));
  while (waiting_.size() > mostWaiting) waiting_.pop_front();
  return address;
}

std::optional<platform::FileBytes> ByteHandOff::take(std::string_view address) {
  // Without either mark the search gives npos, and the whole address is kept.
  address = address.substr(0, address.find_first_of("?#"));
  std::lock_guard lock(mutex_);
  for (auto entry = waiting_.begin(); entry != waiting_.end(); ++entry) {
    if (entry->first != address) continue;
    platform::FileBytes bytes = std::move(entry->second);
    waiting_.erase(entry);
    return bytes;
  }
  return std::nullopt;
}

}  // namespace lpr::host

// One-time addresses: 128 bits from the system's random source each, taken
// at most once, whole or piece by piece.
#include "host/byte_hand_off.hpp"

#include <algorithm>
#include <random>

namespace lpr::host {
namespace {

std::string randomToken() {
  static constexpr char hex[] = "0123456789abcdef";
  std::random_device system;  // the system's random source, not a seeded generator
  std::string token;
  for (int word = 0; word < 4; ++word) {
    for (std::uint32_t bits = system(), digit = 0; digit < 8; ++digit, bits >>= 4) token += hex[bits & 15];
  }
  return token;
}

}  // namespace

std::string ByteHandOff::offer(platform::FileBytes bytes) {
  std::string address = std::string(addressPrefix) + randomToken();
  auto content = std::make_shared<platform::FileBytes>(std::move(bytes));
  std::lock_guard lock(mutex_);
  waiting_.push_back({address, std::move(content)});
  while (waiting_.size() > mostWaiting) waiting_.pop_front();
  return address;
}

std::optional<platform::FileBytes> ByteHandOff::take(std::string_view address) {
  address = address.substr(0, address.find_first_of("?#"));
  std::lock_guard lock(mutex_);
  for (auto entry = waiting_.begin(); entry != waiting_.end(); ++entry) {
    if (entry->address != address || entry->inPieces) continue;
    platform::FileBytes bytes = std::move(*entry->content);
    waiting_.erase(entry);
    return bytes;
  }
  return std::nullopt;
}

std::optional<BytePiece> ByteHandOff::takePiece(std::string_view address, std::uint64_t offset, std::size_t most) {
  std::lock_guard lock(mutex_);
  for (auto entry = waiting_.begin(); entry != waiting_.end(); ++entry) {
    if (entry->address != address) continue;
    if (offset != entry->handedOut || (offset > 0 && !entry->inPieces)) return std::nullopt;
    const std::size_t size = entry->content->size();
    const std::size_t length = std::min(most, size - entry->handedOut);
    BytePiece piece{entry->content, entry->content->bytes().subspan(entry->handedOut, length),
                    entry->handedOut + length == size};
    entry->inPieces = true;
    entry->handedOut += length;
    if (piece.last) waiting_.erase(entry);
    return piece;
  }
  return std::nullopt;
}

}  // namespace lpr::host

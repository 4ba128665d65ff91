// Things waiting for the page at one-time addresses of the program's own:
// each address is 128 bits from the system's random source, so no other page
// or program can guess it, and hands its item out once. Items never taken
// are dropped, oldest first, beyond a few. Safe to use from any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace lpr::host {

// A new one-time address under `prefix`.
std::string newOneTimeAddress(std::string_view prefix);

template <class Item, const std::string_view& Prefix>
class OneTimeHandOff {
 public:
  // Where the items wait: under the page's origin, apart from its files.
  static constexpr std::string_view addressPrefix = Prefix;
  static constexpr std::size_t mostWaiting = 4;

  // Keeps `item` and gives the address that hands it out once.
  std::string offer(Item item) {
    std::string address = newOneTimeAddress(addressPrefix);
    std::lock_guard lock(mutex_);
    waiting_.emplace_back(address, std::move(item));
    while (waiting_.size() > mostWaiting) waiting_.pop_front();
    return address;
  }

  // The item waiting at `address` (a query or fragment is ignored), which
  // stops waiting; nothing for any other address.
  std::optional<Item> take(std::string_view address) {
    address = address.substr(0, address.find_first_of("?#"));
    std::lock_guard lock(mutex_);
    for (auto entry = waiting_.begin(); entry != waiting_.end(); ++entry) {
      if (entry->first != address) continue;
      Item item = std::move(entry->second);
      waiting_.erase(entry);
      return item;
    }
    return std::nullopt;
  }

 private:
  std::mutex mutex_;
  std::deque<std::pair<std::string, Item>> waiting_;
};

}  // namespace lpr::host

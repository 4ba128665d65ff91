// File contents waiting for the page at one-time addresses of the program's
// own, so that a file reaches the page as bytes (fetched as an ArrayBuffer)
// rather than as JSON or base64 text. Safe to use from any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.hpp"

namespace lpr::host {

// A new one-time address under `prefix`: 128 bits from the system's random
// source, so that no other page or program can guess it.
std::string newOneTimeAddress(std::string_view prefix);

class ByteHandOff {
 public:
  // Where contents wait: under the page's origin, apart from its files.
  static constexpr std::string_view addressPrefix = "lpr://app/.host/bytes/";
  // Contents never fetched are dropped, oldest first, beyond this many.
  static constexpr std::size_t mostWaiting = 4;

  // Keeps `bytes` and gives the address, unguessable, that hands them out once.
  std::string offer(platform::FileBytes bytes);

  // The contents waiting at `address` (a query or fragment is ignored),
  // which stop waiting; nothing for any other address.
  std::optional<platform::FileBytes> take(std::string_view address);

 private:
  std::mutex mutex_;
  std::deque<std::pair<std::string, platform::FileBytes>> waiting_;
};

}  // namespace lpr::host

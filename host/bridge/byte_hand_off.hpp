// File contents waiting for the page at one-time addresses, so that a file
// reaches the page as bytes (fetched as an ArrayBuffer) rather than as JSON
// or base64 text.
#pragma once

#include <string_view>

#include "host/bridge/one_time_hand_off.hpp"
#include "platform/files.hpp"

namespace lpr::host {

inline constexpr std::string_view kByteHandOffPrefix = "lpr://app/.host/bytes/";
using ByteHandOff = OneTimeHandOff<platform::FileBytes, kByteHandOffPrefix>;

}  // namespace lpr::host

// The one read loop of the file layer: a source read to its end into one
// block, grown as the content comes. Each system's file layer supplies only
// its own call that reads some bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/files.hpp"

namespace lpr::platform {

// Reads at most `room` bytes to `into`: how many it read, 0 at the end, or
// the system's error.
using ReadSome = std::function<Result<std::size_t>(std::uint8_t* into, std::size_t room)>;

// Everything `readSome` gives until its end. `expectedSize` (0 when not
// known) sizes the first block one byte larger, so that a file that grew
// since its size was taken shows and is read on. Content of more than
// `largest` bytes is refused (tooLargeError) as soon as it shows, from
// `expectedSize` before anything is read.
Result<FileBytes> readToEnd(std::uint64_t expectedSize, const ReadSome& readSome, std::uint64_t largest = kAnySize);

}  // namespace lpr::platform

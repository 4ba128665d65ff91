// The read loop shared by every system's file layer.
#include "platform/read_to_end.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace lpr::platform {
namespace {

// The first block for content of unknown size.
constexpr std::size_t kUnknownSizeFirstBlock = std::size_t{1} << 16;

FileError outOfMemory() { return FileError{0, std::string(kOutOfMemoryText)}; }

}  // namespace

Result<FileBytes> readToEnd(std::uint64_t expectedSize, const ReadSome& readSome, std::uint64_t largest) {
  if (expectedSize > largest) return tooLargeError(largest);
  std::size_t capacity = kUnknownSizeFirstBlock;
  if (expectedSize > 0) {
    if (expectedSize >= SIZE_MAX) return outOfMemory();
    capacity = static_cast<std::size_t>(expectedSize) + 1;
  }
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[capacity]);
  if (!buffer) return outOfMemory();
  std::size_t size = 0;
  for (;;) {
    if (size == capacity) {
      if (capacity > SIZE_MAX / 2) return outOfMemory();
      // One byte past the limit is room enough to see it passed.
      std::size_t grown = capacity * 2;
      if (largest < grown - 1) grown = static_cast<std::size_t>(largest) + 1;
      std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow) std::uint8_t[grown]);
      if (!larger) return outOfMemory();
      std::memcpy(larger.get(), buffer.get(), size);
      buffer = std::move(larger);
      capacity = grown;
    }
    Result<std::size_t> got = readSome(buffer.get() + size, capacity - size);
    if (!got) return got.error();
    if (got.value() == 0) break;
    size += got.value();
    if (size > largest) return tooLargeError(largest);
  }
  return FileBytes(std::move(buffer), size);
}

}  // namespace lpr::platform

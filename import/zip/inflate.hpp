// Raw DEFLATE decoding (RFC 1951), standard library only: the workbook
// readers run where no zlib exists (WebAssembly). The whole compressed input
// is in memory; output goes into a caller's buffer in pieces of any size, so
// a large part can be decoded and consumed chunk by chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace lpr {

// A malformed or truncated stream. what() names the fault (for developers).
class InflateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window of history a match may reach back into (RFC 1951, 2).
inline constexpr std::size_t kInflateWindowSize = 32768;

class Inflater {
 public:
  explicit Inflater(std::span<const std::uint8_t> input);
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Decodes into buffer[position, capacity) and returns the new position.
  // buffer[0, position) must end with the output so far: at least its last
  // kInflateWindowSize bytes, or all of it while shorter. Stops when the
  // buffer is full or the stream has ended. Throws InflateError.
  std::size_t decode(std::uint8_t* buffer, std::size_t position, std::size_t capacity);

  // The final block has been decoded completely.
  bool finished() const;
  // Bytes produced so far.
  std::uint64_t totalOutput() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The whole stream's output, refused (InflateError) once it would exceed
// maxOutput bytes.
std::vector<std::uint8_t> inflateAll(std::span<const std::uint8_t> input, std::size_t maxOutput);

}  // namespace lpr

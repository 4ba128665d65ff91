// File contents waiting for the page at one-time addresses of the program's
// own, so that a file reaches the page as bytes (fetched as an ArrayBuffer,
// or handed in pieces to the program's part of the web process) rather than
// as JSON or base64 text. Safe to use from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.hpp"

namespace lpr::host {

// Part of a content, with a share in the content that keeps it alive for as
// long as the piece is on its way.
struct BytePiece {
  std::shared_ptr<const platform::FileBytes> content;
  std::span<const std::uint8_t> bytes;
  bool last = false;  // the content's end: nothing more waits at its address
};

class ByteHandOff {
 public:
  // Where contents wait: under the page's origin, apart from its files.
  static constexpr std::string_view addressPrefix = "lpr://app/.host/bytes/";
  // Contents never fetched are dropped, oldest first, beyond this many.
  static constexpr std::size_t mostWaiting = 4;

  // Keeps `bytes` and gives the address, unguessable, that hands them out once.
  std::string offer(platform::FileBytes bytes);

  // The contents waiting at `address` (a query or fragment is ignored),
  // which stop waiting; nothing for any other address, or for one whose
  // contents are being handed out in pieces.
  std::optional<platform::FileBytes> take(std::string_view address);

  // The next piece, of at most `most` bytes, of the contents at `address`:
  // pieces go out in order, each once, starting at `offset` 0 (after which
  // take() no longer gives them); the contents stop waiting with the last.
  // Nothing for any other address or offset.
  std::optional<BytePiece> takePiece(std::string_view address, std::uint64_t offset, std::size_t most);

 private:
  struct Waiting {
    std::string address;
    std::shared_ptr<platform::FileBytes> content;
    std::size_t handedOut = 0;  // bytes already handed out in pieces
    bool inPieces = false;
  };
  std::mutex mutex_;
  std::deque<Waiting> waiting_;
};

}  // namespace lpr::host

// The two file commands the page may call, read_file_bytes and
// write_file_text, over the file layer. A failure reaches the page as the
// command's fixed Spanish prefix followed by the failure's description.
#pragma once

#include "host/bridge/bridge.hpp"
#include "host/bridge/byte_hand_off.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/files.hpp"

namespace lpr::host {

inline constexpr std::string_view readFailurePrefix = "No se pudo leer el archivo: ";
inline constexpr std::string_view saveFailurePrefix = "No se pudo guardar el archivo: ";

// The whole content of the existing regular file at `path`. Pipes, sockets
// and devices are refused at once: the window never waits on one. So is a
// file larger than the page may import (kLargestPageImportFile), from its
// size, before it is read.
platform::Result<platform::FileBytes> readFileBytes(const std::string& path);

// Runs a task on the program's main loop; callable from any thread.
using PostToMainLoop = std::function<void(std::function<void()> task)>;

// `work` on a worker thread of its own, so that the main loop never waits on
// a large or slow file; `done` runs on the main loop with its result.
template <typename Value>
void runInBackground(std::function<platform::Result<Value>()> work, const PostToMainLoop& post,
                     std::function<void(platform::Result<Value>)> done) {
  using Outcome = platform::Result<Value>;
  try {
    std::thread([work = std::move(work), post, done] {
      // A task must be copyable; the result need not be, so it is shared.
      auto outcome = std::make_shared<Outcome>(work());
      post([outcome, done] { done(std::move(*outcome)); });
    }).detach();
  } catch (const std::system_error& failure) {
    done(Outcome(platform::FileError{failure.code().value(), failure.code().message()}));
  }
}
using ReadDone = std::function<void(platform::Result<platform::FileBytes>)>;

// readFileBytes on a worker thread of its own, so that the main loop never
// waits on a large or slow file; `done` runs on the main loop with the result.
void readFileBytesInBackground(std::string path, const PostToMainLoop& post, ReadDone done);

// Replaces the content of the file at `path` with `contents`, byte for byte,
// by the file layer's save rules (the old file or the complete new one).
platform::Status writeFileText(const std::string& path, std::string_view contents);

// A file left for the page at a one-time address, with its size.
struct OfferedFile {
  std::string address;
  std::size_t size = 0;
};

// How read_file_bytes leaves a file for the page: given its path, on a
// worker thread, it gives the address where the file waits, or the failure.
using OfferFile = std::function<platform::Result<OfferedFile>(const std::string& path)>;

// The file read whole (readFileBytes) and its content left in `handOff`.
OfferFile offerFileBytes(ByteHandOff& handOff);

// Adds read_file_bytes {path}, answered off the main loop (`post` brings
// the answer back there) with the address `offer` gives, and
// write_file_text {path, contents}, saved off the main loop too.
void addFileCommands(CommandTable& commands, OfferFile offer, PostToMainLoop post);

// The texts the page receives for a failed read or save; a save's names a
// common cause in Spanish (saveFailureReason).
std::string readFailureText(const platform::FileError& error);
std::string saveFailureText(const platform::FileError& error);

}  // namespace lpr::host

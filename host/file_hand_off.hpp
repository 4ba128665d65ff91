// Regular files opened for the page, waiting at one-time addresses beside
// ByteHandOff's. The program's part in the web process takes such a file
// itself and reads it straight into the page, so the program never holds
// the content; a fetch of the address reads it here instead. Linux only.
// Safe to use from any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/bridge.hpp"
#include "host/file_commands.hpp"
#include "platform/files.hpp"

namespace lpr::host {

class FileHandOff {
 public:
  // Where files wait: under the page's origin, beside ByteHandOff's contents.
  static constexpr std::string_view addressPrefix = "lpr://app/.host/file/";
  // Files never taken are closed, oldest first, beyond this many.
  static constexpr std::size_t mostWaiting = 4;

  // Keeps `file` open and gives the address, unguessable, that hands it out once.
  std::string offer(platform::OpenFile file);

  // The file waiting at `address` (a query or fragment is ignored), which
  // stops waiting; nothing for any other address.
  std::optional<platform::OpenFile> take(std::string_view address);

 private:
  std::mutex mutex_;
  std::deque<std::pair<std::string, platform::OpenFile>> waiting_;
};

// read_file_bytes for a page that takes files from FileHandOff: the file is
// opened (and refused at once unless regular) off the main loop, and the
// answer gives its address and size.
void addOpenFileCommand(CommandTable& commands, FileHandOff& handOff, PostToMainLoop post);

}  // namespace lpr::host

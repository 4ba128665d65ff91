// Regular files opened for the page, waiting at one-time addresses beside
// ByteHandOff's contents. The program's part in the web process takes such a file
// itself and reads it straight into the page, so the program never holds
// the content; a fetch of the address reads it here instead. Linux only.
#pragma once

#include <string_view>

#include "host/bridge/file_commands.hpp"
#include "host/bridge/one_time_hand_off.hpp"
#include "platform/files.hpp"

namespace lpr::host {

inline constexpr std::string_view kFileHandOffPrefix = "lpr://app/.host/file/";
using FileHandOff = OneTimeHandOff<platform::OpenFile, kFileHandOffPrefix>;

// How read_file_bytes leaves a file for a page that takes files from
// FileHandOff: opened (and refused at once unless regular, or when larger
// than the page may import), and waiting there.
OfferFile offerOpenFile(FileHandOff& handOff);

}  // namespace lpr::host

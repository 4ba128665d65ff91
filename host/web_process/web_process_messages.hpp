// What the program and its part inside the web process (web_process_extension
// .cpp) say to each other. The page takes a file that waits in FileHandOff
// through that part, which receives the open file itself and reads it into
// the page, instead of fetching it through the program's URI scheme, which
// WebKitGTK carries 8 KiB per message.
#pragma once

#include <cstddef>

namespace lpr::host {

// Asked by the web process: parameter the file's address, as "s".
inline constexpr const char* takeFileMessage = "lpr-take-file";
// The answer: the open file as the one descriptor of the message, and its
// size when opened as "t"; or, with neither, the sign that nothing waits there.
inline constexpr const char* openFileMessage = "lpr-open-file";
inline constexpr const char* noFileMessage = "lpr-no-file";

// From this size on the web process reads a file on a worker thread, straight
// into the elements of the page's typed array: at such sizes JavaScriptCore
// keeps them out of its moving heap, and no script can reach the array
// before the read has ended. Smaller files are read at once on its main loop.
inline constexpr std::size_t readOnWorkerFrom = std::size_t{1} << 20;

// The function the web process gives the page's own world in its main
// frame: lprTakeHostBytes(address, size, done(Uint8Array), failed()).
inline constexpr const char* takeBytesFunction = "lprTakeHostBytes";

}  // namespace lpr::host

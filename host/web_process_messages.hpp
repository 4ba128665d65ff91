// What the program and its part inside the web process (web_process_extension
// .cpp) say to each other: the page takes a file's content from the program in
// pieces, each one message, instead of through the program's URI scheme,
// which WebKitGTK carries 8 KiB at a time.
#pragma once

#include <cstddef>

namespace lpr::host {

// Asked by the web process: parameters (address, offset) as "(st)".
inline constexpr const char* takeBytesMessage = "lpr-take-bytes";
// The answer: the next piece as "ay", empty at the end; or, with no
// parameters, the sign that nothing waits there.
inline constexpr const char* bytePieceMessage = "lpr-byte-piece";
inline constexpr const char* noBytesMessage = "lpr-no-bytes";

// Small enough that copying one piece keeps either main loop free for
// other work in between, large enough that a file takes few round trips.
inline constexpr std::size_t bytePieceSize = std::size_t{4} << 20;

// The function the web process gives the page's own world in its main
// frame: lprTakeHostBytes(address, size, done(Uint8Array), failed(text)).
inline constexpr const char* takeBytesFunction = "lprTakeHostBytes";

}  // namespace lpr::host

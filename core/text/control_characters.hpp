// Texts that came from a file (names, parts, cells) reach the terminal and the
// page inside messages. Written out there with their control characters
// escaped, a name holding ESC or BEL cannot retitle or clear the terminal,
// and the user sees what the name really holds.
#pragma once

#include <string>
#include <string_view>

namespace lpr {

// The text with every C0 control (U+0000 to U+001F), DEL (U+007F) and C1
// control (U+0080 to U+009F) written as "\x" and two upper-case hex digits
// of its code point: ESC is "\x1B", U+0085 is "\x85". Everything else,
// ill-formed UTF-8 included, stays as it is.
std::string escapeControlCharacters(std::string_view text);

}  // namespace lpr

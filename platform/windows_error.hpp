// The system's own text for a Windows error code.
#pragma once

#include <cstdint>
#include <string>

namespace lpr::platform {

// FormatMessageW's text for `code` in the system's language, trailing white
// space removed; "OS Error N (FormatMessageW() returned error M)" when the
// system has none. The caller adds " (os error N)".
std::string windowsErrorText(std::uint32_t code);

}  // namespace lpr::platform

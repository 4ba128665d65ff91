// UTF-8 to and from the UTF-16 of the Windows wide-character calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lpr::platform {

// The UTF-16 form of a UTF-8 text; nothing when the bytes are not UTF-8.
std::optional<std::wstring> toWide(std::string_view text);
// The UTF-8 form of a UTF-16 text; unpaired surrogates become U+FFFD.
std::string toUtf8(std::wstring_view text);

}  // namespace lpr::platform

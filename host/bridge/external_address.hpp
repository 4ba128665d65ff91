// The addresses the program hands to the system's default application
// instead of showing them: the one list of external schemes, asked by the
// open_external command, the GTK shell's link policy, and (given by the host
// when it places the script) the page's link script.
#pragma once

#include <array>
#include <string_view>

namespace lpr::host {

inline constexpr std::array<std::string_view, 4> externalSchemes = {"http", "https", "mailto", "tel"};

// Whether `address`'s scheme, the text before its first colon in any case,
// is one of externalSchemes.
bool isExternalAddress(std::string_view address);

}  // namespace lpr::host

// The script that gives the page window.lprHost when it is shown in a
// browser: calls go as POST to the bridge address with the secret from the
// start address's fragment.
#pragma once

#include <string_view>

namespace lpr::host {

std::string_view browserBridgeScript();

}  // namespace lpr::host

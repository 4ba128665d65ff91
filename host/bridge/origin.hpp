// The origin rule of the page's calls and files: whether an address lies
// under an origin. Header only, so that the program's part in the web
// process asks the same rule as the program.
#pragma once

#include <string_view>

namespace lpr::host {

// Whether `address` lies under `origin` ("scheme://host[:port]"): the origin
// followed by a path. "lpr://app.other/" and "lpr://app:1/" are not under
// "lpr://app".
inline bool isUnderOrigin(std::string_view address, std::string_view origin) {
  return address.size() > origin.size() && address.substr(0, origin.size()) == origin && address[origin.size()] == '/';
}

}  // namespace lpr::host

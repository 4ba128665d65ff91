// The external-scheme rule.
#include "host/bridge/external_address.hpp"

#include <algorithm>

namespace lpr::host {

bool isExternalAddress(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = address.substr(0, colon);
  return std::any_of(externalSchemes.begin(), externalSchemes.end(), [scheme](std::string_view allowed) {
    return std::equal(scheme.begin(), scheme.end(), allowed.begin(), allowed.end(), [](char given, char wanted) {
      // Only the given letter is lowered, so listed schemes must be lower case.
      return (given >= 'A' && given <= 'Z' ? static_cast<char>(given - 'A' + 'a') : given) == wanted;
    });
  });
}

}  // namespace lpr::host

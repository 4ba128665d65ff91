// The secret a bridge call must carry: made fresh at each start, handed to
// the browser only in the start address's fragment, and compared so that
// the time taken tells nothing of where a guess went wrong.
#pragma once

#include <string>
#include <string_view>

namespace lpr::host {

// 256 random bits as 64 hexadecimal digits.
std::string makeBridgeSecret();
// Equal texts, in a time that does not depend on where they differ.
bool sameSecret(std::string_view given, std::string_view expected);

}  // namespace lpr::host

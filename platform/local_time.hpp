// The local time zone's calendar fields of a point in time.
#pragma once

#include <ctime>

namespace lpr::platform {

// The local calendar fields of `time` (seconds since 1970, UTC); false when
// the system cannot give them.
bool localFields(std::time_t time, std::tm& fields);

}  // namespace lpr::platform

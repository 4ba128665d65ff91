// Local calendar fields from the C library (TZ, or the system's zone).
#include "platform/local_time.hpp"

namespace lpr::platform {

bool localFields(std::time_t time, std::tm& fields) { return localtime_r(&time, &fields) != nullptr; }

}  // namespace lpr::platform

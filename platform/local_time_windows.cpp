// Local calendar fields from the system's time zone. The C runtime's
// localtime stops at 1970; the system's conversion reaches back to 1601, and
// earlier moments are moved forward by whole 400-year cycles (146097 days,
// after which the Gregorian calendar repeats itself, weekdays included).
#include "platform/local_time.hpp"

#include <windows.h>

#include <cstdint>

namespace lpr::platform {
namespace {

constexpr std::int64_t kSecondsPerCycle = std::int64_t{146097} * 86400;
// Seconds from 1601-01-01 (the system's epoch) to 1970-01-01.
constexpr std::int64_t kEpochOffset = std::int64_t{11644473600};
constexpr std::int64_t kTicksPerSecond = 10000000;
// A little past 1601, so that a zone east of UTC still lands after it.
constexpr std::int64_t kEarliest = -kEpochOffset + 86400;

}  // namespace

bool localFields(std::time_t time, std::tm& fields) {
  std::int64_t seconds = time;
  int cycles = 0;
  while (seconds < kEarliest) {
    seconds += kSecondsPerCycle;
    ++cycles;
  }
  const auto ticks = static_cast<std::uint64_t>((seconds + kEpochOffset) * kTicksPerSecond);
  FILETIME universal{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&universal, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return false;
  }
  fields = std::tm{};
  fields.tm_year = local.wYear - cycles * 400 - 1900;
  fields.tm_mon = local.wMonth - 1;
  fields.tm_mday = local.wDay;
  fields.tm_hour = local.wHour;
  fields.tm_min = local.wMinute;
  fields.tm_sec = local.wSecond;
  fields.tm_wday = local.wDayOfWeek;
  fields.tm_isdst = -1;
  return true;
}

}  // namespace lpr::platform

// The recovery copy's offer in words.
#include "core/recovery_offer.hpp"

#include "core/action_texts.hpp"
#include "platform/local_time.hpp"

namespace lpr {
namespace {

std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // The year is counted from March, which puts the leap day last: January 2024 belongs to 2023.
  year -= month <= 2 ? 1 : 0;
  // Rounds down for negative years too: -1 falls in era -1 as year 399 of it.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  // March is month 0 here; for 1 April the month term is (153 * 1 + 2) / 5 = 31, the days of
  // March.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 146097 is the days in 400 years, and 719468 those from 1 March of year 0 to 1970-01-01, which
  // therefore gives 0.
  return era * 146097 + dayOfEra - 719468;
}

std::int64_t dayNumber(const std::tm& fields) {
  return daysFromCivil(std::int64_t{fields.tm_year} + 1900, fields.tm_mon + 1, fields.tm_mday);
}

std::string offerStart(const std::optional<std::string>& fileName, std::size_t rowCount) {
  std::string text = "Recuperar la lista sin exportar";
  // An empty name is treated like an absent one.
  if (fileName && !fileName->empty()) {
    text += " de ";
    text += *fileName;
  }
  text += " (" + rowsText(rowCount) + ")";
  return text;
}

std::string clock(const std::tm& fields) { return twoDigits(fields.tm_hour) + ":" + twoDigits(fields.tm_min); }

}  // namespace

std::string recoveryOfferText(const std::optional<std::string>& fileName, std::size_t rowCount, const std::tm& saved,
                              const std::tm& now) {
  std::string text = offerStart(fileName, rowCount);
  // Counts calendar days, not spans of 24 hours: saved at 23:50 and read at 00:10 is already "de
  // ayer".
  const std::int64_t daysAgo = dayNumber(now) - dayNumber(saved);
  if (daysAgo == 0) {
    text += ", de hoy";
  } else if (daysAgo == 1) {
    text += ", de ayer";
  } else {
    // Also taken when the copy is dated after now, where daysAgo is negative.
    text += ", del " + twoDigits(saved.tm_mday) + "/" + twoDigits(saved.tm_mon + 1) + "/" +
            std::to_string(std::int64_t{saved.tm_year} + 1900);
  }
  text += " a las " + clock(saved);
  return text;
}

std::string recoveryOfferTextAt(const std::optional<std::string>& fileName, std::size_t rowCount,
                                std::int64_t savedAtMilliseconds, std::int64_t nowMilliseconds) {
  // Floor division: a time before 1970 still falls in its own second.
  const auto seconds = [](std::int64_t milliseconds) {
    // -1 ms gives (-1 - 999) / 1000 = -1, where plain division would give 0.
    return static_cast<std::time_t>(milliseconds >= 0 ? milliseconds / 1000 : (milliseconds - 999) / 1000);
  };
  std::tm saved{};
  std::tm now{};
  if (!platform::localFields(seconds(savedAtMilliseconds), saved)) return offerStart(fileName, rowCount);
  // Without today's date the day cannot be worded, but the saved time still can.
  if (!platform::localFields(seconds(nowMilliseconds), now))
    return offerStart(fileName, rowCount) + ", de las " + clock(saved);
  return recoveryOfferText(fileName, rowCount, saved, now);
}

}  // namespace lpr

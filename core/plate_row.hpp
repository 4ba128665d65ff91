// The plate record and the vocabulary every part of the system shares:
// record identities, the next card number and date-time text (the fields
// themselves and the status values are core/plate_field.hpp's).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/plate_field.hpp"

namespace lpr {

// A random version-4 UUID held as 16 bytes; text() gives its canonical
// 36-character form, which is what the page and the outside world see.
struct PlateId {
  std::array<std::uint8_t, 16> bytes{};

  std::string text() const;
  static bool parse(std::string_view text, PlateId& out);
  friend bool operator==(const PlateId&, const PlateId&) = default;
};

struct PlateIdHash {
  std::size_t operator()(const PlateId& id) const noexcept;
};

// A fresh random identity from a cryptographically strong source.
PlateId newPlateId();

// The fields a new record is given; those left out take their defaults.
using PlateFields = RecordFields<std::string>;

struct PlateRow : PlateFields {
  PlateId id;
};

// A record with a fresh id and the given fields, unchanged.
PlateRow newPlateRow(PlateFields fields = {});

// One more than the largest positive card number read from the front of each
// trimmed card, as number text; "1" when there is none.
std::string nextCardNumber(const std::vector<PlateRow>& rows);

// Wall-clock calendar fields, without time zone.
struct DateTimeFields {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;
};

// "YYYY-MM-DD HH:MM:SS"; the year unpadded, the other fields two digits.
std::string formatDateTime(const DateTimeFields& fields);

// Whole seconds since 1970 on the system clock; reaches every year, where
// the default system_clock::time_point (often nanoseconds) covers only
// about 1678 to 2262.
using SecondsTimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

// The same form for a point in time, from its local calendar fields;
// fractions of a second are dropped (toward the past).
std::string formatDateTime(std::chrono::system_clock::time_point moment);
std::string formatDateTime(SecondsTimePoint moment);

}  // namespace lpr

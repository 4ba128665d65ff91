// Record identities, the record factory, the next card number and the
// date-time text form.
#include "core/plate_row.hpp"

#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include "core/text/number_text.hpp"
#include "core/text/text.hpp"
#include "platform/local_time.hpp"
#include "platform/random.hpp"

namespace lpr {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Takes both letter cases, so parse accepts upper-case text although text() writes lower case. The
// -1 for anything else also refuses a hyphen standing where a digit belongs.
int hexValue(char character) {
  if (character >= '0' && character <= '9') return character - '0';
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  return -1;
}

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// The page runs the core on one thread; std::mutex would bring
// std::system_error and its texts (some 12 KB) into the page's core.
struct PoolLock {
  void lock() {}
  void unlock() {}
};
#else
using PoolLock = std::mutex;
#endif

// Random bytes from the system's cryptographic source, drawn 256 bytes
// per call (the most one call may ask for) and handed out 16 at a time.
class EntropyPool {
 public:
  // The unused bytes are the last available_ ones of the buffer, so each call takes from the front
  // of that tail. count must not exceed 256, the most a refill supplies. The lock keeps two
  // threads from receiving the same bytes.
  void take(std::uint8_t* out, std::size_t count) {
    std::lock_guard<PoolLock> lock(mutex_);
    // A remainder shorter than count is dropped by the refill; at 16 bytes a call, 256 divides
    // evenly into 16 identities.
    if (available_ < count) refill();
    std::memcpy(out, buffer_ + sizeof(buffer_) - available_, count);
    // Wiped once handed out, so a used identity's bytes do not linger in the pool.
    std::memset(buffer_ + sizeof(buffer_) - available_, 0, count);
    available_ -= count;
  }

 private:
  void refill() {
    // Throwing before available_ is raised means that no identity is built from a failed draw, and
    // the next take tries again.
    if (!platform::fillRandom(buffer_, sizeof(buffer_))) {
      throw std::runtime_error("No hay fuente de números aleatorios");
    }
    available_ = sizeof(buffer_);
  }

  PoolLock mutex_;
  std::uint8_t buffer_[256]{};
  std::size_t available_ = 0;
};

EntropyPool& entropyPool() {
  static EntropyPool pool;
  return pool;
}

// Keeps the last two digits of a value that must not be negative: 7 gives "07", 123 gives "23".
std::string twoDigits(int value) {
  std::string text(2, '0');
  text[0] = static_cast<char>('0' + (value / 10) % 10);
  text[1] = static_cast<char>('0' + value % 10);
  return text;
}

}  // namespace

std::string PlateId::text() const {
  std::string out;
  out.reserve(36);
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    // Hyphens before these bytes give groups of 8-4-4-4-12 digits: 32 digits and 4 hyphens make
    // the 36 characters.
    if (index == 4 || index == 6 || index == 8 || index == 10) out.push_back('-');
    out.push_back(kHexDigits[bytes[index] >> 4]);
    out.push_back(kHexDigits[bytes[index] & 0x0F]);
  }
  return out;
}

bool PlateId::parse(std::string_view text, PlateId& out) {
  // This check keeps every index below in range, since the loop consumes exactly 36 characters. On
  // any failure out is left untouched.
  if (text.size() != 36) return false;
  PlateId parsed;
  std::size_t position = 0;
  for (std::size_t index = 0; index < parsed.bytes.size(); ++index) {
    if (index == 4 || index == 6 || index == 8 || index == 10) {
      if (text[position] != '-') return false;
      ++position;
    }
    const int high = hexValue(text[position]);
    const int low = hexValue(text[position + 1]);
    if (high < 0 || low < 0) return false;
    parsed.bytes[index] = static_cast<std::uint8_t>(high << 4 | low);
    position += 2;
  }
  out = parsed;
  return true;
}

std::size_t PlateIdHash::operator()(const PlateId& id) const noexcept {
  // The bytes are uniformly random already: fold them.
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  std::memcpy(&first, id.bytes.data(), 8);
  std::memcpy(&second, id.bytes.data() + 8, 8);
  // Multiplying one half first keeps two equal halves from cancelling to zero under the XOR.
  return static_cast<std::size_t>(first ^ (second * 0x9E3779B97F4A7C15ULL));
}

PlateId newPlateId() {
  PlateId id;
  entropyPool().take(id.bytes.data(), id.bytes.size());
  // Only the high four bits are replaced, so 0xAB becomes 0x4B; the next line likewise fixes two
  // bits, leaving 122 random.
  id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);  // version 4
  id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);  // variant 10
  return id;
}

PlateRow newPlateRow(PlateFields fields) {
  PlateRow row;
  // Assigns the base part alone; the id is set separately just after.
  static_cast<PlateFields&>(row) = std::move(fields);
  row.id = newPlateId();
  return row;
}

std::string nextCardNumber(const std::vector<PlateRow>& rows) {
  // Starting from 0 leaves negative numbers out and makes an empty list give "1". Cards "7" and "
  // 12" give "13"; gaps are not reused.
  double maximum = 0;
  for (const PlateRow& row : rows) {
    const std::optional<double> number = readLeadingInteger(trim(row.card));
    if (number && *number > maximum) maximum = *number;
  }
  return numberToText(maximum + 1);
}

std::string formatDateTime(const DateTimeFields& fields) {
  std::string text = std::to_string(fields.year);
  text += '-';
  text += twoDigits(fields.month);
  text += '-';
  text += twoDigits(fields.day);
  text += ' ';
  text += twoDigits(fields.hour);
  text += ':';
  text += twoDigits(fields.minute);
  text += ':';
  text += twoDigits(fields.second);
  return text;
}

std::string formatDateTime(std::chrono::system_clock::time_point moment) {
  // Whole seconds toward the past, so a moment before 1970 keeps its second.
  return formatDateTime(std::chrono::floor<std::chrono::seconds>(moment));
}

std::string formatDateTime(SecondsTimePoint moment) {
  const auto time = static_cast<std::time_t>(moment.time_since_epoch().count());
  std::tm local{};
  // An empty string tells the caller that the local fields could not be had.
  if (!platform::localFields(time, local)) return {};
  return formatDateTime(
      DateTimeFields{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
}

}  // namespace lpr

// Row validation in two linear passes: count every plate key (trimmed, upper
// case), then check each row's plate, card and dates.
#include "core/validation.hpp"

#include <cstdint>
#include <string>

#include "core/text.hpp"

namespace lpr {
namespace {

std::uint64_t hashKey(std::string_view key) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;  // FNV-1a, 64 bits
  for (const char character : key) {
    hash ^= static_cast<unsigned char>(character);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

// Counts of plate keys in an open-addressing table. The keys live in one
// buffer, row after row (`keyEnds` marks where each row's key ends), so plain
// ASCII plates cost no allocation each.
class PlateKeyCounts {
 public:
  PlateKeyCounts(const std::string& keys, const std::vector<std::size_t>& keyEnds)
      : keys_(keys), keyEnds_(keyEnds) {
    std::size_t capacity = 16;
    while (capacity - capacity / 4 < keyEnds.size()) capacity *= 2;  // load at most 3/4
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
  }

  // Adds one to the count of row `row`'s (non-empty) key; returns its slot.
  std::uint32_t add(std::size_t row) {
    const std::string_view key = keyOf(row);
    const std::uint64_t hash = hashKey(key);
    const auto shortHash = static_cast<std::uint32_t>(hash >> 32);
    std::size_t index = static_cast<std::size_t>(hash) & mask_;
    while (true) {
      Slot& slot = slots_[index];
      if (slot.count == 0) {
        slot = Slot{shortHash, static_cast<std::uint32_t>(row), 1};
        return static_cast<std::uint32_t>(index);
      }
      if (slot.shortHash == shortHash && keyOf(slot.firstRow) == key) {
        ++slot.count;
        return static_cast<std::uint32_t>(index);
      }
      index = (index + 1) & mask_;
    }
  }

  std::uint32_t count(std::uint32_t slot) const { return slots_[slot].count; }

 private:
  struct Slot {
    std::uint32_t shortHash = 0;
    std::uint32_t firstRow = 0;
    std::uint32_t count = 0;  // 0: empty slot
  };

  std::string_view keyOf(std::size_t row) const {
    const std::size_t begin = row == 0 ? 0 : keyEnds_[row - 1];
    return std::string_view(keys_.data() + begin, keyEnds_[row] - begin);
  }

  const std::string& keys_;
  const std::vector<std::size_t>& keyEnds_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;

bool isNoLimit(std::string_view date) { return date.empty() || date == "-"; }

}  // namespace

IssuesMap validateRows(const std::vector<PlateRow>& rows) {
  // Counting pass: the upper-cased trimmed plate of every row, into one buffer.
  std::string keys;
  std::size_t plateBytes = 0;
  for (const PlateRow& row : rows) plateBytes += row.plate.size();
  keys.reserve(plateBytes + plateBytes / 8);
  std::vector<std::size_t> keyEnds(rows.size());
  for (std::size_t index = 0; index < rows.size(); ++index) {
    appendUpperFull(keys, trim(rows[index].plate));
    keyEnds[index] = keys.size();
  }
  PlateKeyCounts counts(keys, keyEnds);
  std::vector<std::uint32_t> slotOfRow(rows.size(), kNoSlot);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const std::size_t begin = index == 0 ? 0 : keyEnds[index - 1];
    if (keyEnds[index] != begin) slotOfRow[index] = counts.add(index);
  }

  // Checking pass, in list order.
  IssuesMap issues;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const PlateRow& row = rows[index];
    RowIssues found;
    if (slotOfRow[index] == kNoSlot) {
      found.plate = kPlateRequired;
    } else if (counts.count(slotOfRow[index]) > 1) {
      found.plate = kPlateDuplicated;
    }
    const std::string_view card = trim(row.card);
    if (!card.empty() && !isAsciiDigits(card)) found.card = kCardNotInteger;
    const std::string_view start = trim(row.start);
    const std::string_view end = trim(row.end);
    if (!isNoLimit(start) && !isNoLimit(end) && compareUtf16(start, end) > 0) found.end = kEndBeforeStart;
    if (found.any()) issues.emplace(row.id, found);
  }
  return issues;
}

std::size_t countMissingPlates(const IssuesMap& issues) {
  std::size_t missing = 0;
  for (const auto& entry : issues) {
    if (entry.second.plate == kPlateRequired) ++missing;
  }
  return missing;
}

}  // namespace lpr

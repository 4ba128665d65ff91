// The group table: open addressing over group indexes with a short hash per
// slot, so that a probe rarely reads a key; a group's members are a linked
// list through per-row arrays, so joining or leaving one costs no allocation.
#include "core/key_groups.hpp"

#include <algorithm>
#include <cstring>

namespace lpr {

std::uint64_t hashKeyBytes(std::string_view key) {
  // Eight bytes at a time, multiply-xorshift mixing; the length goes in first
  // so that keys differing only in trailing zero bytes still differ.
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = key.size() * kMultiplier;
  std::size_t position = 0;
  while (position < key.size()) {
    std::uint64_t chunk = 0;
    const std::size_t length = std::min<std::size_t>(8, key.size() - position);
    std::memcpy(&chunk, key.data() + position, length);
    hash = (hash ^ chunk) * kMultiplier;
    hash ^= hash >> 32;
    position += length;
  }
  return hash ^ (hash >> 29);  // the table index uses the low bits
}

void KeyGroups::reset(std::size_t handleCount) {
  keys_.clear();
  groups_.clear();
  // Room for a group per row, as in a list of distinct plates.
  groups_.reserve(handleCount);
  std::size_t capacity = 16;
  while (capacity - capacity / 4 <= handleCount) capacity *= 2;
  slots_.assign(capacity, Slot{});
  groupOf_.assign(handleCount, kNoRow);
  next_.assign(handleCount, kNoRow);
  previous_.assign(handleCount, kNoRow);
}

void KeyGroups::addHandle() {
  groupOf_.push_back(kNoRow);
  next_.push_back(kNoRow);
  previous_.push_back(kNoRow);
}

void KeyGroups::grow() {
  std::size_t capacity = std::max<std::size_t>(slots_.size(), 16);
  while (capacity - capacity / 4 <= groups_.size()) capacity *= 2;
  if (capacity == slots_.size()) return;
  slots_.assign(capacity, Slot{});
  const std::size_t mask = capacity - 1;
  for (std::size_t group = 0; group < groups_.size(); ++group) {
    std::size_t index = static_cast<std::size_t>(groups_[group].hash) & mask;
    while (slots_[index].groupPlusOne != 0) index = (index + 1) & mask;
    slots_[index] = Slot{static_cast<std::uint32_t>(groups_[group].hash >> 32), static_cast<std::uint32_t>(group + 1)};
  }
}

std::uint32_t KeyGroups::findOrMakeGroup(std::string_view key, std::uint64_t hash,
                                         std::optional<std::uint32_t> keyOffset) {
  const auto shortHash = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = slots_.size() - 1;
  std::size_t index = static_cast<std::size_t>(hash) & mask;
  while (slots_[index].groupPlusOne != 0) {
    const Slot& slot = slots_[index];
    if (slot.shortHash == shortHash && keyOf(groups_[slot.groupPlusOne - 1]) == key) return slot.groupPlusOne - 1;
    index = (index + 1) & mask;
  }
  const auto group = static_cast<std::uint32_t>(groups_.size());
  Group made;
  made.hash = hash;
  made.keyLength = static_cast<std::uint32_t>(key.size());
  if (keyOffset) {
    made.keyOffset = *keyOffset;
  } else {
    made.keyOffset = static_cast<std::uint32_t>(keys_.size());
    keys_ += key;
  }
  groups_.push_back(made);
  slots_[index] = Slot{shortHash, group + 1};
  if (slots_.size() - slots_.size() / 4 <= groups_.size()) grow();
  return group;
}

void KeyGroups::assign(std::string keys, const std::vector<std::uint32_t>& keyEnds,
                       const std::vector<std::uint32_t>& handleAt) {
  const std::size_t rowCount = keyEnds.size();
  reset(rowCount);
  keys_ = std::move(keys);  // the groups refer to their first row's key in place
  const auto keyAt = [&](std::size_t position) {
    const std::uint32_t begin = position == 0 ? 0 : keyEnds[position - 1];
    return std::string_view(keys_.data() + begin, keyEnds[position] - begin);
  };
  // The table slots of the keys a few rows ahead are asked for early: on a
  // large list nearly every probe would otherwise wait for a cache miss.
  constexpr std::size_t kAhead = 16;  // a power of two: the ring is indexed by position % kAhead
  std::uint64_t hashes[kAhead] = {};
  const auto fetchAhead = [&](std::size_t position) {
    hashes[position % kAhead] = hashKeyBytes(keyAt(position));
    prefetch(hashes[position % kAhead]);
  };
  for (std::size_t position = 0; position < kAhead && position < rowCount; ++position) fetchAhead(position);
  for (std::size_t position = 0; position < rowCount; ++position) {
    const std::uint64_t hash = hashes[position % kAhead];
    if (position + kAhead < rowCount) fetchAhead(position + kAhead);
    const std::string_view key = keyAt(position);
    if (key.empty()) continue;
    const auto offset = static_cast<std::uint32_t>(key.data() - keys_.data());
    join(handleAt[position], findOrMakeGroup(key, hash, offset));
  }
}

void KeyGroups::add(std::uint32_t row, std::string_view key, std::uint64_t hash) {
  remove(row);
  join(row, findOrMakeGroup(key, hash));
}

void KeyGroups::join(std::uint32_t row, std::uint32_t group) {
  Group& joined = groups_[group];
  groupOf_[row] = group;
  previous_[row] = kNoRow;
  next_[row] = joined.first;
  if (joined.first != kNoRow) previous_[joined.first] = row;
  joined.first = row;
  ++joined.size;
}

void KeyGroups::remove(std::uint32_t row) {
  const std::uint32_t group = groupOf_[row];
  if (group == kNoRow) return;
  Group& left = groups_[group];
  if (previous_[row] != kNoRow) {
    next_[previous_[row]] = next_[row];
  } else {
    left.first = next_[row];
  }
  if (next_[row] != kNoRow) previous_[next_[row]] = previous_[row];
  --left.size;
  groupOf_[row] = kNoRow;
  next_[row] = kNoRow;
  previous_[row] = kNoRow;
}

std::size_t KeyGroups::groupSize(std::uint32_t row) const {
  const std::uint32_t group = groupOf_[row];
  return group == kNoRow ? 0 : groups_[group].size;
}

std::uint32_t KeyGroups::firstMember(std::uint32_t row) const {
  const std::uint32_t group = groupOf_[row];
  return group == kNoRow ? kNoRow : groups_[group].first;
}

}  // namespace lpr

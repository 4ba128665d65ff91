// The id table: open addressing with a short hash per slot, keyed by the
// id's own random bytes (mixed, should an id not be random).
#include "core/row_handles.hpp"

#include <cstring>

namespace lpr {
namespace {

// Multiplication carries only upward, so the low bits of the product depend on the low input bits
// alone; the final shift folds high bits back down. That matters because callers take the slot
// index from the low bits and the short hash from the upper 32.
std::uint64_t hashId(const PlateId& id) {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  std::memcpy(&first, id.bytes.data(), 8);
  std::memcpy(&second, id.bytes.data() + 8, 8);
  std::uint64_t hash = (first ^ (second * 0x9E3779B97F4A7C15ULL)) * 0xC2B2AE3D27D4EB4FULL;
  return hash ^ (hash >> 31);
}

// Returns a power of two, so that size minus one works as an index mask, and keeps the load
// strictly below half: 7 rows fit in 16 slots, 8 rows need 32.
std::size_t capacityFor(std::size_t count) {
  std::size_t capacity = 16;
  while (capacity / 2 <= count) capacity *= 2;
  return capacity;
}

}  // namespace

void RowHandles::assign(std::vector<PlateRow>& rows) {
  ids_.clear();
  ids_.reserve(rows.size());
  positionOf_.resize(rows.size());
  handleAt_.resize(rows.size());
  slots_.assign(capacityFor(rows.size()), Slot{});
  // The table slots of the ids a few rows ahead are asked for early: nearly
  // every probe of a large table would otherwise wait for a cache miss.
  constexpr std::size_t kAhead = 16;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t position = 0; position < rows.size(); ++position) {
    if (position + kAhead < rows.size()) {
      __builtin_prefetch(&slots_[static_cast<std::size_t>(hashId(rows[position + kAhead].id)) & mask]);
    }
    const auto handle = static_cast<std::uint32_t>(position);
    // The id must be in ids_ before insert, which hashes it from there. On a duplicate the fresh
    // id goes into both ids_ and the caller's row, so the two stay equal.
    ids_.push_back(rows[position].id);
    while (!insert(handle)) ids_[handle] = rows[position].id = newPlateId();
    positionOf_[handle] = handle;
    handleAt_[position] = handle;
  }
}

void RowHandles::append(const PlateId& id) {
  const auto handle = static_cast<std::uint32_t>(ids_.size());
  ids_.push_back(id);
  positionOf_.push_back(static_cast<std::uint32_t>(handleAt_.size()));
  handleAt_.push_back(handle);
  // Also covers a table that was never assigned, whose size is 0. Growing leaves out the newest
  // handle, which the insert below adds.
  if (slots_.size() / 2 <= ids_.size()) growTable();
  insert(handle);
}

// `order` must be a permutation of the current positions. Handles 0,1,2 with order 2,0,1 give
// handleAt_ 2,0,1 and positionOf_ 1,2,0; ids_ and slots_ go by handle and stay untouched.
void RowHandles::reorder(const std::vector<std::uint32_t>& order) {
  std::vector<std::uint32_t> reordered(order.size());
  for (std::size_t position = 0; position < order.size(); ++position) {
    reordered[position] = handleAt_[order[position]];
    positionOf_[reordered[position]] = static_cast<std::uint32_t>(position);
  }
  handleAt_ = std::move(reordered);
}

void RowHandles::growTable() {
  slots_.assign(capacityFor(ids_.size()), Slot{});
  for (std::size_t handle = 0; handle + 1 < ids_.size(); ++handle) insert(static_cast<std::uint32_t>(handle));
}

bool RowHandles::insert(std::uint32_t handle) {
  const std::uint64_t hash = hashId(ids_[handle]);
  const auto shortHash = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = slots_.size() - 1;
  std::size_t index = static_cast<std::size_t>(hash) & mask;
  // Ends because the load limit leaves empty slots. Comparing the short hash first spares most
  // reads of ids_.
  while (slots_[index].handlePlusOne != 0) {
    const Slot& slot = slots_[index];
    if (slot.shortHash == shortHash && ids_[slot.handlePlusOne - 1] == ids_[handle]) return false;
    index = (index + 1) & mask;
  }
  slots_[index] = Slot{shortHash, handle + 1};
  return true;
}

std::optional<std::uint32_t> RowHandles::handleOf(const PlateId& id) const {
  // Without this, an empty table would give a mask of all ones and an index outside slots_.
  if (slots_.empty()) return std::nullopt;
  const std::uint64_t hash = hashId(id);
  const auto shortHash = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = slots_.size() - 1;
  std::size_t index = static_cast<std::size_t>(hash) & mask;
  while (slots_[index].handlePlusOne != 0) {
    const Slot& slot = slots_[index];
    if (slot.shortHash == shortHash && ids_[slot.handlePlusOne - 1] == id) return slot.handlePlusOne - 1;
    index = (index + 1) & mask;
  }
  return std::nullopt;
}

std::optional<std::size_t> RowHandles::positionOf(const PlateId& id) const {
  const auto handle = handleOf(id);
  if (!handle) return std::nullopt;
  return positionOf_[*handle];
}

}  // namespace lpr

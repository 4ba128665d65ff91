// Rows grouped by a text key (a plate's normal form, say), kept up to date
// row by row: a rule that needs the other rows with the same key (repeated
// plates) asks for a row's group size or members here rather than scanning
// the list. Rows are dense handles (0..n-1); keys are compared as bytes.
// The groups live in one flat table: a row's key is stored once, keys are
// not nodes of a map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lpr {

// A fast hash of a key's bytes (the low bits index a table).
std::uint64_t hashKeyBytes(std::string_view key);

class KeyGroups {
 public:
  static constexpr std::uint32_t kNoRow = 0xFFFFFFFFu;

  // Forgets every group; handles 0..handleCount-1 are in none.
  void reset(std::size_t handleCount);
  // Groups a whole list at once, in place of what was grouped: `keys` holds
  // the rows' keys one after the other, the row at position p ending at
  // keyEnds[p]; handleAt[p] is its handle (0..n-1). Empty keys join no group.
  void assign(std::string keys, const std::vector<std::uint32_t>& keyEnds, const std::vector<std::uint32_t>& handleAt);
  // Calls `visit(handle)` for every row in a group of two or more.
  template <class Visit>
  void forEachRepeated(Visit visit) const {
    for (const Group& group : groups_) {
      if (group.size < 2) continue;
      for (std::uint32_t member = group.first; member != kNoRow; member = next_[member]) visit(member);
    }
  }
  // One more handle, in no group.
  void addHandle();
  // Puts the row in the group of `key` (a row is in at most one group);
  // `hash` is hashKeyBytes(key).
  void add(std::uint32_t row, std::string_view key) { add(row, key, hashKeyBytes(key)); }
  void add(std::uint32_t row, std::string_view key, std::uint64_t hash);
  // Asks the memory for the table slot of a key about to be added: adding
  // many rows, most probes would otherwise wait for a cache miss.
  void prefetch(std::uint64_t hash) const {
    __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)]);
  }
  // Takes the row out of its group, if it is in one.
  void remove(std::uint32_t row);

  // The number of rows in the row's group; 0 when it is in none.
  std::size_t groupSize(std::uint32_t row) const;
  // The next member of the row's group after `row`, kNoRow at the end;
  // firstMember(row) starts the walk.
  std::uint32_t firstMember(std::uint32_t row) const;
  std::uint32_t nextMember(std::uint32_t row) const { return next_[row]; }

 private:
  struct Group {
    std::uint64_t hash = 0;
    std::uint32_t keyOffset = 0;
    std::uint32_t keyLength = 0;
    std::uint32_t size = 0;
    std::uint32_t first = kNoRow;
  };
  struct Slot {
    std::uint32_t shortHash = 0;
    std::uint32_t groupPlusOne = 0;  // 0: empty
  };
  std::string_view keyOf(const Group& group) const { return {keys_.data() + group.keyOffset, group.keyLength}; }
  // The group of the key, made when there is none; a new group's key is
  // keys_ from `keyOffset` when given, else a copy appended to keys_.
  std::uint32_t findOrMakeGroup(std::string_view key, std::uint64_t hash,
                                std::optional<std::uint32_t> keyOffset = std::nullopt);
  void join(std::uint32_t row, std::uint32_t group);
  void grow();

  std::string keys_;                    // the groups' keys, one after the other
  std::vector<Group> groups_;           // emptied groups stay, to be found again by their key
  std::vector<Slot> slots_;             // open addressing, load at most 3/4
  std::vector<std::uint32_t> groupOf_;  // per row: group index, kNoRow for none
  std::vector<std::uint32_t> next_;     // per row: members as a doubly linked list
  std::vector<std::uint32_t> previous_;
};

}  // namespace lpr

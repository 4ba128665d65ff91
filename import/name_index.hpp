// A lookup by name over a list that owns its names (a ZIP directory's
// entries, a part's relationships), built once: an open-addressing table of
// the list's indexes, eight bytes a name, where a lookup hashes the name
// once and compares it with one or two entries. A package may hold a part
// and a relationship per sheet, and each sheet read looks both up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace lpr {

class NameIndex {
 public:
  NameIndex() = default;

  // Indexes `count` names, `nameOf(i)` for i below count (fewer than 2^32);
  // of equal names, the first is found.
  template <class NameOf>
  NameIndex(std::size_t count, const NameOf& nameOf) {
    std::size_t size = 1;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, kEmpty);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view name = nameOf(i);
      std::size_t slot = slotOf(name);
      while (slots_[slot] != kEmpty && nameOf(slots_[slot]) != name) slot = (slot + 1) & (slots_.size() - 1);
      if (slots_[slot] == kEmpty) slots_[slot] = static_cast<std::uint32_t>(i);
    }
  }

  // The index of the first name equal to `name`, by the same `nameOf`.
  template <class NameOf>
  std::optional<std::size_t> find(std::string_view name, const NameOf& nameOf) const {
    if (slots_.empty()) return std::nullopt;
    for (std::size_t slot = slotOf(name); slots_[slot] != kEmpty; slot = (slot + 1) & (slots_.size() - 1)) {
      if (nameOf(slots_[slot]) == name) return slots_[slot];
    }
    return std::nullopt;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

  std::size_t slotOf(std::string_view name) const { return std::hash<std::string_view>{}(name) & (slots_.size() - 1); }

  std::vector<std::uint32_t> slots_;  // a power of two, at most half full
};

}  // namespace lpr

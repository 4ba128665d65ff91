// Dense handles for the rows of a list: each row gets a small number that
// stays its own while the list is reordered or its fields change, so that
// per-row bookkeeping (issues, duplicate groups) lives in flat arrays rather
// than in maps of random ids. Ids (random UUIDs) stay the rows' identity:
// the id of a row leads to its handle through one flat open-addressing table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/plate_row.hpp"

namespace lpr {

class RowHandles {
 public:
  // Handles 0..n-1 for the rows in list order. A repeated id (never made
  // by the importers) is given a fresh one, rather than making two rows one.
  void assign(std::vector<PlateRow>& rows);
  // One more row, after the last, with an id not in the list.
  void append(const PlateId& id);
  // The list is now reordered: at i it holds the row that was at order[i].
  void reorder(const std::vector<std::uint32_t>& order);

  std::size_t size() const { return handleAt_.size(); }
  std::optional<std::size_t> positionOf(const PlateId& id) const;
  bool contains(const PlateId& id) const { return positionOf(id).has_value(); }
  std::uint32_t handleAt(std::size_t position) const { return handleAt_[position]; }
  // Every row's handle, in list order.
  const std::vector<std::uint32_t>& handlesInOrder() const { return handleAt_; }
  std::size_t positionOfHandle(std::uint32_t handle) const { return positionOf_[handle]; }
  std::optional<std::uint32_t> handleOf(const PlateId& id) const;

 private:
  // Adds the id of this handle to the table; false (nothing added) when present.
  bool insert(std::uint32_t handle);
  void growTable();

  struct Slot {
    std::uint32_t shortHash = 0;
    std::uint32_t handlePlusOne = 0;  // 0: empty
  };
  std::vector<PlateId> ids_;               // per handle
  std::vector<std::uint32_t> positionOf_;  // per handle
  std::vector<std::uint32_t> handleAt_;    // per position
  std::vector<Slot> slots_;                // load at most 1/2
};

}  // namespace lpr

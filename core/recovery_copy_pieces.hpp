// The list's recovery copy written over several calls, so that a page can
// spread a long list over short tasks between its other work: begin, then
// writeRows until it gives 0, taking each piece as it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/plate_list_state.hpp"
#include "core/recovery_copy.hpp"

namespace lpr {

class RecoveryCopyPieces {
 public:
  // Starts a copy of the list as it is now; a copy begun before is dropped.
  void begin(const PlateListState& list, std::int64_t savedAtMilliseconds);
  // Writes one row, then more until the piece holds at least `byteBudget`
  // bytes or the copy is whole (its trailer after the last row); gives the number of rows
  // still to write, 0 once whole. Once the list's rows changed since begin
  // (or with nothing begun) nothing is written and none is given: the copy
  // can never become whole, and the caller begins again.
  std::optional<std::size_t> writeRows(const PlateListState& list, std::size_t byteBudget);
  // The bytes written since the last piece was taken; valid until the next
  // call of this object.
  std::string_view takePiece();

 private:
  std::optional<RecoveryCopyWriter> writer_;
  std::uint64_t rowsRevision_ = 0;
  std::size_t position_ = 0;
  std::string piece_;
  bool taken_ = false;
};

}  // namespace lpr

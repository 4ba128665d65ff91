// Writing the recovery copy in pieces, against a list that may change
// between them.
#include "core/recovery_copy_pieces.hpp"

namespace lpr {

void RecoveryCopyPieces::begin(const PlateListState& list, std::int64_t savedAtMilliseconds) {
  piece_.clear();
  writer_.emplace(list.fileName(), savedAtMilliseconds, list.rowCount(), piece_);
  rowsRevision_ = list.rowsRevision();
  position_ = 0;
  taken_ = false;
}

std::optional<std::size_t> RecoveryCopyPieces::writeRows(const PlateListState& list, std::size_t byteBudget) {
  if (taken_) {
    piece_.clear();
    taken_ = false;
  }
  if (!writer_) return std::nullopt;
  // Rows written before the change and after it would make no list at all.
  if (list.rowsRevision() != rowsRevision_) {
    writer_.reset();
    return std::nullopt;
  }
  const auto& rows = list.rows();
  // At least one row a call, so that any budget makes progress.
  if (position_ < rows.size()) {
    do {
      writer_->addRow(rows[position_++], piece_);
    } while (position_ < rows.size() && piece_.size() < byteBudget);
  }
  if (position_ < rows.size()) return rows.size() - position_;
  writer_->finish(piece_);
  writer_.reset();
  return 0;
}

std::string_view RecoveryCopyPieces::takePiece() {
  taken_ = true;
  return piece_;
}

}  // namespace lpr

// The budget a sheet, or a CSV file, is read within: the cell text it holds,
// counted whole for every cell it fills (a repeated or shared text as often
// as it stands), and its cells. Every reader spends through spend(), the one
// place where a sheet is refused for its size, so that no count escapes it
// and no check is written twice.
#pragma once

#include <cstdint>
#include <limits>

#include "import/reader_error.hpp"

namespace lpr {

class SheetBudget {
 public:
  static constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

  // Text beyond `textBytes` is refused as SheetTooLarge; cells beyond
  // `cells` as `cellsError` (a workbook's TooManyCells; a CSV file, which has
  // no workbook to name, says SheetTooLarge).
  explicit SheetBudget(std::uint64_t textBytes = kUnlimited, std::uint64_t cells = kUnlimited,
                       ReaderErrorKind cellsError = ReaderErrorKind::SheetTooLarge)
      : textLimit_(textBytes), cellLimit_(cells), cellsError_(cellsError) {}

  // Takes `times` times `textBytes` of text and `cells` cells from what is
  // left, or throws ReaderError and takes nothing. Never overflows: a
  // hostile repeat count is weighed before anything is done for it.
  void spend(std::uint64_t textBytes, std::uint64_t cells, std::uint64_t times = 1) {
    if (times == 0) return;
    if (cells > 0 && (times > kUnlimited / cells || cells * times > cellLimit_ - cellsSpent_)) {
      throw ReaderError(cellsError_);
    }
    if (textBytes > 0 && (times > kUnlimited / textBytes || textBytes * times > textLimit_ - textSpent_)) {
      throw ReaderError(ReaderErrorKind::SheetTooLarge);
    }
    textSpent_ += textBytes * times;
    cellsSpent_ += cells * times;
  }

  // What dropped rows give back (CellRows::truncate).
  void giveBack(std::uint64_t textBytes, std::uint64_t cells) {
    textSpent_ -= textBytes < textSpent_ ? textBytes : textSpent_;
    cellsSpent_ -= cells < cellsSpent_ ? cells : cellsSpent_;
  }

  std::uint64_t textSpent() const { return textSpent_; }
  std::uint64_t cellsSpent() const { return cellsSpent_; }
  std::uint64_t textLimit() const { return textLimit_; }
  std::uint64_t cellLimit() const { return cellLimit_; }

 private:
  std::uint64_t textLimit_;
  std::uint64_t cellLimit_;
  ReaderErrorKind cellsError_;
  std::uint64_t textSpent_ = 0;
  std::uint64_t cellsSpent_ = 0;
};

}  // namespace lpr

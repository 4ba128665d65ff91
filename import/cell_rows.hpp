// CellRows: a table of text cells in source order, as the CSV and workbook
// readers give it to row recognition. Rows may differ in length; a cell past
// a row's end reads as the empty text. Texts live in one arena so that a
// million-row sheet costs a few bytes per cell beyond its text; a cell that
// repeats a workbook's shared string refers to the shared text instead of
// copying it, so a table costs what the file holds, not what it repeats.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/reader_error.hpp"
#include "import/sheet_budget.hpp"

namespace lpr {

class CellRows;

// Says whether a finished row is to be kept (see keepRowsWhere).
using RowFilter = bool (*)(const CellRows& rows, std::size_t row);

class CellRows {
 public:
  std::size_t rowCount() const { return rowStarts_.size(); }

  // The row's length: its stored cells, or the width every row is padded to.
  std::size_t cellCount(std::size_t row) const {
    const std::size_t stored = storedCellCount(row);
    return stored > rowWidth_ ? stored : rowWidth_;
  }
  // The cells stored for the row, up to the last one set; the padding after
  // them costs nothing and reads as empty. No non-empty cell lies beyond.
  std::size_t storedCellCount(std::size_t row) const { return rowEnd(row) - rowStarts_[row]; }

  std::string_view cell(std::size_t row, std::size_t column) const {
    if (column >= storedCellCount(row)) return {};
    return textOf(cells_[rowStarts_[row] + column]);
  }

  // True for a workbook number cell without a date format: its text is the
  // number's text, and recognition may read it as a day serial in a date field.
  bool isPlainNumber(std::size_t row, std::size_t column) const {
    return column < storedCellCount(row) && cells_[rowStarts_[row] + column].plainNumber;
  }

  // True for a workbook date cell whose format shows no time of day: its
  // text is the day at 00:00:00, and an end date read from it means the
  // whole of that day.
  bool isDateWithoutTime(std::size_t row, std::size_t column) const {
    return column < storedCellCount(row) && cells_[rowStarts_[row] + column].dateWithoutTime;
  }

  // True for a cell that refers to sharedText() rather than holding a copy.
  bool refersToSharedText(std::size_t row, std::size_t column) const {
    return column < storedCellCount(row) && cells_[rowStarts_[row] + column].shared;
  }

  // The row's number in its source, counted from 1: the sheet row, or the
  // CSV line on which the row begins. What a report names a row by.
  std::uint32_t sourceRowNumber(std::size_t row) const {
    // The last jump at or before the row; rows follow on from it.
    auto jump = std::upper_bound(sourceJumps_.begin(), sourceJumps_.end(), row,
                                 [](std::size_t r, const SourceJump& j) { return r < j.row; });
    if (jump == sourceJumps_.begin()) return firstSourceRow_ + static_cast<std::uint32_t>(row);
    --jump;
    return jump->sourceRow + static_cast<std::uint32_t>(row - jump->row);
  }
  // The source number of the table's first row, when rows follow one
  // another from there (a sheet's used range starting at row 3 gives 3).
  void setFirstSourceRow(std::uint32_t number) { firstSourceRow_ = number; }

  // Every row reads as at least this many cells long (a sheet's used range
  // is as wide in every row), without storing the empty ones.
  void padRowsTo(std::size_t width) { rowWidth_ = width; }

  // The workbook counts its day serials from 1904 rather than 1900.
  bool date1904() const { return date1904_; }
  void setDate1904(bool value) { date1904_ = value; }

  // The text every cell would take if each held its own copy: what a reader
  // of the table may come to build from it.
  std::uint64_t expandedTextBytes() const { return budget_.textSpent(); }

  // Limits, set before building: every cell stored spends its expanded text
  // and itself from the budget, and the table is refused (ReaderError) as
  // soon as it would pass it. Rows the filter drops give theirs back.
  void setBudget(const SheetBudget& budget) { budget_ = budget; }
  // The text limit alone (SheetTooLarge).
  void setTextBudget(std::uint64_t bytes) { budget_ = SheetBudget(bytes, budget_.cellLimit()); }
  // The stored-cell limit alone (SheetTooLarge).
  void setCellBudget(std::size_t cells) { budget_ = SheetBudget(budget_.textLimit(), cells); }
  // Each row, once the next one starts, is dropped unless the filter keeps
  // it; the last row is kept as it stands.
  void keepRowsWhere(RowFilter filter) { filter_ = filter; }

  // The shared strings that cells added with addSharedCell refer to.
  void setSharedText(std::shared_ptr<const std::string> text) { shared_ = std::move(text); }
  const std::shared_ptr<const std::string>& sharedText() const { return shared_; }

  // Building, row by row and cell by cell. A row numbered in its source
  // follows the row before it (see sourceRowNumber).
  void addRow() {
    finishRow();
    rowStarts_.push_back(cells_.size());
  }
  // A row that begins at this source number, where rows may not follow one
  // another (a CSV record after a quoted line break, rows filtered out).
  // Costs nothing where the row does follow on.
  void addRowAt(std::uint32_t sourceRow) {
    finishRow();
    const std::size_t row = rowStarts_.size();
    if (sourceRowNumber(row) != sourceRow) sourceJumps_.push_back({row, sourceRow});
    rowStarts_.push_back(cells_.size());
  }
  void addCell(std::string_view text) { push(text, false); }
  void addNumberCell(std::string_view text) { push(text, true); }
  // A workbook date's text; `withoutTime` when its format shows no time.
  void addDateCell(std::string_view text, bool withoutTime) { push(text, false, withoutTime); }
  // A cell whose text is a piece of sharedText(): referred to, not copied.
  void addSharedCell(std::string_view textInSharedText) {
    const auto offset = static_cast<std::uint64_t>(textInSharedText.data() - shared_->data());
    place(offset, textInSharedText.size(), /*shared=*/true, /*plainNumber=*/false);
  }
  // The cell at (row, column) of another table with the same shared text.
  void addCellFrom(const CellRows& other, std::size_t row, std::size_t column) {
    if (column >= other.storedCellCount(row)) return addCell({});
    const Cell& c = other.cells_[other.rowStarts_[row] + column];
    if (c.shared) return addSharedCell(other.cell(row, column));
    push(other.cell(row, column), c.plainNumber != 0, c.dateWithoutTime != 0);
  }

  // Drops every row from rowCount on, with its cells and their text.
  void truncate(std::size_t rowCount) {
    if (rowCount >= rowStarts_.size()) return;
    const std::size_t firstCell = rowStarts_[rowCount];
    std::uint64_t keptOwnText = text_.size();
    std::uint64_t droppedText = 0;
    for (std::size_t i = firstCell; i < cells_.size(); ++i) {
      const Span span = spanOf(cells_[i]);
      droppedText += span.length;
      if (!cells_[i].shared && span.offset < keptOwnText) keptOwnText = span.offset;
    }
    budget_.giveBack(droppedText, cells_.size() - firstCell);
    if (!longCells_.empty()) {
      for (std::size_t i = cells_.size(); i-- > firstCell;) {
        if (cells_[i].length == kLongLength) longCells_.pop_back();
      }
    }
    text_.resize(static_cast<std::size_t>(keptOwnText));
    cells_.resize(firstCell);
    rowStarts_.resize(rowCount);
    while (!sourceJumps_.empty() && sourceJumps_.back().row >= rowCount) sourceJumps_.pop_back();
  }
  // Drops the first `count` cells of every row that stores any; they must
  // all be empty (a table built from column A whose values lie further
  // right). Their cells go back to the budget; nothing is copied elsewhere.
  void dropLeadingCells(std::size_t count) {
    if (count == 0) return;
    std::size_t kept = 0;
    for (std::size_t row = 0; row < rowStarts_.size(); ++row) {
      const std::size_t start = rowStarts_[row];
      const std::size_t end = rowEnd(row);
      rowStarts_[row] = kept;
      for (std::size_t i = std::min(start + count, end); i < end; ++i) cells_[kept++] = cells_[i];
    }
    budget_.giveBack(0, cells_.size() - kept);
    cells_.resize(kept);
  }
  void reserve(std::size_t rows, std::size_t cells, std::size_t textBytes) {
    rowStarts_.reserve(rows);
    cells_.reserve(cells);
    text_.reserve(textBytes);
  }

 private:
  // A cell: where its text lies (the arena or the shared text) and how long
  // it is. A length of kLongLength or more is kept in longCells_, which the
  // offset then indexes: no text is ever cut.
  struct Cell {
    std::uint64_t offset : 40;  // 40 bits reach 1 TiB of text
    std::uint64_t length : 21;
    std::uint64_t shared : 1;
    std::uint64_t plainNumber : 1;
    std::uint64_t dateWithoutTime : 1;
  };
  struct Span {
    std::uint64_t offset;
    std::uint64_t length;
  };
  static constexpr std::uint64_t kLongLength = (std::uint64_t{1} << 21) - 1;
  static constexpr std::uint64_t kMaxOffset = (std::uint64_t{1} << 40) - 1;

  // The row before the one about to start is dropped unless the filter keeps it.
  void finishRow() {
    if (filter_ != nullptr && !rowStarts_.empty() && !filter_(*this, rowStarts_.size() - 1)) {
      truncate(rowStarts_.size() - 1);
    }
  }

  std::size_t rowEnd(std::size_t row) const {
    return row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : cells_.size();
  }

  Span spanOf(const Cell& c) const {
    if (c.length == kLongLength) return longCells_[static_cast<std::size_t>(c.offset)];
    return {c.offset, c.length};
  }

  std::string_view textOf(const Cell& c) const {
    const Span span = spanOf(c);
    const std::string& store = c.shared ? *shared_ : text_;
    return std::string_view(store).substr(static_cast<std::size_t>(span.offset), static_cast<std::size_t>(span.length));
  }

  void push(std::string_view text, bool plainNumber, bool dateWithoutTime = false) {
    const std::uint64_t offset = text_.size();
    place(offset, text.size(), false, plainNumber, dateWithoutTime);
    text_.append(text);
  }

  void place(std::uint64_t offset, std::uint64_t length, bool shared, bool plainNumber, bool dateWithoutTime = false) {
    budget_.spend(length, 1);
    Cell cell;
    cell.shared = shared ? 1 : 0;
    cell.plainNumber = plainNumber ? 1 : 0;
    cell.dateWithoutTime = dateWithoutTime ? 1 : 0;
    if (length < kLongLength && offset <= kMaxOffset) {
      cell.offset = offset & kMaxOffset;
      cell.length = length & kLongLength;
    } else {
      cell.offset = longCells_.size() & kMaxOffset;
      cell.length = kLongLength;
      longCells_.push_back({offset, length});
    }
    cells_.push_back(cell);
  }

  std::vector<std::size_t> rowStarts_;
  // Where the source numbers jump: from `row` on, rows follow on from
  // `sourceRow`. Before the first jump they follow on from firstSourceRow_.
  struct SourceJump {
    std::size_t row;
    std::uint32_t sourceRow;
  };
  std::vector<SourceJump> sourceJumps_;
  std::uint32_t firstSourceRow_ = 1;
  std::vector<Cell> cells_;
  std::vector<Span> longCells_;
  std::string text_;
  std::shared_ptr<const std::string> shared_;
  SheetBudget budget_;
  RowFilter filter_ = nullptr;
  std::size_t rowWidth_ = 0;
  bool date1904_ = false;
};

}  // namespace lpr

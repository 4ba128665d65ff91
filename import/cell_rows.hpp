// CellRows: a table of text cells in source order, as the CSV and workbook
// readers give it to row recognition. Rows may differ in length; a cell past
// a row's end reads as the empty text. Texts live in one arena so that a
// million-row sheet costs a few bytes per cell beyond its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lpr {

class CellRows {
 public:
  std::size_t rowCount() const { return rowStarts_.size(); }

  std::size_t cellCount(std::size_t row) const {
    return rowEnd(row) - rowStarts_[row];
  }

  std::string_view cell(std::size_t row, std::size_t column) const {
    if (column >= cellCount(row)) return {};
    const Cell& c = cells_[rowStarts_[row] + column];
    return std::string_view(text_).substr(static_cast<std::size_t>(c.offset), static_cast<std::size_t>(c.length));
  }

  // True for a workbook number cell without a date format: its text is the
  // number's text, and recognition may read it as a day serial in a date field.
  bool isPlainNumber(std::size_t row, std::size_t column) const {
    return column < cellCount(row) && cells_[rowStarts_[row] + column].plainNumber;
  }

  // The workbook counts its day serials from 1904 rather than 1900.
  bool date1904() const { return date1904_; }
  void setDate1904(bool value) { date1904_ = value; }

  // Building, row by row and cell by cell.
  void addRow() { rowStarts_.push_back(cells_.size()); }
  void addCell(std::string_view text) { push(text, false); }
  void addNumberCell(std::string_view text) { push(text, true); }
  // Drops every row from rowCount on, with its cells and their text.
  void truncate(std::size_t rowCount) {
    if (rowCount >= rowStarts_.size()) return;
    const std::size_t firstCell = rowStarts_[rowCount];
    text_.resize(firstCell < cells_.size() ? static_cast<std::size_t>(cells_[firstCell].offset) : text_.size());
    cells_.resize(firstCell);
    rowStarts_.resize(rowCount);
  }
  void reserve(std::size_t rows, std::size_t cells, std::size_t textBytes) {
    rowStarts_.reserve(rows);
    cells_.reserve(cells);
    text_.reserve(textBytes);
  }

 private:
  struct Cell {
    std::uint64_t offset : 40;
    std::uint64_t length : 23;
    std::uint64_t plainNumber : 1;
  };

  std::size_t rowEnd(std::size_t row) const {
    return row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : cells_.size();
  }

  void push(std::string_view text, bool plainNumber) {
    // A single cell holds at most 8 MiB of text; more is cut off.
    constexpr std::size_t kMaxCellBytes = (std::size_t{1} << 23) - 1;
    constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << 40) - 1;
    if (text.size() > kMaxCellBytes) text = text.substr(0, kMaxCellBytes);
    Cell cell;
    cell.offset = static_cast<std::uint64_t>(text_.size()) & kOffsetMask;  // 40 bits reach 1 TiB of text
    cell.length = text.size() & kMaxCellBytes;
    cell.plainNumber = plainNumber ? 1 : 0;
    cells_.push_back(cell);
    text_.append(text);
  }

  std::vector<std::size_t> rowStarts_;
  std::vector<Cell> cells_;
  std::string text_;
  bool date1904_ = false;
};

}  // namespace lpr

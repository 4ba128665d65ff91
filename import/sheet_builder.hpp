// Collects one sheet's cells by position, as a workbook reader finds them,
// and gives the sheet's used range as CellRows: the declared dimension when
// the file records one, else the smallest range holding every value. Every
// row of the range is given, one cell per column, numbered by its sheet row
// (CellRows::sourceRowNumber). The text the table expands
// to stays within the settings' budget (ReaderError SheetTooLarge).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/plate_row.hpp"
#include "import/cell_rows.hpp"
#include "import/sheet_settings.hpp"

namespace lpr {

// Zero-based, inclusive.
struct CellRange {
  std::uint32_t firstRow = 0;
  std::uint32_t firstColumn = 0;
  std::uint32_t lastRow = 0;
  std::uint32_t lastColumn = 0;
};

class SheetBuilder {
 public:
  SheetBuilder(std::optional<CellRange> declaredRange, const SheetSettings& settings);
  ~SheetBuilder();
  SheetBuilder(SheetBuilder&&) noexcept;
  SheetBuilder& operator=(SheetBuilder&&) noexcept;

  // Cell values; a later value at the same position replaces an earlier one.
  // Empty and error cells are simply not set.
  void setText(std::uint32_t row, std::uint32_t column, std::string_view text);  // trimmed here
  void setNumber(std::uint32_t row, std::uint32_t column, double value);         // number text
  void setBoolean(std::uint32_t row, std::uint32_t column, bool value);          // "true"/"false"
  // A date as its date-time text. `formatShowsTime` says whether the cell's
  // format shows the time of day: a whole day whose format does not is a
  // date without time (CellRows::isDateWithoutTime).
  void setDate(std::uint32_t row, std::uint32_t column, double serial, bool formatShowsTime);
  void setDateTime(std::uint32_t row, std::uint32_t column, const DateTimeFields& fields, bool formatShowsTime);

  // A shared string of the workbook, given as a piece of the text passed to
  // referToSharedText: the cell refers to it (trimmed) instead of copying it.
  void setSharedString(std::uint32_t row, std::uint32_t column, std::string_view pieceOfSharedText);

  // Before the first value: the workbook's shared strings, end to end, which
  // the table then keeps alive and refers to.
  void referToSharedText(std::shared_ptr<const std::string> sharedText);

  // Optional, before the first value: the most cells the source can hold
  // (a reader knows it from the size of its data). Storage for the declared
  // range is then reserved up front, but never beyond this bound.
  void expectAtMostCells(std::size_t cellBound);

  CellRows finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lpr

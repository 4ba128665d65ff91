// Collects one sheet's cells into CellRows. Cells nearly always arrive row by
// row and left to right; that path writes straight into the table. A cell out
// of that order switches to collecting positioned cells, sorted at the end.
//
// The range starts at the declared first row and column (or earlier, should
// a value lie before them) and ends at the last row and column that hold a
// value: trailing blank rows and columns carry nothing, and a forged or
// oversized dimension such as A1:XFD1048576 must not cost billions of cells.
// Without a declared range the table is built from column A and the columns
// before the leftmost value are dropped at the end, so that a row starting
// left of the rows before it (a title in B1 above a list from A2) stays on
// the row-major path rather than costing the sorted path's four times the
// memory per cell.
#include "import/sheet_builder.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/text/number_text.hpp"
#include "core/plate_row.hpp"
#include "core/text/text.hpp"
#include "import/reader_error.hpp"
#include "import/serial_date.hpp"
#include "import/sheet_budget.hpp"

namespace lpr {
namespace {

// At most kSheetCellBudget cells (values and the empty cells between them in
// a row) in one sheet. Blank rows and the empty cells after a row's last
// value are not stored: every row reads as padded to the range's width
// (CellRows::padRowsTo).
constexpr std::size_t kMaxCells = kSheetCellBudget;

// How a cell's text is stored in the table.
enum class CellKind : std::uint8_t { Text, PlainNumber, DateWithoutTime, Shared };

// A value kept aside until the end, its text in the positioned text or,
// for a shared string, in the shared text.
struct PositionedCell {
  std::uint32_t row;
  std::uint32_t column;
  std::size_t offset;
  std::size_t length;
  CellKind kind;
};

CellKind kindOf(const CellRows& rows, std::size_t row, std::size_t column) {
  if (rows.refersToSharedText(row, column)) return CellKind::Shared;
  if (rows.isPlainNumber(row, column)) return CellKind::PlainNumber;
  if (rows.isDateWithoutTime(row, column)) return CellKind::DateWithoutTime;
  return CellKind::Text;
}

void addCell(CellRows& rows, std::string_view text, CellKind kind) {
  switch (kind) {
    case CellKind::Shared:
      rows.addSharedCell(text);
      break;
    case CellKind::PlainNumber:
      rows.addNumberCell(text);
      break;
    case CellKind::DateWithoutTime:
      rows.addDateCell(text, /*withoutTime=*/true);
      break;
    case CellKind::Text:
      rows.addCell(text);
      break;
  }
}

// The number text of a whole number below 2^53 in magnitude, which is its
// decimal digits (what numberToText gives, without building a string); empty
// for any other value.
std::string_view integerText(double value, char (&buffer)[24]) {
  constexpr double kExactLimit = 9007199254740992.0;  // 2^53
  if (!(value > -kExactLimit && value < kExactLimit)) return {};
  const auto whole = static_cast<std::int64_t>(value);
  if (static_cast<double>(whole) != value) return {};
  if (whole == 0) return "0";  // -0 included
  std::uint64_t magnitude = whole < 0 ? static_cast<std::uint64_t>(-whole) : static_cast<std::uint64_t>(whole);
  char* end = buffer + sizeof buffer;
  char* p = end;
  while (magnitude > 0) {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (whole < 0) *--p = '-';
  return std::string_view(p, static_cast<std::size_t>(end - p));
}

// YYYY-MM-DD HH:MM:SS for four-digit years, as formatDateTime writes it;
// false for other years, which go through formatDateTime itself.
bool writeDateTime(const DateTimeFields& f, char (&out)[20]) {
  if (f.year < 1000 || f.year > 9999) return false;
  const auto two = [&](int at, int value) {
    out[at] = static_cast<char>('0' + value / 10 % 10);
    out[at + 1] = static_cast<char>('0' + value % 10);
  };
  two(0, f.year / 100);
  two(2, f.year % 100);
  out[4] = '-';
  two(5, f.month);
  out[7] = '-';
  two(8, f.day);
  out[10] = ' ';
  two(11, f.hour);
  out[13] = ':';
  two(14, f.minute);
  out[16] = ':';
  two(17, f.second);
  return true;
}

}  // namespace

struct SheetBuilder::Impl {
  std::optional<CellRange> declared;
  SheetSettings settings;
  std::shared_ptr<const std::string> sharedText;

  // Row-major path.
  CellRows rows;
  bool started = false;
  bool sparse = false;
  std::uint32_t baseRow = 0;
  std::uint32_t baseColumn = 0;
  std::int64_t currentRow = -1;              // absolute row of the last row in `rows`
  std::uint32_t nextColumn = 0;              // absolute column after the current row's last cell
  std::uint32_t widthSoFar = 0;              // columns from baseColumn to the last value column seen
  std::uint32_t leftmostValue = UINT32_MAX;  // the leftmost column holding a value

  // Positioned path, in arrival order, within a budget of its own: every
  // value that arrives, shared ones counted whole, before the table's.
  std::vector<PositionedCell> positioned;
  std::string positionedText;
  SheetBudget positionedBudget;

  std::string scratch;

  SheetBudget budget() const { return SheetBudget(settings.textBudget, kMaxCells, ReaderErrorKind::TooManyCells); }

  // A table set up with the settings' budget and the shared text.
  CellRows newTable() const {
    CellRows table;
    table.setBudget(budget());
    if (sharedText) table.setSharedText(sharedText);
    return table;
  }

  void set(std::uint32_t row, std::uint32_t column, std::string_view text, CellKind kind) {
    if (sparse) {
      addPositioned(row, column, text, kind);
      return;
    }
    if (!started) {
      started = true;
      baseRow = declared ? declared->firstRow : row;
      baseColumn = declared ? declared->firstColumn : 0;
    }
    const bool inOrder = row >= baseRow && column >= baseColumn &&
                         (static_cast<std::int64_t>(row) > currentRow ||
                          (static_cast<std::int64_t>(row) == currentRow && column >= nextColumn));
    if (!inOrder) {
      switchToPositioned();
      addPositioned(row, column, text, kind);
      return;
    }
    if (text.empty()) return;  // nothing was set there, and nothing is now

    if (static_cast<std::int64_t>(row) > currentRow) {
      const std::int64_t firstNew = currentRow < 0 ? baseRow : currentRow + 1;
      for (std::int64_t blank = firstNew; blank < row; ++blank) rows.addRow();
      rows.addRow();
      currentRow = row;
      nextColumn = baseColumn;
    }
    // The empty cells before the value are cells of the budget too.
    for (std::uint32_t empty = nextColumn; empty < column; ++empty) rows.addCell({});
    addCell(rows, text, kind);
    nextColumn = column + 1;
    widthSoFar = std::max(widthSoFar, column - baseColumn + 1);
    leftmostValue = std::min(leftmostValue, column);
  }

  void addPositioned(std::uint32_t row, std::uint32_t column, std::string_view text, CellKind kind) {
    positionedBudget.spend(text.size(), 1);
    if (kind == CellKind::Shared) {
      positioned.push_back(
          {row, column, static_cast<std::size_t>(text.data() - sharedText->data()), text.size(), kind});
      return;
    }
    positioned.push_back({row, column, positionedText.size(), text.size(), kind});
    positionedText.append(text);
  }

  // Moves what the row-major path has written into positioned cells.
  void switchToPositioned() {
    sparse = true;
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
      for (std::size_t c = 0; c < rows.storedCellCount(r); ++c) {
        const std::string_view text = rows.cell(r, c);
        if (text.empty()) continue;
        addPositioned(static_cast<std::uint32_t>(baseRow + r), static_cast<std::uint32_t>(baseColumn + c), text,
                      kindOf(rows, r, c));
      }
    }
    rows = newTable();
  }

  CellRows finishRowMajor() {
    if (!declared && leftmostValue != UINT32_MAX && leftmostValue > baseColumn) {
      const std::uint32_t leading = leftmostValue - baseColumn;
      rows.dropLeadingCells(leading);
      widthSoFar -= leading;
    }
    rows.padRowsTo(widthSoFar);
    rows.setFirstSourceRow(baseRow + 1);
    return std::move(rows);
  }

  CellRows finishPositioned() {
    std::stable_sort(positioned.begin(), positioned.end(), [](const PositionedCell& a, const PositionedCell& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // The last value set at a position wins.
    std::vector<PositionedCell> cells;
    cells.reserve(positioned.size());
    for (std::size_t i = 0; i < positioned.size(); ++i) {
      const bool laterAtSamePosition = i + 1 < positioned.size() && positioned[i + 1].row == positioned[i].row &&
                                       positioned[i + 1].column == positioned[i].column;
      if (!laterAtSamePosition && positioned[i].length > 0) cells.push_back(positioned[i]);
    }
    CellRows out = newTable();
    if (cells.empty()) return out;

    std::uint32_t firstRow = cells.front().row;
    std::uint32_t lastRow = cells.back().row;
    std::uint32_t firstColumn = cells.front().column;
    std::uint32_t lastColumn = cells.front().column;
    for (const PositionedCell& cell : cells) {
      firstColumn = std::min(firstColumn, cell.column);
      lastColumn = std::max(lastColumn, cell.column);
    }
    if (declared) {
      firstRow = std::min(firstRow, declared->firstRow);
      firstColumn = std::min(firstColumn, declared->firstColumn);
    }
    const std::size_t width = static_cast<std::size_t>(lastColumn - firstColumn) + 1;

    std::size_t next = 0;
    for (std::uint32_t row = firstRow;; ++row) {
      out.addRow();
      std::uint32_t column = firstColumn;
      for (; next < cells.size() && cells[next].row == row; ++next) {
        const PositionedCell& cell = cells[next];
        for (; column < cell.column; ++column) out.addCell({});
        const std::string& store = cell.kind == CellKind::Shared ? *sharedText : positionedText;
        addCell(out, std::string_view(store.data() + cell.offset, cell.length), cell.kind);
        column = cell.column + 1;
      }
      if (row == lastRow) break;
    }
    out.padRowsTo(width);
    out.setFirstSourceRow(firstRow + 1);
    return out;
  }
};

SheetBuilder::SheetBuilder(std::optional<CellRange> declaredRange, const SheetSettings& settings)
    : impl_(std::make_unique<Impl>()) {
  impl_->declared = declaredRange;
  impl_->settings = settings;
  impl_->positionedBudget = impl_->budget();
  impl_->rows = impl_->newTable();
}

void SheetBuilder::referToSharedText(std::shared_ptr<const std::string> sharedText) {
  impl_->sharedText = std::move(sharedText);
  impl_->rows.setSharedText(impl_->sharedText);
}

void SheetBuilder::setSharedString(std::uint32_t row, std::uint32_t column, std::string_view pieceOfSharedText) {
  impl_->set(row, column, trim(pieceOfSharedText), CellKind::Shared);
}

SheetBuilder::~SheetBuilder() = default;
SheetBuilder::SheetBuilder(SheetBuilder&&) noexcept = default;
SheetBuilder& SheetBuilder::operator=(SheetBuilder&&) noexcept = default;

void SheetBuilder::expectAtMostCells(std::size_t cellBound) {
  Impl& impl = *impl_;
  if (!impl.declared || impl.started) return;
  const CellRange& range = *impl.declared;
  const std::size_t rows = static_cast<std::size_t>(range.lastRow - range.firstRow) + 1;
  const std::size_t columns = static_cast<std::size_t>(range.lastColumn - range.firstColumn) + 1;
  const auto cells =
      static_cast<std::size_t>(std::min<std::uint64_t>({std::uint64_t{rows} * columns, cellBound, kMaxCells}));
  // Text room for a date-time in every cell: growing the text later would
  // copy it whole. Pages never written cost no memory.
  impl.rows.reserve(std::min(rows, cells), cells, std::min<std::size_t>(cells, SIZE_MAX / 20) * 20);
}

void SheetBuilder::setText(std::uint32_t row, std::uint32_t column, std::string_view text) {
  impl_->set(row, column, trim(text), CellKind::Text);
}

void SheetBuilder::setNumber(std::uint32_t row, std::uint32_t column, double value) {
  char digits[24];
  const std::string_view integer = integerText(value, digits);
  if (!integer.empty()) {
    impl_->set(row, column, integer, CellKind::PlainNumber);
    return;
  }
  impl_->scratch = numberToText(value);
  impl_->set(row, column, impl_->scratch, CellKind::PlainNumber);
}

void SheetBuilder::setDate(std::uint32_t row, std::uint32_t column, double serial, bool formatShowsTime) {
  setDateTime(row, column, serialToDateTime(serial, impl_->settings.date1904), formatShowsTime);
}

void SheetBuilder::setDateTime(std::uint32_t row, std::uint32_t column, const DateTimeFields& fields,
                               bool formatShowsTime) {
  const bool wholeDay = fields.hour == 0 && fields.minute == 0 && fields.second == 0;
  const CellKind kind = wholeDay && !formatShowsTime ? CellKind::DateWithoutTime : CellKind::Text;
  char text[20];
  if (writeDateTime(fields, text)) {
    impl_->set(row, column, std::string_view(text, 19), kind);
    return;
  }
  impl_->scratch = formatDateTime(fields);
  impl_->set(row, column, impl_->scratch, kind);
}

void SheetBuilder::setBoolean(std::uint32_t row, std::uint32_t column, bool value) {
  impl_->set(row, column, value ? "true" : "false", CellKind::Text);
}

CellRows SheetBuilder::finish() {
  CellRows rows = impl_->sparse ? impl_->finishPositioned() : impl_->finishRowMajor();
  rows.setDate1904(impl_->settings.date1904);
  return rows;
}

}  // namespace lpr

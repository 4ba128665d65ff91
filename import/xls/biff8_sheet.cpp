// Reads a worksheet substream: DIMENSIONS, then the cell records (LABELSST,
// LABEL, RSTRING, NUMBER, RK, MULRK, BOOLERR, FORMULA with its STRING) up to
// the sheet's EOF. Substreams nested inside the sheet (embedded charts) are
// skipped whole.
#include "import/xls/biff8_sheet.hpp"

#include <cstddef>
#include <optional>

#include "import/byte_readers.hpp"
#include "import/xls/biff8_records.hpp"
#include "import/reader_error.hpp"
#include "import/sheet_builder.hpp"

namespace lpr::biff8 {
namespace {

// Every cell record starts with rw (2), col (2), ixfe (2).
constexpr std::size_t kCellHeaderSize = 6;
constexpr std::size_t kRkCellSize = 6;  // MULRK item: ixfe (2), RK (4)

// FORMULA (MS-XLS 2.4.127): cell header, FormulaValue (8), grbit (2), chn (4).
constexpr std::size_t kFormulaMinSize = 20;
// A FormulaValue whose top two bytes are 0xFFFF is not a number; its first
// byte says what it is.
constexpr std::uint8_t kFormulaString = 0;  // the text follows in a STRING record
constexpr std::uint8_t kFormulaBoolean = 1;
constexpr std::uint8_t kFormulaError = 2;
constexpr std::uint8_t kFormulaEmptyString = 3;

bool isCellRecord(std::uint16_t id) {
  switch (id) {
    case kLabelSst:
    case kLabel:
    case kRString:
    case kNumber:
    case kRk:
    case kMulRk:
    case kBlank:
    case kMulBlank:
    case kBoolErr:
    case kFormula:
      return true;
    default:
      return false;
  }
}

[[noreturn]] void throwShortCell() { throw ReaderError(XlsDamage::CellCutShort); }

class SheetReader {
 public:
  // cellBound: the most value cells the sheet's bytes can hold.
  SheetReader(const WorkbookGlobals& globals, const SheetSettings& settings, std::size_t cellBound)
      : globals_(globals), settings_(settings), cellBound_(cellBound) {}

  void dimensions(std::span<const std::uint8_t> data) {
    // DIMENSIONS: rwMic (4), rwMac (4, past the last row), colMic (2),
    // colMac (2, past the last column), reserved (2).
    if (builder_ || data.size() < 12) return;
    const std::uint32_t firstRow = readLittle32(data, 0);
    const std::uint32_t endRow = readLittle32(data, 4);
    const std::uint16_t firstColumn = readLittle16(data, 8);
    const std::uint16_t endColumn = readLittle16(data, 10);
    std::optional<CellRange> range;
    if (endRow > firstRow && endColumn > firstColumn) {
      range = CellRange{firstRow, firstColumn, endRow - 1, static_cast<std::uint32_t>(endColumn - 1)};
    }
    builder_.emplace(range, settings_);
    builder_->referToSharedText(globals_.sharedText);
    builder_->expectAtMostCells(cellBound_);
  }

  void cell(std::uint16_t id, RecordReader& reader) {
    const std::span<const std::uint8_t> data = reader.data();
    if (id == kString) {
      if (pendingFormula_) {
        ContinuedReader in(reader.takeContinued());
        builder().setText(pendingFormula_->row, pendingFormula_->column, in.readUnicodeString(false));
        pendingFormula_.reset();
      }
      return;
    }
    if (!isCellRecord(id)) return;
    pendingFormula_.reset();
    if (data.size() < kCellHeaderSize) throwShortCell();
    const std::uint32_t row = readLittle16(data, 0);
    const std::uint32_t column = readLittle16(data, 2);
    const std::uint16_t style = readLittle16(data, 4);
    switch (id) {
      case kLabelSst: {
        if (data.size() < 10) throwShortCell();
        const std::uint32_t index = readLittle32(data, 6);
        if (index >= globals_.sharedStrings.size()) throw ReaderError(XlsDamage::MissingSharedString);
        builder().setSharedString(row, column, globals_.sharedString(index));
        break;
      }
      case kLabel:
      case kRString: {
        ContinuedReader in({data.subspan(kCellHeaderSize)});
        builder().setText(row, column, in.readUnicodeString(false));
        break;
      }
      case kNumber:
        if (data.size() < 14) throwShortCell();
        setNumber(row, column, style, readLittleDouble(data, 6));
        break;
      case kRk:
        if (data.size() < 10) throwShortCell();
        setNumber(row, column, style, decodeRk(readLittle32(data, 6)));
        break;
      case kMulRk: {
        // rw, colFirst, then (ixfe, RK) per column, then colLast (2).
        if (data.size() < kCellHeaderSize) throwShortCell();
        const std::size_t count = (data.size() - 6) / kRkCellSize;
        for (std::size_t i = 0; i < count; ++i) {
          const std::size_t offset = 4 + i * kRkCellSize;
          setNumber(row, column + static_cast<std::uint32_t>(i), readLittle16(data, offset),
                    decodeRk(readLittle32(data, offset + 2)));
        }
        break;
      }
      case kBoolErr:
        // bBoolErr (1), fError (1): errors read as empty cells.
        if (data.size() < 8) throwShortCell();
        if (data[7] == 0) builder().setBoolean(row, column, data[6] != 0);
        break;
      case kFormula:
        formula(row, column, style, data);
        break;
      default:  // BLANK, MULBLANK: formatting without a value
        break;
    }
  }

  CellRows finish() { return builder().finish(); }

 private:
  struct Position {
    std::uint32_t row;
    std::uint32_t column;
  };

  SheetBuilder& builder() {
    if (!builder_) {
      builder_.emplace(std::nullopt, settings_);
      builder_->referToSharedText(globals_.sharedText);
    }
    return *builder_;
  }

  void setNumber(std::uint32_t row, std::uint32_t column, std::uint16_t style, double value) {
    const DateDisplay display = globals_.dateDisplay(style);
    if (display != DateDisplay::NotADate) {
      builder().setDate(row, column, value, display == DateDisplay::DateAndTime);
    } else {
      builder().setNumber(row, column, value);
    }
  }

  void formula(std::uint32_t row, std::uint32_t column, std::uint16_t style, std::span<const std::uint8_t> data) {
    if (data.size() < kFormulaMinSize) throwShortCell();
    const std::span<const std::uint8_t> value = data.subspan(6, 8);
    if (value[6] != 0xFF || value[7] != 0xFF) {
      setNumber(row, column, style, readLittleDouble(value, 0));
      return;
    }
    switch (value[0]) {
      case kFormulaString:
        pendingFormula_ = Position{row, column};
        break;
      case kFormulaBoolean:
        builder().setBoolean(row, column, value[2] != 0);
        break;
      case kFormulaError:
      case kFormulaEmptyString:
      default:
        break;
    }
  }

  const WorkbookGlobals& globals_;
  const SheetSettings& settings_;
  std::size_t cellBound_;
  std::optional<SheetBuilder> builder_;
  std::optional<Position> pendingFormula_;
};

}  // namespace

CellRows readSheet(std::span<const std::uint8_t> stream, const WorkbookGlobals& globals, const SheetEntry& sheet,
                   const SheetSettings& settings) {
  if (sheet.streamOffset >= stream.size()) throw ReaderError(XlsDamage::SheetOutsideWorkbook);
  RecordReader reader(stream, sheet.streamOffset);
  if (!reader.next() || reader.id() != kBof) throw ReaderError(XlsDamage::SheetStartMisplaced);

  // The densest cell record is MULRK, six bytes a cell.
  SheetReader sheetReader(globals, settings, (stream.size() - sheet.streamOffset) / kRkCellSize + 1);
  int depth = 1;
  while (reader.next()) {
    const std::uint16_t id = reader.id();
    if (isBof(id)) {
      ++depth;
      continue;
    }
    if (id == kEof) {
      if (--depth == 0) break;
      continue;
    }
    if (depth > 1) continue;
    if (id == kDimensions) {
      sheetReader.dimensions(reader.data());
    } else {
      sheetReader.cell(id, reader);
    }
  }
  return sheetReader.finish();
}

}  // namespace lpr::biff8

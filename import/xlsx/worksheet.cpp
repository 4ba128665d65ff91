// Worksheet scanning: the chosen sheet's XML streamed through the scanner,
// its cells resolved (shared strings, inline strings, numbers, dates by
// style, booleans, formula results) and handed to the SheetBuilder.
#include "import/xlsx/worksheet.hpp"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/plate_row.hpp"
#include "import/iso_date_time.hpp"
#include "import/reader_error.hpp"
#include "import/sheet_builder.hpp"
#include "import/xlsx/package.hpp"
#include "import/xlsx/rich_text.hpp"

namespace lpr::xlsx {
namespace {

// Sheet limits of the format (ECMA-376 Part 1, 18.3.1.73 and 18.3.1.4 ref).
constexpr std::uint32_t kMaxRows = 1048576;
constexpr std::uint32_t kMaxColumns = 16384;

// "B3" -> zero-based row 2, column 1. False for anything else or a position
// outside the sheet limits.
bool parseCellReference(std::string_view ref, std::uint32_t& row, std::uint32_t& column) {
  std::size_t i = 0;
  std::uint32_t col = 0;
  // Stops after four letters, which keeps col far from overflow; a column inside the limit needs
  // at most three. "AB12" gives 1 * 26 + 2 = 28 and leaves "12", so the result is row 11, column
  // 27.
  while (i < ref.size() && i < 4) {
    char c = ref[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
    ++i;
  }
  if (i == 0 || col > kMaxColumns) return false;
  std::uint64_t r = 0;
  // The rest must be digits alone, so "B" and "B3x" fail here. The outputs are written only after
  // this check, so a failed parse leaves row and column untouched.
  if (!parseUnsigned(ref.substr(i), r) || r == 0 || r > kMaxRows) return false;
  row = static_cast<std::uint32_t>(r - 1);
  column = col - 1;
  return true;
}

// True for a reference such as "A1048577": a cell in a row past the last one.
bool isPastLastRow(std::string_view ref) {
  std::size_t i = 0;
  while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) ++i;
  std::uint64_t r = 0;
  return i > 0 && parseUnsigned(ref.substr(i), r) && r > kMaxRows;
}

// Parses "A1:C5", or a single "B3" as a range of one cell. Without a colon, substr(0, npos) takes
// the whole text. If either corner is bad there is no range, and the sheet counts as one that
// declares no dimension.
std::optional<CellRange> parseRange(std::string_view ref) {
  const std::size_t colon = ref.find(':');
  CellRange range;
  if (!parseCellReference(ref.substr(0, colon), range.firstRow, range.firstColumn)) return std::nullopt;
  range.lastRow = range.firstRow;
  range.lastColumn = range.firstColumn;
  if (colon != std::string_view::npos && !parseCellReference(ref.substr(colon + 1), range.lastRow, range.lastColumn)) {
    return std::nullopt;
  }
  // The corners may come in either order: "C5:A1" becomes rows 0 to 4 and columns 0 to 2.
  if (range.lastRow < range.firstRow) std::swap(range.lastRow, range.firstRow);
  if (range.lastColumn < range.firstColumn) std::swap(range.lastColumn, range.firstColumn);
  return range;
}

enum class CellType { Number, SharedString, FormulaString, InlineString, Boolean, Error, Date };

// An absent or unknown type counts as a number. finishCell stores as text whatever does not parse
// as one, so a cell with an unfamiliar type still keeps its content.
CellType cellTypeOf(std::string_view t) {
  if (t.empty() || t == "n") return CellType::Number;
  if (t == "s") return CellType::SharedString;
  if (t == "str") return CellType::FormulaString;
  if (t == "inlineStr") return CellType::InlineString;
  if (t == "b") return CellType::Boolean;
  if (t == "e") return CellType::Error;
  if (t == "d") return CellType::Date;
  return CellType::Number;
}

// The worksheet: <dimension ref>, then <sheetData> with <row r> and
// <c r t s> holding <v> (value or cached formula result) or <is> (inline
// rich text). Cells without r follow their left neighbour; rows without r
// follow the row before.
struct SheetHandler {
  SheetHandler(const SharedStrings& sharedStrings, const std::vector<DateDisplay>& dateStyleFlags,
               const SheetSettings& sheetSettings)
      : strings(sharedStrings),
        dateStyles(dateStyleFlags),
        settings(sheetSettings),
        read(sheetSettings.textBudget),
        inlineText(&read) {}

  const SharedStrings& strings;
  const std::vector<DateDisplay>& dateStyles;
  const SheetSettings& settings;
  std::size_t cellBound = 0;  // the most cells the sheet's XML can hold
  // The cells' text as it is read, before the builder's table stores it: a
  // value in many pieces (CDATA, comments between them) is refused once it
  // would pass the budget, not once it is whole.
  SheetBudget read;

  std::optional<CellRange> declared;
  // Created when <sheetData> opens, since the declared range has to be known first; stays empty
  // when the part has no <sheetData>.
  std::optional<SheetBuilder> builder;
  bool inSheetData = false;
  bool finished = false;

  std::int64_t row = -1;
  std::uint32_t nextColumn = 0;
  bool inCell = false;
  bool cellValid = false;
  bool cellPastLastRow = false;
  std::uint32_t cellRow = 0;
  std::uint32_t cellColumn = 0;
  CellType cellType = CellType::Number;
  DateDisplay cellDate = DateDisplay::NotADate;
  bool hasValue = false;
  bool hasInline = false;
  std::string value;             // <v> text
  RichTextCollector inlineText;  // <is> text
  bool inValue = false;

  void startElement(std::string_view name, const XmlAttributes& attributes, bool selfClosing) {
    if (finished) return;
    if (!inSheetData) {
      if (name == "dimension") {
        if (const auto ref = attributes.get("ref")) declared = parseRange(*ref);
      } else if (name == "sheetData") {
        inSheetData = true;
        builder.emplace(declared, settings);
        builder->referToSharedText(strings.text);
        builder->expectAtMostCells(cellBound);
      }
      return;
    }
    if (name == "c") {
      startCell(attributes);
    } else if (name == "v") {
      inValue = inCell && !selfClosing;
      if (inValue) hasValue = true;
    } else if (name == "row") {
      std::uint64_t r = 0;
      const auto raw = attributes.get("r");
      if (raw && parseUnsigned(*raw, r) && r >= 1) {
        row = static_cast<std::int64_t>(std::min<std::uint64_t>(r, kMaxRows + std::uint64_t{1}) - 1);
      } else {
        ++row;
      }
      nextColumn = 0;
    } else if (name == "is") {
      if (inCell) {
        inlineText.open();
        hasInline = true;
      }
    } else {
      inlineText.startElement(name, selfClosing);
    }
  }

  void startCell(const XmlAttributes& attributes) {
    inCell = true;
    cellPastLastRow = false;
    hasValue = false;
    hasInline = false;
    value.clear();
    inlineText.clear();
    cellType = CellType::Number;
    cellDate = DateDisplay::NotADate;
    if (row < 0) row = 0;
    cellValid = true;
    std::optional<std::string_view> ref;
    std::string_view type;
    std::optional<std::string_view> style;
    attributes.forEach([&](std::string_view name, std::string_view raw) {
      if (name.size() != 1) return;
      if (name[0] == 'r') ref = raw;
      if (name[0] == 't') type = raw;
      if (name[0] == 's') style = raw;
    });
    if (ref) {
      cellValid = parseCellReference(*ref, cellRow, cellColumn);
      cellPastLastRow = !cellValid && isPastLastRow(*ref);
    } else {
      cellValid = row < kMaxRows && nextColumn < kMaxColumns;
      cellPastLastRow = row >= kMaxRows;
      cellRow = static_cast<std::uint32_t>(row);
      cellColumn = nextColumn;
    }
    if (cellValid) {
      nextColumn = cellColumn + 1;
      row = cellRow;
    }
    cellType = cellTypeOf(type);
    std::uint64_t styleIndex = 0;
    if (style && parseUnsigned(*style, styleIndex) && styleIndex < dateStyles.size()) {
      cellDate = dateStyles[static_cast<std::size_t>(styleIndex)];
    }
  }

  // endElement and text run for every node of a million-row sheet: kept
  // inside the scan loop, where the compiler would otherwise call them.
  [[gnu::always_inline]] void endElement(std::string_view name) {
    if (finished || !inSheetData) return;
    if (name == "v") {
      inValue = false;
    } else if (name == "is") {
      inlineText.close();
    } else if (name == "c") {
      // A value past the last row refuses the sheet rather than be lost.
      if (inCell && cellPastLastRow && (hasValue || hasInline)) throw ReaderError(ReaderErrorKind::TooManyRows);
      if (inCell && cellValid) finishCell();
      inCell = false;
      inValue = false;
      inlineText.close();
    } else if (name == "sheetData") {
      finished = true;
    } else {
      inlineText.endElement(name);
    }
  }

  [[gnu::always_inline]] void text(std::string_view raw, bool isCdata) {
    if (inValue) {
      read.spend(raw.size(), 0);
      appendCharacterData(value, raw, isCdata);
    } else {
      inlineText.text(raw, isCdata);
    }
  }

  void finishCell() {
    SheetBuilder& sheet = *builder;
    if (cellType == CellType::InlineString || (!hasValue && hasInline)) {
      sheet.setText(cellRow, cellColumn, inlineText.finish());
      return;
    }
    if (!hasValue) return;
    switch (cellType) {
      case CellType::SharedString: {
        std::uint64_t index = 0;
        if (parseUnsigned(trimAscii(value), index) && index < strings.size()) {
          sheet.setSharedString(cellRow, cellColumn, strings.at(static_cast<std::size_t>(index)));
        }
        return;
      }
      case CellType::FormulaString:
      case CellType::InlineString:
        decodeXstringEscapes(value);
        sheet.setText(cellRow, cellColumn, value);
        return;
      case CellType::Boolean: {
        const std::string_view v = trimAscii(value);
        if (v == "1" || v == "true") sheet.setBoolean(cellRow, cellColumn, true);
        if (v == "0" || v == "false") sheet.setBoolean(cellRow, cellColumn, false);
        return;
      }
      case CellType::Error:
        return;
      case CellType::Date: {
        const std::string_view written = trimAscii(value);
        if (const auto fields = parseIsoDateTime(written)) {
          // A date format decides whether the time shows; without one, a
          // time written after the date does.
          const bool showsTime =
              cellDate == DateDisplay::NotADate ? written.size() > 10 : cellDate == DateDisplay::DateAndTime;
          sheet.setDateTime(cellRow, cellColumn, *fields, showsTime);
        } else {
          sheet.setText(cellRow, cellColumn, value);
        }
        return;
      }
      case CellType::Number: {
        const std::string_view v = trimAscii(value);
        if (v.empty()) return;
        double number = 0;
        const auto result = fast_float::from_chars(v.data(), v.data() + v.size(), number);
        if (result.ec != std::errc() || result.ptr != v.data() + v.size() || !std::isfinite(number)) {
          sheet.setText(cellRow, cellColumn, v);  // not a number after all: kept as written
        } else if (cellDate != DateDisplay::NotADate) {
          sheet.setDate(cellRow, cellColumn, number, cellDate == DateDisplay::DateAndTime);
        } else {
          sheet.setNumber(cellRow, cellColumn, number);
        }
        return;
      }
    }
  }

  static std::string_view trimAscii(std::string_view text) {
    while (!text.empty() && XmlAttributes::isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && XmlAttributes::isSpace(text.back())) text.remove_suffix(1);
    return text;
  }
};

}  // namespace

CellRows readWorksheet(const ZipArchive& zip, const ZipEntry& part, const SharedStrings& strings,
                       const std::vector<DateDisplay>& dateStyles, const SheetSettings& settings) {
  SheetHandler sheet(strings, dateStyles, settings);
  // The shortest cell with a value, <c><v>1</v></c>, takes 15 bytes.
  sheet.cellBound = static_cast<std::size_t>(std::min<std::uint64_t>(part.uncompressedSize / 15, SIZE_MAX));
  scanPart(zip, part, sheet);
  if (!sheet.builder) return CellRows();
  return sheet.builder->finish();
}

}  // namespace lpr::xlsx

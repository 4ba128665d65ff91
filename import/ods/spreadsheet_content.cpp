// content.xml of an .ods file (OpenDocument 1.2 Part 1, 9.1 tables and 19.385
// office:value-type): rows and cells by position, each cell's value by its
// value type, and every value handed to the SheetBuilder. Cells are counted
// from column 0 of row 0. A value past LibreOffice's last row (1,048,576)
// refuses the sheet (TooManyRows) rather than be lost; cells past its last
// column (16,384), which no program shows, are left out.
#include "import/ods/spreadsheet_content.hpp"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/plate_row.hpp"
#include "core/text/text.hpp"
#include "import/iso_date_time.hpp"
#include "import/ods/cell_text.hpp"
#include "import/reader_error.hpp"
#include "import/sheet_builder.hpp"
#include "import/xml/zip_part_scan.hpp"

namespace lpr::ods {
namespace {

constexpr std::uint64_t kMaxRows = 1048576;
constexpr std::uint64_t kMaxColumns = 16384;

std::string_view trimXmlSpace(std::string_view text) {
  while (!text.empty() && XmlAttributes::isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && XmlAttributes::isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A repeat count: a positive decimal number, held at `ceiling`; 1 for
// anything else (the attribute's default).
std::uint64_t repeatCount(const std::optional<std::string_view>& raw, std::uint64_t ceiling) {
  if (!raw) return 1;
  const std::string_view digits = trimXmlSpace(*raw);
  if (digits.empty()) return 1;
  std::uint64_t count = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 1;
    count = std::min(ceiling, count * 10 + static_cast<std::uint64_t>(c - '0'));
  }
  return count == 0 ? 1 : count;
}

std::optional<double> parseNumber(std::string_view text) {
  text = trimXmlSpace(text);
  double number = 0;
  const auto result = fast_float::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

// An office:time-value, an xsd:duration such as "PT08H30M00S" or
// "P1DT2H", as a count of days (a time of day is a fraction of one).
// Years, months and negative durations are not times of day: nothing.
std::optional<double> parseDurationDays(std::string_view text) {
  text = trimXmlSpace(text);
  if (text.empty() || text.front() != 'P') return std::nullopt;
  text.remove_prefix(1);
  double days = 0;
  bool inTime = false;
  bool any = false;
  while (!text.empty()) {
    if (text.front() == 'T' && !inTime) {
      inTime = true;
      text.remove_prefix(1);
      continue;
    }
    double value = 0;
    const auto result = fast_float::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr == text.data() + text.size() || !(value >= 0)) return std::nullopt;
    const char unit = *result.ptr;
    text.remove_prefix(static_cast<std::size_t>(result.ptr - text.data()) + 1);
    if (!inTime && unit == 'D') {
      days += value;
    } else if (inTime && unit == 'H') {
      days += value / 24;
    } else if (inTime && unit == 'M') {
      days += value / 1440;
    } else if (inTime && unit == 'S') {
      days += value / 86400;
    } else {
      return std::nullopt;
    }
    any = true;
  }
  if (!any || !std::isfinite(days)) return std::nullopt;
  return days;
}

// The error values a formula can give (OpenFormula 5.8.4, as every
// spreadsheet program names them). Gnumeric writes an error result as a
// string cell holding its name; such a cell, or a formula that wrote the
// name as text, holds no value.
bool isFormulaErrorName(std::string_view text) {
  return text == "#N/A" || text == "#DIV/0!" || text == "#VALUE!" || text == "#REF!" || text == "#NAME?" ||
         text == "#NUM!" || text == "#NULL!";
}

// The null date of table:calculation-settings ("1904-01-01", which Gnumeric
// writes "1904-1-1"): true for 1 January 1904, the 1904 date system.
bool isNullDate1904(std::string_view text) {
  text = trimXmlSpace(text);
  const auto number = [&](std::string_view& rest) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || end == rest.data()) return -1;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    return static_cast<int>(std::min(value, 100000u));
  };
  std::string_view rest = text;
  const int year = number(rest);
  if (rest.empty() || rest.front() != '-') return false;
  rest.remove_prefix(1);
  const int month = number(rest);
  if (rest.empty() || rest.front() != '-') return false;
  rest.remove_prefix(1);
  const int day = number(rest);
  return year == 1904 && month == 1 && day == 1 && (rest.empty() || rest.front() == 'T');
}

enum class ValueKind { Text, Number, DaySerial, Date, Boolean };

// One value at a column of the row being read, kept while the row may repeat.
struct RowValue {
  std::uint64_t column;
  std::uint64_t repeat;  // the columns it fills, from `column` on
  ValueKind kind;
  double number;       // Number, DaySerial; Boolean as 0 or 1
  std::size_t offset;  // Text: in the row's text
  std::size_t length;
  std::uint64_t bytes;  // what one copy costs: a text as read (counted spaces included), else 1
  DateTimeFields date;  // Date
  bool showsTime;       // Date, DaySerial: the cell's style shows the time of day
};

// Hands styles.xml to the data styles.
struct StylesHandler {
  DataStyles styles;
  void startElement(std::string_view name, const XmlAttributes& attributes, bool) {
    styles.startElement(name, attributes);
  }
  void endElement(std::string_view name) { styles.endElement(name); }
  void text(std::string_view, bool) {}
};

class ContentHandler {
 public:
  ContentHandler(const SheetWanted& wanted, const SheetSettings& settings, DataStyles styles, const SheetRead& read)
      : wanted_(wanted), sheetRead_(read), settings_(settings), styles_(std::move(styles)), cellText_(read_) {}

  SpreadsheetContent content;

  void startElement(std::string_view name, const XmlAttributes& attributes, bool /*selfClosing*/) {
    // Every <table:table> counts, also one nested in a cell: only those at
    // the top are sheets, and only their rows are read.
    if (name == "table" && tableDepth_++ == 0) {
      startSheet(attributes);
      return;
    }
    if (tableDepth_ == 0) {
      // The automatic styles and the calculation settings, before the sheets.
      if (name == "null-date") {
        if (const auto value = attributes.get("date-value")) content.date1904 = isNullDate1904(*value);
      } else {
        styles_.startElement(name, attributes);
      }
      return;
    }
    if (!builder_) return;
    guard([&] {
      if (cellDepth_ > 0) {
        cellElementStarts(name, attributes);
      } else if (tableDepth_ != 1) {
        return;
      } else if (name == "table-row") {
        startRow(attributes);
      } else if (name == "table-column") {
        addColumns(attributes);
      } else if ((name == "table-cell" || name == "covered-table-cell") && inRow_) {
        startCell(attributes, name == "covered-table-cell");
      }
    });
  }

  void endElement(std::string_view name) {
    if (tableDepth_ == 0) {
      styles_.endElement(name);
      return;
    }
    if (name == "table" && --tableDepth_ == 0) {
      finishSheet();
      return;
    }
    if (!builder_) return;
    guard([&] {
      if (cellDepth_ > 0) {
        cellElementEnds();
      } else if (tableDepth_ == 1 && name == "table-row" && inRow_) {
        finishRow();
      }
    });
  }

  void text(std::string_view raw, bool isCdata) {
    if (!builder_ || cellDepth_ < 2 || !collectText_) return;
    guard([&] { cellText_.text(raw, isCdata); });
  }

 private:
  // A sheet that fails (too large) stops being read; the scan goes on for
  // the names, and a later sheet wanted takes its place.
  template <class Step>
  void guard(Step&& step) {
    try {
      step();
    } catch (const ReaderError&) {
      content.readFailure = std::current_exception();
      builder_.reset();
    }
  }

  void startSheet(const XmlAttributes& attributes) {
    content.sheetNames.push_back(decodedAttribute(attributes, "name"));
    sheetWanted_ = wanted_(content.sheetNames);
    if (!sheetWanted_) return;
    content.readIndex = content.sheetNames.size() - 1;
    content.rows = CellRows();
    content.readFailure = nullptr;
    // The file's own null date decides how its times of day read as dates.
    SheetSettings settings = settings_;
    settings.date1904 = content.date1904;
    builder_.emplace(std::nullopt, settings);
    row_ = 0;
    inRow_ = false;
    cellDepth_ = 0;
    columnStyles_.clear();
    columnsSoFar_ = 0;
    read_ = SheetBudget(settings_.textBudget, kSheetCellBudget, ReaderErrorKind::TooManyCells);
  }

  void finishSheet() {
    if (builder_) guard([&] { content.rows = builder_->finish(); });
    builder_.reset();
    if (sheetRead_ && sheetWanted_) {
      sheetRead_(content.sheetNames.size() - 1, std::move(content.rows), content.readFailure);
      content.rows = CellRows();
      content.readFailure = nullptr;
    }
    sheetWanted_ = false;
  }

  void startRow(const XmlAttributes& attributes) {
    // A row left open (damaged XML) ends where the next one starts. Cells
    // then keep arriving in order, so a repeat after it cannot write back
    // over rows already read, which would switch the table to its sorted
    // path at four times the memory per cell.
    if (inRow_) finishRow();
    inRow_ = true;
    rowRepeat_ = repeatCount(attributes.get("number-rows-repeated"), kMaxRows);
    rowStyle_.assign(attributes.get("default-cell-style-name").value_or(std::string_view()));
    column_ = 0;
    rowValues_.clear();
    rowText_.clear();
  }

  // A column definition: the cell style of the columns it covers, for their
  // cells that name none (LibreOffice leaves out a style the column gives).
  void addColumns(const XmlAttributes& attributes) {
    const std::uint64_t repeat = repeatCount(attributes.get("number-columns-repeated"), kMaxColumns);
    const std::uint64_t first = columnsSoFar_;
    columnsSoFar_ = std::min(kMaxColumns, columnsSoFar_ + repeat);
    const auto style = attributes.get("default-cell-style-name");
    if (!style) return;
    if (!columnStyles_.empty() && columnStyles_.back().end == first && columnStyles_.back().style == *style) {
      columnStyles_.back().end = columnsSoFar_;
    } else {
      columnStyles_.push_back({first, columnsSoFar_, std::string(*style)});
    }
  }

  // The style a cell without its own takes: its row's, else its column's.
  std::string_view defaultCellStyle(std::uint64_t column) const {
    if (!rowStyle_.empty()) return rowStyle_;
    const auto at = std::upper_bound(columnStyles_.begin(), columnStyles_.end(), column,
                                     [](std::uint64_t c, const ColumnStyle& s) { return c < s.end; });
    return at == columnStyles_.end() || column < at->first ? std::string_view() : std::string_view(at->style);
  }

  // Whether a date cell shows its time: as its style says, else as the
  // value is written (a date-value with a time part is a date-time).
  bool dateShowsTime(std::optional<std::string_view> cellStyle, bool timeWritten) {
    const std::string_view style = cellStyle ? *cellStyle : defaultCellStyle(column_);
    if (style.empty()) return timeWritten;
    if (style != lastStyle_) {
      lastStyle_.assign(style);
      lastStyleShowsTime_ = styles_.showsTime(style);
    }
    return lastStyleShowsTime_.value_or(timeWritten);
  }

  // The attributes a cell's value is read from, each the first of its name,
  // gathered in one walk over the start tag.
  struct CellAttributes {
    std::optional<std::string_view> repeat, value, dateValue, timeValue, booleanValue, stringValue, style;
    std::string_view valueType;  // the first one that is not empty
    bool error = false;
    bool formula = false;
  };

  static CellAttributes readCellAttributes(const XmlAttributes& attributes) {
    CellAttributes cell;
    const auto first = [](std::optional<std::string_view>& slot, std::string_view raw) {
      if (!slot) slot = raw;
    };
    attributes.forEach([&](std::string_view name, std::string_view raw) {
      if (name == "value-type") {
        // office:value-type and calcext:value-type share the local name; the
        // second says "error" where a formula's result is one.
        if (raw == "error") cell.error = true;
        if (cell.valueType.empty()) cell.valueType = raw;
      } else if (name == "value") {
        first(cell.value, raw);
      } else if (name == "date-value") {
        first(cell.dateValue, raw);
      } else if (name == "time-value") {
        first(cell.timeValue, raw);
      } else if (name == "boolean-value") {
        first(cell.booleanValue, raw);
      } else if (name == "string-value") {
        first(cell.stringValue, raw);
      } else if (name == "number-columns-repeated") {
        first(cell.repeat, raw);
      } else if (name == "formula") {
        cell.formula = true;
      } else if (name == "style-name") {
        first(cell.style, raw);
      }
    });
    return cell;
  }

  void startCell(const XmlAttributes& attributes, bool covered) {
    const CellAttributes cell = readCellAttributes(attributes);
    cellDepth_ = 1;
    cellRepeat_ = repeatCount(cell.repeat, kMaxColumns);
    cellText_.clear();
    stringValue_.reset();
    showsTime_ = true;
    collectText_ = !covered;
    kind_ = Kind::None;
    formula_ = cell.formula;
    if (covered) return;  // a merged area's value is its first cell's
    if (cell.error) {
      collectText_ = false;
      return;
    }
    const std::string_view valueType = cell.valueType;
    if (valueType == "float" || valueType == "percentage" || valueType == "currency") {
      if (cell.value) set(Kind::Number, parseNumber(*cell.value));
    } else if (valueType == "date") {
      if (cell.dateValue) {
        const std::string_view written = trimXmlSpace(*cell.dateValue);
        if (const auto fields = parseIsoDateTime(written)) {
          kind_ = Kind::Date;
          date_ = *fields;
          showsTime_ = dateShowsTime(cell.style, written.find('T') != std::string_view::npos);
        }
      }
    } else if (valueType == "time") {
      if (cell.timeValue) set(Kind::DaySerial, parseDurationDays(*cell.timeValue));
    } else if (valueType == "boolean") {
      if (cell.booleanValue) {
        const std::string_view value = trimXmlSpace(*cell.booleanValue);
        if (value == "true" || value == "1") set(Kind::Boolean, 1.0);
        if (value == "false" || value == "0") set(Kind::Boolean, 0.0);
      }
    } else if (valueType == "string") {
      if (cell.stringValue) {
        stringValue_.emplace();
        appendXmlText(*stringValue_, *cell.stringValue);
      }
    }
    // A value that is missing or unreadable leaves the text the cell shows.
  }

  enum class Kind { None, Number, DaySerial, Boolean, Date };

  void set(Kind kind, std::optional<double> number) {
    if (!number) return;
    kind_ = kind;
    number_ = *number;
  }

  void cellElementStarts(std::string_view name, const XmlAttributes& attributes) {
    ++cellDepth_;
    if (!collectText_) return;
    if (cellDepth_ == 2) {
      if (name == "p" || name == "h") cellText_.startParagraph();
    } else if (cellText_.inParagraph()) {
      cellText_.startElement(name, attributes);
    }
  }

  void cellElementEnds() {
    --cellDepth_;
    if (cellDepth_ == 0) {
      finishCell();
    } else if (cellDepth_ == 1) {
      cellText_.endParagraph();
    } else if (cellText_.inParagraph()) {
      cellText_.endElement();
    }
  }

  void finishCell() {
    const std::uint64_t column = column_;
    column_ = std::min(kMaxColumns, column_ + cellRepeat_);
    if (stringValue_) read_.spend(stringValue_->size(), 0);  // its paragraphs were spent as they were read
    if (column >= kMaxColumns || !collectText_) return;
    RowValue value{column, column_ - column, ValueKind::Text, number_, 0, 0, 1, date_, showsTime_};
    std::string_view text;
    switch (kind_) {
      case Kind::Number:
        value.kind = ValueKind::Number;
        break;
      case Kind::DaySerial:
        value.kind = ValueKind::DaySerial;
        break;
      case Kind::Boolean:
        value.kind = ValueKind::Boolean;
        break;
      case Kind::Date:
        value.kind = ValueKind::Date;
        break;
      case Kind::None:
        text = trim(stringValue_ ? std::string_view(*stringValue_) : cellText_.text());
        if (text.empty() || (formula_ && isFormulaErrorName(text))) return;
        value.bytes = cellText_.spent() + (stringValue_ ? stringValue_->size() : 0);
        break;
    }
    if (row_ >= kMaxRows) throw ReaderError(ReaderErrorKind::TooManyRows);
    // One row of the value: its text in every column it fills (the first
    // copy of a text was spent as it was read; any other value takes at
    // least a byte), and its cells.
    const std::uint64_t spentAlready = value.kind == ValueKind::Text ? 1 : 0;
    read_.spend(value.bytes, 0, value.repeat - spentAlready);
    read_.spend(0, value.repeat);
    if (rowRepeat_ == 1) {
      setValue(value, row_, text);
      return;
    }
    value.offset = rowText_.size();
    value.length = text.size();
    rowText_.append(text);
    rowValues_.push_back(value);
  }

  void finishRow() {
    inRow_ = false;
    const std::uint64_t first = row_;
    row_ = std::min(kMaxRows + 1, row_ + rowRepeat_);
    if (rowValues_.empty()) return;
    // Values in rows past the last one a sheet may have are refused, never
    // dropped; and the whole repeat is weighed before any of it is set, so
    // refusing a hostile repeat takes no longer than reading one row.
    if (row_ > kMaxRows) throw ReaderError(ReaderErrorKind::TooManyRows);
    std::uint64_t cellsPerRow = 0;
    std::uint64_t bytesPerRow = 0;
    for (const RowValue& value : rowValues_) {
      cellsPerRow += value.repeat;
      bytesPerRow += value.repeat * value.bytes;
    }
    read_.spend(bytesPerRow, cellsPerRow, row_ - first - 1);  // the first row was spent cell by cell
    for (std::uint64_t row = first; row < row_; ++row) {
      for (const RowValue& value : rowValues_) {
        setValue(value, row, std::string_view(rowText_.data() + value.offset, value.length));
      }
    }
  }

  // Sets the value in every column it fills, once its cost has been spent.
  void setValue(const RowValue& value, std::uint64_t row, std::string_view text) {
    const auto r = static_cast<std::uint32_t>(row);
    for (std::uint64_t k = 0; k < value.repeat; ++k) {
      const auto c = static_cast<std::uint32_t>(value.column + k);
      switch (value.kind) {
        case ValueKind::Text:
          builder_->setText(r, c, text);
          break;
        case ValueKind::Number:
          builder_->setNumber(r, c, value.number);
          break;
        case ValueKind::DaySerial:
          builder_->setDate(r, c, value.number, /*formatShowsTime=*/true);  // a time of day
          break;
        case ValueKind::Date:
          builder_->setDateTime(r, c, value.date, value.showsTime);
          break;
        case ValueKind::Boolean:
          builder_->setBoolean(r, c, value.number != 0);
          break;
      }
    }
  }

  struct ColumnStyle {
    std::uint64_t first;
    std::uint64_t end;  // past the last column it covers
    std::string style;
  };

  const SheetWanted& wanted_;
  const SheetRead& sheetRead_;
  bool sheetWanted_ = false;  // the sheet being scanned
  const SheetSettings& settings_;
  DataStyles styles_;
  std::optional<SheetBuilder> builder_;
  std::vector<ColumnStyle> columnStyles_;  // of the sheet being read, in column order
  std::uint64_t columnsSoFar_ = 0;
  std::string lastStyle_;  // the last date cell's style, and whether it shows the time
  std::optional<bool> lastStyleShowsTime_;
  int tableDepth_ = 0;  // <table:table> nesting outside cells: 1 inside a sheet

  // The row being read.
  bool inRow_ = false;
  std::uint64_t row_ = 0;
  std::uint64_t rowRepeat_ = 1;
  std::string rowStyle_;  // its table:default-cell-style-name
  std::uint64_t column_ = 0;
  std::vector<RowValue> rowValues_;  // kept only while the row repeats
  std::string rowText_;

  // The cell being read: depth below its element (0 outside a cell).
  int cellDepth_ = 0;
  std::uint64_t cellRepeat_ = 1;
  bool collectText_ = false;
  Kind kind_ = Kind::None;
  bool formula_ = false;
  double number_ = 0;
  DateTimeFields date_;
  bool showsTime_ = true;
  std::optional<std::string> stringValue_;
  // What the sheet has read, counted as it is read: every byte of cell text
  // (counted spaces and paragraphs a string value replaces included) and
  // every cell, as often as repeats place them. The builder's table then
  // spends what it stores.
  SheetBudget read_;
  CellText cellText_;
};

}  // namespace

DataStyles scanStyles(const ZipArchive& zip, const ZipEntry& styles) {
  StylesHandler handler;
  scanPart(zip, styles, handler);
  return std::move(handler.styles);
}

SpreadsheetContent scanSpreadsheetContent(const ZipArchive& zip, const ZipEntry& content, const SheetWanted& wanted,
                                          const SheetSettings& settings, DataStyles styles, const SheetRead& read) {
  ContentHandler handler(wanted, settings, std::move(styles), read);
  scanPart(zip, content, handler);
  return std::move(handler.content);
}

}  // namespace lpr::ods

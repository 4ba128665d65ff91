// Row recognition: a header row, when the table's first rows hold one, names
// the columns; a table without one is read in the system layout when any row
// is numbered and reaches the status column, in the template layout
// otherwise. Finding the rows and reading a row's fields are apart, so that
// a caller can read the fields as views straight from the table
// (RecognizedRowSource) instead of building records.
#include "import/row_recognition.hpp"

#include <fast_float/fast_float.h>

#include <cmath>
#include <optional>
#include <unordered_map>

#include "core/text/text.hpp"
#include "import/header_titles.hpp"
#include "import/plate_shape.hpp"
#include "import/serial_date.hpp"

namespace lpr {
namespace {

// The status column of the system layout is the seventh cell.
constexpr std::size_t kSystemRowMinimumCells = 7;

// An owner column titled so is joined with a surname column.
constexpr std::string_view kFirstNameTitle = "nombre";
constexpr std::string_view kSurnameTitles[] = {"apellidos", "apellido"};

bool isBlank(std::string_view cell) { return cell.empty() || trimField(cell).empty(); }

// True when some cell at `from` or beyond is non-blank.
bool hasUsedCellFrom(const CellRows& rows, std::size_t row, std::size_t from) {
  for (std::size_t column = rows.storedCellCount(row); column > from; --column) {
    if (!isBlank(rows.cell(row, column - 1))) return true;
  }
  return false;
}

bool holdsValue(const CellRows& rows, std::size_t row) { return hasUsedCellFrom(rows, row, 0); }

ColumnMap layoutColumns(bool system) {
  ColumnMap map;
  for (const PlateFieldInfo& info : kPlateFields) {
    map.field[static_cast<std::size_t>(info.field)] = system ? info.systemColumn : info.templateColumn;
  }
  return map;
}

// The system CSV's header in title normal form: its number column, then
// each field's system title in the order of the system columns.
const std::vector<std::string>& systemHeaderTitles() {
  static const std::vector<std::string> titles = [] {
    std::vector<std::string> out(kPlateFields.size() + 1);
    out[0] = normalizeTitle(kSystemNumberTitle);
    for (const PlateFieldInfo& info : kPlateFields) out[info.systemColumn] = normalizeTitle(info.systemTitle);
    return out;
  }();
  return titles;
}

// The first of the first kHeaderSearchRows rows with a plate title in one
// cell and another field's title in another.
std::optional<std::size_t> findHeaderRow(const CellRows& rows) {
  if (rows.rowCount() == 0) return std::nullopt;
  const std::uint32_t top = rows.sourceRowNumber(0);
  std::string title;
  for (std::size_t row = 0; row < rows.rowCount() && rows.sourceRowNumber(row) - top < kHeaderSearchRows; ++row) {
    bool plate = false;
    bool other = false;
    for (std::size_t column = 0; column < rows.storedCellCount(row); ++column) {
      const std::string_view cell = rows.cell(row, column);
      if (isBlank(cell)) continue;
      normalizeTitleInto(cell, title);
      if (const auto field = fieldOfTitle(title)) {
        (*field == PlateField::Plate ? plate : other) = true;
      }
    }
    if (plate && other) return row;
  }
  return std::nullopt;
}

bool isSystemHeader(const CellRows& rows, std::size_t row) {
  const std::vector<std::string>& titles = systemHeaderTitles();
  for (std::size_t column = 0; column < titles.size(); ++column) {
    if (normalizeTitle(rows.cell(row, column)) != titles[column]) return false;
  }
  return true;
}

// The columns named by the header row (and the row just above it), with
// where each came from.
ColumnMap headerColumns(const CellRows& rows, std::size_t header, ImportReport* report) {
  std::array<FieldColumn, kPlateFields.size()> found{};
  const std::size_t width = rows.storedCellCount(header);
  std::vector<bool> titled(width, false);
  std::vector<std::string> titles(width);
  for (std::size_t column = 0; column < width; ++column) {
    normalizeTitleInto(rows.cell(header, column), titles[column]);
    const auto field = fieldOfTitle(titles[column]);
    if (!field) continue;
    titled[column] = true;
    FieldColumn& at = found[static_cast<std::size_t>(*field)];
    if (at.source == ColumnSource::None) at = {ColumnSource::Title, column};
  }

  // A header of two rows: a title just above, over a cell that is no title.
  if (header > 0 && rows.sourceRowNumber(header - 1) + 1 == rows.sourceRowNumber(header)) {
    std::string title;
    for (std::size_t column = 0; column < rows.storedCellCount(header - 1); ++column) {
      if (column < width && titled[column]) continue;
      normalizeTitleInto(rows.cell(header - 1, column), title);
      const auto field = fieldOfTitle(title);
      if (!field) continue;
      FieldColumn& at = found[static_cast<std::size_t>(*field)];
      if (at.source == ColumnSource::None) at = {ColumnSource::TitleAbove, column};
    }
  }

  // Fields without a title take their template place from the plate's
  // column, when every titled field stands at its own place.
  const std::size_t plate = found[static_cast<std::size_t>(PlateField::Plate)].column;
  bool inPlace = true;
  for (const PlateFieldInfo& info : kPlateFields) {
    const FieldColumn& at = found[static_cast<std::size_t>(info.field)];
    if (at.source != ColumnSource::None && at.column != plate + info.templateColumn) inPlace = false;
  }
  if (inPlace) {
    for (const PlateFieldInfo& info : kPlateFields) {
      FieldColumn& at = found[static_cast<std::size_t>(info.field)];
      const std::size_t column = plate + info.templateColumn;
      if (at.source == ColumnSource::None && isBlank(rows.cell(header, column))) {
        at = {ColumnSource::Position, column};
      }
    }
  }

  ColumnMap map;
  for (std::size_t i = 0; i < found.size(); ++i) {
    map.field[i] = found[i].source == ColumnSource::None ? kNoColumn : found[i].column;
  }
  const FieldColumn& owner = found[static_cast<std::size_t>(PlateField::Owner)];
  if (owner.source == ColumnSource::Title && titles[owner.column] == kFirstNameTitle) {
    for (std::size_t column = 0; column < width && map.surname == kNoColumn; ++column) {
      for (const std::string_view surname : kSurnameTitles) {
        if (titles[column] == surname) map.surname = column;
      }
    }
  }
  if (report != nullptr) {
    report->columns = found;
    if (map.surname != kNoColumn) report->surnameColumn = map.surname;
  }
  return map;
}

// A workbook number in a date field: a value strictly between 20000 and
// 80000 is a day serial that lost its date format.
std::optional<double> daySerialOf(const CellRows& rows, std::size_t row, std::size_t column) {
  if (!rows.isPlainNumber(row, column)) return std::nullopt;
  const std::string_view cell = rows.cell(row, column);
  double value = 0;
  const auto result = fast_float::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (result.ec != std::errc() || result.ptr != cell.data() + cell.size() || !looksLikeDaySerial(value)) {
    return std::nullopt;
  }
  return value;
}

// A start or end cell. A day serial is written as a date-time; an end that
// is a day alone (a workbook date whose format shows no time, a whole day
// serial, a date text without a time) is that day at 23:59:59.
DateTextReading readDateCell(const CellRows& rows, std::size_t row, std::size_t column, DateBound bound,
                             StoredDateText& buffer) {
  const std::string_view cell = rows.cell(row, column);
  if (const std::optional<double> serial = daySerialOf(rows, row, column)) {
    const DateTimeFields fields = serialToDateTime(*serial, rows.date1904());
    if (bound == DateBound::End && std::floor(*serial) == *serial) {
      return {writeEndOfDay(fields, buffer), DateTextOutcome::Converted, true};
    }
    return {writeStoredDate(fields, buffer), DateTextOutcome::Converted, false};
  }
  if (bound == DateBound::End && rows.isDateWithoutTime(row, column)) {
    // A whole day only: a time the format hides is still the cell's.
    const std::optional<WrittenDate> written = parseDateText(trimField(cell));
    if (written && written->fields.hour == 0 && written->fields.minute == 0 && written->fields.second == 0) {
      return {writeEndOfDay(written->fields, buffer), DateTextOutcome::Converted, true};
    }
  }
  return readDateText(cell, bound, buffer);
}

std::string_view readOwner(const CellRows& rows, const ColumnMap& columns, std::size_t row, std::string& buffer) {
  const std::string_view owner = trimField(rows.cell(row, columns.of(PlateField::Owner)));
  if (columns.surname == kNoColumn) return owner;
  const std::string_view surname = trimField(rows.cell(row, columns.surname));
  if (surname.empty()) return owner;
  if (owner.empty()) return surname;
  buffer.assign(owner);
  buffer += ' ';
  buffer += surname;
  return buffer;
}

// Values kept as they were, each text once.
class KeptValues {
 public:
  KeptValues(std::vector<KeptValue>& out, std::size_t& unlisted) : out_(out), unlisted_(unlisted) {}
  void add(std::string_view text, std::uint32_t sourceRow) {
    const auto known = index_.find(std::string(text));
    if (known != index_.end()) {
      ++out_[known->second].count;
    } else if (out_.size() < kListedKeptValues) {
      index_.emplace(std::string(text), out_.size());
      out_.push_back({std::string(text), sourceRow, 1});
    } else {
      ++unlisted_;
    }
  }

 private:
  std::vector<KeptValue>& out_;
  std::size_t& unlisted_;
  std::unordered_map<std::string, std::size_t> index_;
};

// Writes each record's converted dates once, straight into the recognised
// rows' block of written dates: no allocation per cell.
class DateWriter {
 public:
  DateWriter(RecognizedRows& found, std::size_t tableRows) : found_(found), tableRows_(tableRows) {}

  // The record just added to found.rows, from table row `row`; returns how
  // its two dates read (a converted one's text is found.writtenDate's).
  std::array<DateTextReading, 2> write(const CellRows& rows, std::size_t row) {
    const std::size_t record = found_.rows.size() - 1;
    if (!found_.writtenAt.empty()) {
      found_.writtenAt.push_back(RecognizedRows::kNotWritten);
      found_.writtenAt.push_back(RecognizedRows::kNotWritten);
    }
    // Each reading is made in its place in the array, not copied there.
    return {writeDate(rows, row, record, DateBound::Start), writeDate(rows, row, record, DateBound::End)};
  }

 private:
  DateTextReading writeDate(const CellRows& rows, std::size_t row, std::size_t record, DateBound bound) {
    const std::size_t side = bound == DateBound::Start ? 0 : 1;
    const std::size_t column = found_.columns.of(bound == DateBound::Start ? PlateField::Start : PlateField::End);
    std::vector<StoredDateText>& written = found_.written;
    if (written.size() == written.capacity()) {
      // Past the first few, room for one more date in each table row left
      // (a table's date column): the block is copied twice at most.
      written.reserve(written.empty() ? kFirstWrittenDates : written.size() + tableRows_ - row + 1);
    }
    if (rows.cell(row, column).empty()) return {{}, DateTextOutcome::Empty, false};  // the usual blank end, at once
    DateTextReading reading = readDateCell(rows, row, column, bound, written.emplace_back());
    if (reading.outcome != DateTextOutcome::Converted || written.size() > RecognizedRows::kNotWritten) {
      written.pop_back();  // nothing written, or no index left for it
      return reading;
    }
    if (found_.writtenAt.empty()) found_.writtenAt.assign(2 * (record + 1), RecognizedRows::kNotWritten);
    found_.writtenAt[2 * record + side] = static_cast<std::uint32_t>(written.size() - 1);
    return reading;
  }

  static constexpr std::size_t kFirstWrittenDates = 16;

  RecognizedRows& found_;
  std::size_t tableRows_;
};

// Counts what reading a record's fields changed or kept.
class ChangeCounter {
 public:
  explicit ChangeCounter(ImportReport& report)
      : report_(report),
        statuses_(report.statusesKept, report.statusesKeptUnlisted),
        dates_(report.datesKept, report.datesKeptUnlisted) {}

  void count(const CellRows& rows, const ColumnMap& columns, std::size_t row,
             const std::array<DateTextReading, 2>& dates, const StatusReading& reading) {
    const std::uint32_t sourceRow = rows.sourceRowNumber(row);
    for (const DateTextReading& date : dates) {
      if (date.outcome == DateTextOutcome::Converted) ++report_.datesConverted;
      if (date.endOfDay) ++report_.endsSetToDayEnd;
      if (date.outcome == DateTextOutcome::NotADate) dates_.add(date.text, sourceRow);
    }
    const std::string_view status = trimField(rows.cell(row, columns.of(PlateField::Status)));
    if (status.empty() || status == kStatusActive || status == kStatusInactive) return;
    if (reading.known) {
      ++report_.statusWordsRead;
    } else {
      statuses_.add(status, sourceRow);
    }
  }

 private:
  ImportReport& report_;
  KeptValues statuses_;
  KeptValues dates_;
};

void leaveOut(const CellRows& rows, std::size_t row, std::size_t plateColumn, ImportReport& report) {
  ++report.rowsLeftOut;
  if (report.leftOut.size() >= kListedLeftOutRows || report.leftOutText >= kListedLeftOutText) return;
  LeftOutRow left{
      rows.sourceRowNumber(row), {}, isBlank(rows.cell(row, plateColumn)) ? kNoPlateReason : kNotAPlateReason};
  const std::size_t used = usedCellCount(rows, row);
  left.cells.reserve(used);
  for (std::size_t column = 0; column < used; ++column) {
    left.cells.emplace_back(rows.cell(row, column));
    report.leftOutText += left.cells.back().size();
  }
  report.leftOut.push_back(std::move(left));
}

}  // namespace

std::size_t usedCellCount(const CellRows& rows, std::size_t row) {
  std::size_t count = rows.storedCellCount(row);  // the padding after is blank
  while (count > 0 && isBlank(rows.cell(row, count - 1))) --count;
  return count;
}

bool isSystemRow(const CellRows& rows, std::size_t row) {
  return isAsciiDigits(trimField(rows.cell(row, 0))) && trimField(rows.cell(row, 1)).size() <= kPlateTextBudget &&
         hasUsedCellFrom(rows, row, kSystemRowMinimumCells - 1);
}

bool isTemplateRow(const CellRows& rows, std::size_t row) {
  const std::string_view plate = trimField(rows.cell(row, 0));
  if (plate.empty() || plate.size() > kPlateTextBudget || containsWhiteSpace(plate)) return false;
  const std::string_view card = trimField(rows.cell(row, 1));
  return card.empty() || isAsciiDigits(card);
}

bool mayMatterToRecognition(const CellRows& rows, std::size_t row) {
  return rows.sourceRowNumber(row) - rows.sourceRowNumber(0) < kHeaderSearchRows || holdsValue(rows, row);
}

std::string_view cleanDateText(std::string_view text) {
  const std::string_view trimmed = trimField(text);
  return trimmed == "-" ? std::string_view() : trimmed;
}

namespace {

// How a whole table is read: the row test, the columns and where records
// may start.
enum class RowTest { Header, System, Template };
struct TableLayout {
  RowTest test = RowTest::Template;
  ColumnMap columns;
  std::optional<std::size_t> header;  // table row of the header row
  std::size_t firstRecordRow = 0;     // rows before it are the header's
  bool everyPlate = false;            // any plate within kPlateTextBudget, not only one that looks like a plate
};

TableLayout chooseLayout(const CellRows& rows, const ColumnChoice* choice, ImportReport* report) {
  TableLayout layout;
  if (choice != nullptr) {
    for (std::size_t row = 0; row < rows.rowCount() && choice->headerRow != 0 && !layout.header; ++row) {
      if (rows.sourceRowNumber(row) == choice->headerRow) layout.header = row;
    }
    layout.test = RowTest::Header;
    layout.columns = choice->columns;
    layout.everyPlate = choice->everyPlate;
    if (report != nullptr) {
      for (std::size_t i = 0; i < kPlateFields.size(); ++i) {
        const std::size_t column = choice->columns.field[i];
        report->columns[i] = column == kNoColumn ? FieldColumn{} : FieldColumn{ColumnSource::Chosen, column};
      }
      if (choice->columns.surname != kNoColumn) report->surnameColumn = choice->columns.surname;
    }
  } else if ((layout.header = findHeaderRow(rows)) && !isSystemHeader(rows, *layout.header)) {
    layout.test = RowTest::Header;
    layout.columns = headerColumns(rows, *layout.header, report);
  } else {
    // The system CSV's own header, or none: the fixed layouts decide.
    bool system = layout.header.has_value();
    for (std::size_t row = 0; row < rows.rowCount() && !system; ++row) system = isSystemRow(rows, row);
    layout.test = system ? RowTest::System : RowTest::Template;
    layout.columns = layoutColumns(system);
    if (report != nullptr) {
      for (std::size_t i = 0; i < kPlateFields.size(); ++i) {
        report->columns[i] = {ColumnSource::Position, layout.columns.field[i]};
      }
    }
  }
  layout.firstRecordRow = layout.header ? *layout.header + 1 : 0;
  return layout;
}

// The layout's test of one row after the header.
bool isRecordRow(const CellRows& rows, const TableLayout& layout, std::size_t row) {
  const ColumnMap& columns = layout.columns;
  switch (layout.test) {
    case RowTest::Header: {
      const std::string_view plate = rows.cell(row, columns.of(PlateField::Plate));
      if (!layout.everyPlate) return looksLikePlate(plate);
      const std::string_view trimmed = trimField(plate);
      return !trimmed.empty() && trimmed.size() <= kPlateTextBudget;
    }
    case RowTest::Template:
      return isTemplateRow(rows, row);
    case RowTest::System:
      break;
  }
  return isSystemRow(rows, row) && !(isBlank(rows.cell(row, columns.of(PlateField::Plate))) &&
                                     isBlank(rows.cell(row, columns.of(PlateField::Card))) &&
                                     isBlank(rows.cell(row, columns.of(PlateField::Owner))));
}

}  // namespace

RecognizedRows findPlateRows(const CellRows& rows, ImportReport* report, const ColumnChoice* choice) {
  const TableLayout layout = chooseLayout(rows, choice, report);
  RecognizedRows found;
  found.columns = layout.columns;
  found.rows.reserve(rows.rowCount());  // pages never written cost no memory

  DateWriter dateWriter(found, rows.rowCount());
  std::optional<ChangeCounter> changes;
  if (report != nullptr) {
    report->layout = layout.test == RowTest::Header   ? ColumnLayout::HeaderRow
                     : layout.test == RowTest::System ? ColumnLayout::System
                                                      : ColumnLayout::Template;
    if (layout.header) {
      report->headerRow = rows.sourceRowNumber(*layout.header);
      for (std::size_t column = 0; column < usedCellCount(rows, *layout.header); ++column) {
        report->headerCells.emplace_back(trimField(rows.cell(*layout.header, column)));
      }
    }
    for (std::size_t row = 0; row < layout.firstRecordRow; ++row) report->rowsRead += holdsValue(rows, row) ? 1 : 0;
    changes.emplace(*report);
  }

  const ColumnMap& columns = found.columns;
  for (std::size_t row = layout.firstRecordRow; row < rows.rowCount(); ++row) {
    if (isRecordRow(rows, layout, row)) {
      // A table holds far fewer than 2^32 rows: each row takes at least eight
      // bytes of memory, and a workbook sheet at most 2^20 rows.
      found.rows.push_back(static_cast<std::uint32_t>(row));
      const std::array<DateTextReading, 2> dates = dateWriter.write(rows, row);
      const StatusReading status = readStatusWord(rows.cell(row, columns.of(PlateField::Status)));
      found.inactive.push_back(status.status == kStatusInactive);
      if (changes) changes->count(rows, columns, row, dates, status);
    } else if (report != nullptr && holdsValue(rows, row)) {
      leaveOut(rows, row, columns.of(PlateField::Plate), *report);
    }
  }
  if (report != nullptr) {
    report->rowsTaken = found.rows.size();
    report->rowsRead += report->rowsTaken + report->rowsLeftOut;
  }
  return found;
}

PlateRowView readRecognizedRow(const CellRows& rows, const RecognizedRows& recognized, std::size_t index,
                               FieldBuffers& buffers) {
  const ColumnMap& columns = recognized.columns;
  const std::size_t row = recognized.rows[index];
  PlateRowView fields;
  fields.plate = trimField(rows.cell(row, columns.of(PlateField::Plate)));
  fields.card = trimField(rows.cell(row, columns.of(PlateField::Card)));
  fields.owner = readOwner(rows, columns, row, buffers.owner);
  // Every date that was not written stands in its cell as it is stored.
  const std::string_view start = recognized.writtenDate(index, 0);
  fields.start = start.empty() ? cleanDateText(rows.cell(row, columns.of(PlateField::Start))) : start;
  const std::string_view end = recognized.writtenDate(index, 1);
  fields.end = end.empty() ? cleanDateText(rows.cell(row, columns.of(PlateField::End))) : end;
  fields.status = recognized.inactive[index] ? kStatusInactive : kStatusActive;
  return fields;
}

std::vector<PlateRow> plateRecordsOf(const CellRows& rows, const RecognizedRows& recognized) {
  std::vector<PlateRow> records;
  records.reserve(recognized.rows.size());
  FieldBuffers buffers;
  for (std::size_t index = 0; index < recognized.rows.size(); ++index) {
    const PlateRowView view = readRecognizedRow(rows, recognized, index, buffers);
    PlateFields fields;
    for (const PlateFieldInfo& info : kPlateFields) fieldOf(fields, info.field) = fieldOf(view, info.field);
    records.push_back(newPlateRow(std::move(fields)));
  }
  return records;
}

std::vector<PlateRow> recognizePlateRows(const CellRows& rows, ImportReport* report) {
  return plateRecordsOf(rows, findPlateRows(rows, report));
}

}  // namespace lpr

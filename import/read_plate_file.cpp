// The import entry point: the file name alone chooses the reader, and
// recognition runs once on the whole table the reader gives (on a workbook,
// once per sheet tried, until one gives a record).
#include "import/read_plate_file.hpp"

#include <memory>

#include "import/csv_reader.hpp"
#include "import/sheet_settings.hpp"
#include "import/workbook_reader.hpp"

namespace lpr {
namespace {

// True when the name, lower-cased, ends with ".csv". No character outside
// ASCII lower-cases to one of these four, so ASCII folding is exact here.
bool hasCsvEnding(std::string_view name) {
  constexpr std::string_view kEnding = ".csv";
  if (name.size() < kEnding.size()) return false;
  const std::string_view tail = name.substr(name.size() - kEnding.size());
  for (std::size_t i = 0; i < kEnding.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kEnding[i]) return false;
  }
  return true;
}

CellRows readCsvCells(std::span<const std::uint8_t> bytes, std::string& readingNote) {
  CsvReading reading;
  CellRows rows = readCsvFile(bytes, &mayMatterToRecognition, {kSheetTextBudget, kSheetCellBudget}, reading);
  readingNote = csvReadingNote(reading);
  return rows;
}

void recognize(PlateTable& table, const ImportChoices& choices) {
  table.recognized = findPlateRows(table.cells, &table.report, choices.columns ? &*choices.columns : nullptr);
}

PlateTable readWorkbookTable(std::span<const std::uint8_t> bytes, const ImportChoices& choices) {
  const std::unique_ptr<Workbook> workbook = openWorkbook(bytes);
  const std::vector<std::string>& names = workbook->sheetNames();
  PlateTable table;
  table.report.fromWorkbook = true;
  if (names.empty()) {
    recognize(table, choices);
    return table;
  }
  // A sheet chosen past the last is no choice.
  const bool sheetChosen = choices.sheet && *choices.sheet < names.size();
  const std::size_t chosen = sheetChosen ? *choices.sheet : chooseSheet(names);
  const auto recognizeSheet = [&](std::size_t index, CellRows cells) {
    PlateTable sheet;
    sheet.report.fromWorkbook = true;
    sheet.cells = std::move(cells);
    recognize(sheet, choices);
    sheet.report.sheet = names[index];
    return sheet;
  };
  table = recognizeSheet(chosen, readWorkbookSheet(*workbook, chosen));
  // The first other sheet, in workbook order, that gives a record is read
  // instead; each sheet is read at most once, and all of them together in
  // one pass where the format keeps them in one part.
  if (table.recognized.rows.empty() && !sheetChosen) {
    readOtherWorkbookSheets(*workbook, chosen, [&](std::size_t index, CellRows cells) {
      PlateTable other = recognizeSheet(index, std::move(cells));
      if (other.recognized.rows.empty()) return false;
      other.report.chosenSheetWithoutRecords = names[chosen];
      table = std::move(other);
      return true;
    });
  }
  for (const std::string& name : names) {
    if (name != table.report.sheet) table.report.otherSheets.push_back(name);
  }
  return table;
}

}  // namespace

CellRows readPlateCells(std::string_view fileName, std::span<const std::uint8_t> bytes, std::string* readingNote) {
  if (readingNote != nullptr) readingNote->clear();
  if (!hasCsvEnding(fileName)) return readWorkbookRows(bytes);
  std::string note;
  CellRows rows = readCsvCells(bytes, note);
  if (readingNote != nullptr) *readingNote = std::move(note);
  return rows;
}

PlateTable readPlateTable(std::string_view fileName, std::span<const std::uint8_t> bytes,
                          const ImportChoices& choices) {
  if (!hasCsvEnding(fileName)) return readWorkbookTable(bytes, choices);
  PlateTable table;
  table.cells = readCsvCells(bytes, table.report.readingNote);
  recognize(table, choices);
  return table;
}

std::vector<PlateRow> readPlateFile(std::string_view fileName, std::span<const std::uint8_t> bytes,
                                    ImportReport* report, const ImportChoices& choices) {
  PlateTable table = readPlateTable(fileName, bytes, choices);
  std::vector<PlateRow> records = plateRecordsOf(table.cells, table.recognized);
  if (report != nullptr) *report = std::move(table.report);
  return records;
}

}  // namespace lpr

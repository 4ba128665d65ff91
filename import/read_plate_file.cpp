// The import entry point: the file name alone chooses the reader, and
// recognition runs once on the whole table the reader gives.
#include "import/read_plate_file.hpp"

#include "import/csv_reader.hpp"
#include "import/row_recognition.hpp"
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

}  // namespace

CellRows readPlateCells(std::string_view fileName, std::span<const std::uint8_t> bytes, std::string* readingNote) {
  if (readingNote != nullptr) readingNote->clear();
  if (!hasCsvEnding(fileName)) return readWorkbookRows(bytes);
  CsvReading reading;
  CellRows rows = readCsvFile(bytes, &mayHoldPlateRecord, {kSheetTextBudget, kSheetCellBudget}, reading);
  if (readingNote != nullptr) *readingNote = csvReadingNote(reading);
  return rows;
}

std::vector<PlateRow> readPlateFile(std::string_view fileName, std::span<const std::uint8_t> bytes,
                                    std::string* readingNote) {
  return recognizePlateRows(readPlateCells(fileName, bytes, readingNote));
}

}  // namespace lpr

// The import entry point: a file's name and bytes into plate records, and
// the report of what the import did. Reading never touches a list.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/plate_row.hpp"
#include "import/cell_rows.hpp"
#include "import/import_report.hpp"
#include "import/row_recognition.hpp"

namespace lpr {

// A file read into a table, the rows of it that hold records, and the report.
// The table holds its texts (copies, or the workbook's shared strings it
// keeps alive): the bytes may go once it is built.
struct PlateTable {
  CellRows cells;
  RecognizedRows recognized;
  ImportReport report;
};

// What the user chose to read instead of what recognition finds: a sheet
// of a workbook (its index in workbook order; no other sheet is tried; an
// index past the last sheet is no choice), and the columns.
struct ImportChoices {
  std::optional<std::size_t> sheet;
  std::optional<ColumnChoice> columns;
};

// Names ending in ".csv" (any case) go to the CSV reader, all others to the
// workbook reader, which reads the sheet "Matriculas", else the first whose
// name in title normal form is "matriculas", else the first; when that
// sheet gives no record, the first other sheet in workbook order that gives
// one. Recognition follows. Throws ReaderError where the workbook reader
// fails or the text passes kSheetTextBudget.
PlateTable readPlateTable(std::string_view fileName, std::span<const std::uint8_t> bytes,
                          const ImportChoices& choices = {});

// The records of readPlateTable, and its report where asked for.
std::vector<PlateRow> readPlateFile(std::string_view fileName, std::span<const std::uint8_t> bytes,
                                    ImportReport* report = nullptr, const ImportChoices& choices = {});

// The reader's table alone, before recognition: a CSV file, or the chosen
// sheet of a workbook. CSV lines that recognition could not use (blank ones
// past the header search) are not kept. A CSV file not read as UTF-8 with
// commas puts the line that says how it was read in `readingNote`
// (csvReadingNote); otherwise the note is left empty.
CellRows readPlateCells(std::string_view fileName, std::span<const std::uint8_t> bytes,
                        std::string* readingNote = nullptr);

}  // namespace lpr

// The import entry point: a file's name and bytes into plate records.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/plate_row.hpp"
#include "import/cell_rows.hpp"

namespace lpr {

// Names ending in ".csv" (any case) go to the CSV reader, all others to the
// workbook reader; recognition follows. Throws ReaderError where the
// workbook reader fails or the text passes kSheetTextBudget. A CSV file not
// read as UTF-8 with commas puts the line that says how it was read in
// `readingNote` (csvReadingNote); otherwise the note is left empty.
std::vector<PlateRow> readPlateFile(std::string_view fileName, std::span<const std::uint8_t> bytes,
                                    std::string* readingNote = nullptr);

// The reader's table alone, before recognition; the same choice of reader.
// The table holds its texts (copies, or the workbook's shared strings it
// keeps alive): the bytes may go once it is built. CSV lines that no layout
// could read as a record are not kept. Throws ReaderError where the
// workbook reader fails or the text passes kSheetTextBudget. The reading
// note as readPlateFile gives it.
CellRows readPlateCells(std::string_view fileName, std::span<const std::uint8_t> bytes,
                        std::string* readingNote = nullptr);

}  // namespace lpr

// The CSV text reader: a file's bytes into CellRows, literally. No trimming
// and no types. Files are UTF-8 with commas as a rule; files saved by
// spreadsheet programs in UTF-16 or Windows-1252 (or partly so), separated
// by semicolons or named by a "sep=" line, are recognised and read as what
// they are. Never fails but for the budget.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/cell_rows.hpp"
#include "import/csv_encoding.hpp"

namespace lpr {

// Decodes a file's bytes as decodeCsvText does (csv_encoding.hpp), into a
// text of its own.
std::string decodeCsvBytes(std::span<const std::uint8_t> bytes);

// Splits a comma-separated text into rows and fields. CR LF, CR and LF end
// lines; a quoted run stays open across line ends (a CR LF or CR inside it
// is kept as LF), unless it is still open at the end of the text: then the
// text from the first line of the row holding that run is read line by
// line, each line split by splitCsvLine. Always gives at least one row.
CellRows parseCsvText(std::string_view text);

// Splits one line (no CR or LF) at the commas outside double quotes.
std::vector<std::string> splitCsvLine(std::string_view line);

// How a file's text is separated. A first line "sep=X" names the separator
// X, any one ASCII character but CR, LF and the double quote, a tab
// included: exactly "sep=" in lower case, then X, then the end of the line
// or of the text. That line is no row. Otherwise the first 100 records that
// hold a comma or a semicolon outside quotes vote, each for the one it holds
// more of (neither on a tie), a record read as the rows are: a quoted run
// spans lines unless it is still open at the end of the text. The semicolon
// separates when it has more votes than the comma; else the comma does.
struct CsvSeparator {
  char separator = ',';
  std::size_t textStart = 0;  // where the rows begin: after a "sep=" line
  bool named = false;         // by a "sep=" line
};
CsvSeparator chooseCsvSeparator(std::string_view text);

// What reading a file found out about it.
struct CsvReading {
  CsvEncoding encoding = CsvEncoding::Utf8;
  char separator = ',';
};

// The whole file: decoded, its separator chosen, split into rows, each row
// numbered by the file's line it begins on (sourceRowNumber). Rows the
// filter refuses are dropped as soon as the next row starts (the last row is
// kept); more text or more stored cells than the budgets are refused
// (ReaderError SheetTooLarge).
struct CsvBudgets {
  std::uint64_t textBytes;
  std::size_t cells;
};
CellRows readCsvFile(std::span<const std::uint8_t> bytes, RowFilter keepRow, CsvBudgets budgets, CsvReading& reading);

// The sentence that tells the user how a file was read, when it was not
// UTF-8 with commas, e.g. "Leído como CSV separado por punto y coma,
// codificación Windows-1252."; the empty text otherwise.
std::string csvReadingNote(const CsvReading& reading);

}  // namespace lpr

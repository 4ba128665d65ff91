// Delimited text: fields split at a separator that stands outside double
// quotes, where two double quotes inside a quoted run stand for one. The one
// home of these rules for every reader and writer of such text: CSV files in
// and out (comma or semicolon) and the clipboard's tab-separated rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/cell_rows.hpp"

namespace lpr {

enum class QuoteStyle {
  // CSV as files hold it: a double quote outside quotes opens a quoted run
  // wherever it stands, and text after the closing quote continues the
  // field. A run still open at the end of the text is taken for a stray
  // quote: the record holding it is read again line by line, each line on
  // its own. Every line end starts a row, a final one included.
  Csv,
  // Cells as spreadsheets put them on the clipboard: only a double quote at
  // a field's start opens a run; one never closed takes the rest of the
  // text. A final line end starts no row.
  Clipboard,
};

struct DelimitedDialect {
  char separator;
  QuoteStyle quotes;
};

// Reads the text into `rows`, which holds no rows yet and carries the
// caller's limits (budget, filter). CR LF, CR and LF end lines; a quoted run
// may hold line ends, each kept as LF. Each row's source number is the line
// it begins on, the text's first line being `firstLine`.
void readDelimitedText(std::string_view text, DelimitedDialect dialect, CellRows& rows, std::uint32_t firstLine = 1);

// Splits one line (no CR or LF) at the separators outside double quotes, in
// the CSV style. Always gives at least one field.
std::vector<std::string> splitDelimitedLine(std::string_view line, char separator);

// Writing. A field holding a double quote, the separator, CR or LF is
// written between double quotes with each double quote doubled; any other
// field as it stands.
bool needsQuotes(std::string_view field, char separator);
// The most bytes a field can take once written: quoted, every byte doubled.
constexpr std::size_t quotedFieldBound(std::size_t size) { return 2 * size + 2; }
// The exact number of bytes the field takes once written.
std::size_t writtenFieldSize(std::string_view field, char separator);
// Writes the field at `out`, which has room for quotedFieldBound(size), and
// returns the end of what it wrote.
char* writeDelimitedField(char* out, std::string_view field, char separator);
void appendDelimitedField(std::string& out, std::string_view field, char separator);

}  // namespace lpr

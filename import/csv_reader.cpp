// The CSV text reader: the encoding (csv_encoding.cpp), then the separator,
// then the rows (delimited_text.cpp). The separator is chosen by one scan of
// the first records, with the same quoting rules the rows are then read by.
#include "import/csv_reader.hpp"

#include <limits>

#include "import/delimited_text.hpp"

namespace lpr {
namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kSemicolon = ';';

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The position after the line end at `at` (CR LF, CR or LF).
std::size_t afterLineEnd(std::string_view text, std::size_t at) {
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
  return at + 1;
}

// A first line "sep=X", X a comma or a semicolon: X, else 0.
char namedSeparator(std::string_view text) {
  if (text.size() < 5) return 0;
  const std::string_view word = text.substr(0, 4);
  if ((word[0] != 's' && word[0] != 'S') || (word[1] != 'e' && word[1] != 'E') || (word[2] != 'p' && word[2] != 'P') ||
      word[3] != '=') {
    return 0;
  }
  const char separator = text[4];
  if (separator != kComma && separator != kSemicolon) return 0;
  if (text.size() > 5 && !isLineEnd(text[5])) return 0;
  return separator;
}

// The commas and semicolons outside quotes in the first record that has
// any, from `from` on. Quoted runs may span lines; with `lineByLine` they end
// with their line instead.
struct SeparatorCount {
  std::size_t commas = 0;
  std::size_t semicolons = 0;
  bool openAtEnd = false;       // the text ended inside a quoted run
  std::size_t recordStart = 0;  // where the record counted last began
};

SeparatorCount countSeparators(std::string_view text, std::size_t from, bool lineByLine) {
  SeparatorCount count;
  count.recordStart = from;
  bool quoted = false;
  std::size_t at = from;
  while (at < text.size()) {
    const char c = text[at];
    if (quoted) {
      if (c == kQuote && at + 1 < text.size() && text[at + 1] == kQuote) {
        at += 2;
        continue;
      }
      if (c == kQuote) quoted = false;
      if (lineByLine && isLineEnd(c)) {
        quoted = false;
        continue;  // the line end is taken outside quotes
      }
      ++at;
      continue;
    }
    if (isLineEnd(c)) {
      if (count.commas + count.semicolons > 0) return count;
      at = afterLineEnd(text, at);
      count.recordStart = at;
      continue;
    }
    if (c == kQuote) quoted = true;
    if (c == kComma) ++count.commas;
    if (c == kSemicolon) ++count.semicolons;
    ++at;
  }
  count.openAtEnd = quoted;
  return count;
}

char separatorOfFirstRecords(std::string_view text) {
  SeparatorCount count = countSeparators(text, 0, false);
  // A quote never closed is a stray one: the rows reader reads that record
  // line by line, so it is counted again that way.
  if (count.openAtEnd) count = countSeparators(text, count.recordStart, true);
  return count.semicolons > count.commas ? kSemicolon : kComma;
}

}  // namespace

std::string decodeCsvBytes(std::span<const std::uint8_t> bytes) { return std::string(decodeCsvText(bytes).text()); }

CellRows parseCsvText(std::string_view text) {
  CellRows rows;
  readDelimitedText(text, {kComma, QuoteStyle::Csv}, rows);
  return rows;
}

std::vector<std::string> splitCsvLine(std::string_view line) { return splitDelimitedLine(line, kComma); }

CsvSeparator chooseCsvSeparator(std::string_view text) {
  if (const char named = namedSeparator(text); named != 0) {
    return {named, text.size() > 5 ? afterLineEnd(text, 5) : text.size()};
  }
  return {separatorOfFirstRecords(text), 0};
}

CellRows readCsvFile(std::span<const std::uint8_t> bytes, RowFilter keepRow, CsvBudgets budgets, CsvReading& reading) {
  const CsvText decoded = decodeCsvText(bytes);
  const std::string_view text = decoded.text();
  const CsvSeparator separator = chooseCsvSeparator(text);
  reading = {decoded.encoding(), separator.separator};
  CellRows rows;
  rows.keepRowsWhere(keepRow);
  rows.setTextBudget(budgets.textBytes);
  rows.setCellBudget(budgets.cells);
  readDelimitedText(text.substr(separator.textStart), {separator.separator, QuoteStyle::Csv}, rows);
  return rows;
}

std::string csvReadingNote(const CsvReading& reading) {
  if (reading.encoding == CsvEncoding::Utf8 && reading.separator == kComma) return {};
  std::string note = "Leído como CSV separado por ";
  note += reading.separator == kSemicolon ? "punto y coma" : "comas";
  note += ", codificación ";
  switch (reading.encoding) {
    case CsvEncoding::Utf8:
      note += "UTF-8";
      break;
    case CsvEncoding::Utf16LittleEndian:
    case CsvEncoding::Utf16BigEndian:
      note += "UTF-16";
      break;
    case CsvEncoding::Windows1252:
      note += "Windows-1252";
      break;
  }
  return note;
}

}  // namespace lpr

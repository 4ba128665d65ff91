// The CSV text reader: the encoding (csv_encoding.cpp), then the separator,
// then the rows (delimited_text.cpp). The separator is chosen by one scan of
// the first records, read with the same quoting rules as the rows.
#include "import/csv_reader.hpp"

#include "import/delimited_text.hpp"

namespace lpr {
namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kSemicolon = ';';

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// A control character as "U+" and four upper-case hex digits: U+0009.
// Written by hand: fmt's formatting would bring std::locale into the page.
std::string codePointName(unsigned char c) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  return {'U', '+', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 0xF]};
}

// The position after the line end at `at` (CR LF, CR or LF).
std::size_t afterLineEnd(std::string_view text, std::size_t at) {
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
  return at + 1;
}

// A first line "sep=X": X, one character other than CR, LF and the double
// quote, else 0 (as for a NUL). Only an ASCII character can separate fields
// here.
char namedSeparator(std::string_view text) {
  constexpr std::string_view kWord = "sep=";
  if (text.size() < kWord.size() + 1 || !text.starts_with(kWord)) return 0;
  const char separator = text[kWord.size()];
  if (isLineEnd(separator) || separator == kQuote || static_cast<unsigned char>(separator) >= 0x80) return 0;
  if (text.size() > kWord.size() + 1 && !isLineEnd(text[kWord.size() + 1])) return 0;
  return separator;
}

// The votes of the first lines that hold a comma or a semicolon outside
// quotes: each for the one it holds more of, neither on a tie.
constexpr std::size_t kVotingLines = 100;

struct SeparatorVotes {
  std::size_t comma = 0;
  std::size_t semicolon = 0;
  std::size_t lines = 0;  // lines that voted or tied
};

struct VoteCount {
  bool openAtEnd = false;       // the text ended inside a quoted run
  std::size_t recordStart = 0;  // where the record holding that run began
};

// Counts the votes of the records from `from` on, each line as the rows
// reader reads it: quoted runs may span lines, or with `lineByLine` end
// with their line.
VoteCount countVotes(std::string_view text, std::size_t from, bool lineByLine, SeparatorVotes& votes) {
  std::size_t commas = 0;
  std::size_t semicolons = 0;
  const auto vote = [&] {
    if (commas + semicolons == 0) return;
    if (commas > semicolons) ++votes.comma;
    if (semicolons > commas) ++votes.semicolon;
    ++votes.lines;
    commas = semicolons = 0;
  };
  VoteCount count;
  count.recordStart = from;
  bool quoted = false;
  std::size_t at = from;
  while (at < text.size() && votes.lines < kVotingLines) {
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
      vote();
      at = afterLineEnd(text, at);
      count.recordStart = at;
      continue;
    }
    if (c == kQuote) quoted = true;
    if (c == kComma) ++commas;
    if (c == kSemicolon) ++semicolons;
    ++at;
  }
  count.openAtEnd = quoted && !lineByLine && at >= text.size();
  if (!count.openAtEnd) vote();  // the last record, ended by the text
  return count;
}

char separatorByVotes(std::string_view text) {
  SeparatorVotes votes;
  const VoteCount count = countVotes(text, 0, false, votes);
  // A quote never closed is a stray one: the rows reader reads the record
  // holding it, and all after it, line by line, so they vote that way.
  if (count.openAtEnd) countVotes(text, count.recordStart, true, votes);
  return votes.semicolon > votes.comma ? kSemicolon : kComma;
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
    constexpr std::size_t kLineEnd = 5;  // after "sep=X"
    return {named, text.size() > kLineEnd ? afterLineEnd(text, kLineEnd) : text.size(), true};
  }
  return {separatorByVotes(text), 0, false};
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
  // The "sep=" line is line 1 of the file, and no row.
  readDelimitedText(text.substr(separator.textStart), {separator.separator, QuoteStyle::Csv}, rows,
                    separator.named ? 2 : 1);
  return rows;
}

std::string csvReadingNote(const CsvReading& reading) {
  if (reading.encoding == CsvEncoding::Utf8 && reading.separator == kComma) return {};
  std::string note = "Leído como CSV separado por ";
  switch (reading.separator) {
    case kComma:
      note += "comas";
      break;
    case kSemicolon:
      note += "punto y coma";
      break;
    case '\t':
      note += "tabuladores";
      break;
    case ' ':
      note += "espacios";
      break;
    default:
      if (static_cast<unsigned char>(reading.separator) < 0x20 || reading.separator == 0x7F) {
        note += "el carácter ";
        note += codePointName(static_cast<unsigned char>(reading.separator));
      } else {
        note += "«";
        note += reading.separator;
        note += "»";
      }
      break;
  }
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
    case CsvEncoding::Utf8AndWindows1252:
      note += "mixta: UTF-8 en unas líneas y Windows-1252 en otras";
      break;
  }
  note += '.';
  return note;
}

}  // namespace lpr

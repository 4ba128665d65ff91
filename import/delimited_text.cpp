// Delimited text in and out. Reading makes one pass over the text: cells
// without quotes go straight into the CellRows arena as views of the text,
// and only fields with quotes are assembled in a reused buffer. Writing
// checks eight bytes at a time for the characters that call for quotes.
#include "import/delimited_text.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace lpr {
namespace {

constexpr char kQuote = '"';
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

// The characters that stop a scan of text outside quotes.
class OutsideStops {
 public:
  explicit OutsideStops(char separator) {
    stops_[static_cast<unsigned char>(kQuote)] = true;
    stops_[static_cast<unsigned char>(separator)] = true;
    stops_[static_cast<unsigned char>(kCarriageReturn)] = true;
    stops_[static_cast<unsigned char>(kLineFeed)] = true;
  }
  const char* find(const char* from, const char* end) const {
    while (from != end && !stops_[static_cast<unsigned char>(*from)]) ++from;
    return from;
  }

 private:
  std::array<bool, 256> stops_{};
};

// Eight bytes at a time: a byte equal to c becomes zero after xor, and
// (w - 0x01..01) & ~w & 0x80..80 is non-zero exactly when some byte is zero.
constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t zeroBytes(std::uint64_t word) { return (word - kLowBits) & ~word & kHighBits; }

bool isQuoteTrigger(char character, char separator) {
  return character == kQuote || character == separator || character == kLineFeed || character == kCarriageReturn;
}

// The end of a quoted run's text: the next double quote or line end.
const char* findQuotedRunStop(const char* from, const char* end) {
  while (from != end && *from != kQuote && *from != kCarriageReturn && *from != kLineFeed) ++from;
  return from;
}

// Reads the text from `from` on, starting a row there, on line `line`. With
// `quotesEndWithLine` a quoted run also ends where its line does, and the
// line end then ends the row as any other: the reading of a record that
// holds a stray quote. Each row is numbered by the line it begins on.
void readFrom(std::string_view text, std::size_t from, std::uint32_t line, DelimitedDialect dialect,
              bool quotesEndWithLine, CellRows& rows, std::string& buffer) {
  const char separator = dialect.separator;
  const bool clipboard = dialect.quotes == QuoteStyle::Clipboard;
  const OutsideStops stops(separator);

  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin + from;  // where the current field's text not yet taken begins
  const char* scan = p;          // where the search for the next stop goes on
  const char* recordStart = p;   // where the current row's line began
  std::uint32_t recordLine = line;
  std::size_t recordRow = rows.rowCount();
  bool buffered = false;  // the current field is being assembled in the buffer
  rows.addRowAt(line);

  const auto finishField = [&](const char* fieldEnd) {
    if (buffered) {
      buffer.append(p, fieldEnd);
      rows.addCell(buffer);
      buffered = false;
    } else {
      rows.addCell(std::string_view(p, static_cast<std::size_t>(fieldEnd - p)));
    }
  };

  for (;;) {
    const char* stop = stops.find(scan, end);
    if (stop == end) {
      finishField(stop);
      return;
    }
    const char c = *stop;
    if (c == separator) {
      finishField(stop);
      p = scan = stop + 1;
      continue;
    }
    if (c == kLineFeed || c == kCarriageReturn) {
      finishField(stop);
      p = stop + 1;
      if (c == kCarriageReturn && p != end && *p == kLineFeed) ++p;
      scan = p;
      ++line;
      if (clipboard && p == end) return;
      rows.addRowAt(line);
      recordStart = p;
      recordLine = line;
      recordRow = rows.rowCount() - 1;
      continue;
    }

    // A double quote. On the clipboard one inside a field is a character.
    if (clipboard && (stop != p || buffered)) {
      scan = stop + 1;
      continue;
    }
    // It opens a quoted run, which may span lines.
    if (!buffered) buffer.clear();
    buffer.append(p, stop);
    buffered = true;
    p = stop + 1;
    for (;;) {
      const char* mark = findQuotedRunStop(p, end);
      buffer.append(p, mark);
      if (mark == end && !clipboard && !quotesEndWithLine) {
        // Still open at the end of the text: a stray quote. Read the record
        // where it stands line by line, so it cannot swallow what follows.
        rows.truncate(recordRow);
        readFrom(text, static_cast<std::size_t>(recordStart - begin), recordLine, dialect, true, rows, buffer);
        return;
      }
      if (mark == end || (quotesEndWithLine && (*mark == kCarriageReturn || *mark == kLineFeed))) {
        p = mark;  // the run ends with the text, or with its line
        break;
      }
      if (*mark == kCarriageReturn || *mark == kLineFeed) {  // CR LF, lone CR and LF become LF
        buffer.push_back(kLineFeed);
        ++line;
        p = mark + 1;
        if (*mark == kCarriageReturn && p != end && *p == kLineFeed) ++p;
        continue;
      }
      if (mark + 1 != end && mark[1] == kQuote) {  // a doubled quote stands for one
        buffer.push_back(kQuote);
        p = mark + 2;
        continue;
      }
      p = mark + 1;
      break;
    }
    scan = p;
  }
}

}  // namespace

void readDelimitedText(std::string_view text, DelimitedDialect dialect, CellRows& rows, std::uint32_t firstLine) {
  // Cell texts never outgrow the text. Rows and cells are guessed from the
  // size (a plate line is some 60 bytes of about 8 cells); beyond the guess
  // the table grows as usual.
  rows.reserve(text.size() / 64 + 1, text.size() / 8 + 1, text.size());
  rows.setFirstSourceRow(firstLine);
  std::string buffer;
  readFrom(text, 0, firstLine, dialect, false, rows, buffer);
}

std::vector<std::string> splitDelimitedLine(std::string_view line, char separator) {
  CellRows rows;
  std::string buffer;
  readFrom(line, 0, 1, {separator, QuoteStyle::Csv}, true, rows, buffer);
  std::vector<std::string> fields;
  for (std::size_t column = 0; column < rows.storedCellCount(0); ++column) fields.emplace_back(rows.cell(0, column));
  return fields;
}

bool needsQuotes(std::string_view field, char separator) {
  const char* data = field.data();
  std::size_t left = field.size();
  const std::uint64_t separators = kLowBits * static_cast<unsigned char>(separator);
  for (; left >= 8; data += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, data, sizeof word);
    if ((zeroBytes(word ^ (kLowBits * '"')) | zeroBytes(word ^ separators) | zeroBytes(word ^ (kLowBits * '\n')) |
         zeroBytes(word ^ (kLowBits * '\r'))) != 0) {
      return true;
    }
  }
  for (; left > 0; ++data, --left) {
    if (isQuoteTrigger(*data, separator)) return true;
  }
  return false;
}

std::size_t writtenFieldSize(std::string_view field, char separator) {
  if (!needsQuotes(field, separator)) return field.size();
  std::size_t quotes = 0;
  for (const char character : field) quotes += character == kQuote ? 1 : 0;
  return field.size() + quotes + 2;
}

char* writeDelimitedField(char* out, std::string_view field, char separator) {
  if (!needsQuotes(field, separator)) {
    if (!field.empty()) std::memcpy(out, field.data(), field.size());
    return out + field.size();
  }
  *out++ = kQuote;
  for (const char character : field) {
    if (character == kQuote) *out++ = kQuote;
    *out++ = character;
  }
  *out++ = kQuote;
  return out;
}

void appendDelimitedField(std::string& out, std::string_view field, char separator) {
  const std::size_t at = out.size();
  out.resize(at + quotedFieldBound(field.size()));
  char* const written = writeDelimitedField(out.data() + at, field, separator);
  out.resize(static_cast<std::size_t>(written - out.data()));
}

}  // namespace lpr

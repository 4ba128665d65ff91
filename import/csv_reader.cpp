// The CSV text reader. Decoding follows the WHATWG UTF-8 decoder (one U+FFFD
// per maximal ill-formed subpart); splitting knows only the comma, the double
// quote and the line breaks. A quoted field may hold line breaks, as the
// system CSV writes them; a quote still open at the end of the text is taken
// for a stray one, and that last record is then read line by line instead.
//
// Both steps make one pass over the bytes. Cells go straight into the
// CellRows arena; only fields with quotes are assembled in a reused buffer.
#include "import/csv_reader.hpp"

#include <array>
#include <cstring>
#include <limits>

#include "core/utf8.hpp"

namespace lpr {
namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

// U+FEFF in UTF-8 and U+FFFD in UTF-8.
constexpr std::uint8_t kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool startsWithByteOrderMark(const std::uint8_t* begin, const std::uint8_t* end) {
  return end - begin >= 3 && std::memcmp(begin, kByteOrderMark, 3) == 0;
}

// The characters that stop a scan of text outside quotes.
constexpr std::array<bool, 256> makeOutsideStops() {
  std::array<bool, 256> stops{};
  stops[static_cast<unsigned char>(kQuote)] = true;
  stops[static_cast<unsigned char>(kComma)] = true;
  stops[static_cast<unsigned char>(kCarriageReturn)] = true;
  stops[static_cast<unsigned char>(kLineFeed)] = true;
  return stops;
}
constexpr std::array<bool, 256> kOutsideStops = makeOutsideStops();

const char* findOutsideStop(const char* from, const char* end) {
  while (from != end && !kOutsideStops[static_cast<unsigned char>(*from)]) ++from;
  return from;
}

const char* findQuoteOrCarriageReturn(const char* from, const char* end) {
  while (from != end && *from != kQuote && *from != kCarriageReturn) ++from;
  return from;
}

// Splits one line (no CR or LF) with the two-state machine and hands each
// field to the sink. Fields without quotes are views into the line; the
// others are assembled in the buffer.
template <typename Sink>
void forEachLineField(std::string_view line, std::string& buffer, Sink&& sink) {
  const char* p = line.data();
  const char* const end = p + line.size();
  bool buffered = false;
  for (;;) {
    const char* stop = p;
    while (stop != end && *stop != kQuote && *stop != kComma) ++stop;
    if (stop == end || *stop == kComma) {
      if (buffered) {
        buffer.append(p, stop);
        sink(std::string_view(buffer));
      } else {
        sink(std::string_view(p, static_cast<std::size_t>(stop - p)));
      }
      if (stop == end) return;
      p = stop + 1;
      buffered = false;
      continue;
    }
    // A double quote outside quotes opens a quoted run.
    if (!buffered) buffer.clear();
    buffer.append(p, stop);
    buffered = true;
    p = stop + 1;
    for (;;) {
      const char* quote = p;
      while (quote != end && *quote != kQuote) ++quote;
      buffer.append(p, quote);
      if (quote == end) {  // unterminated: the field ends with the line
        sink(std::string_view(buffer));
        return;
      }
      if (quote + 1 != end && quote[1] == kQuote) {
        buffer.push_back(kQuote);
        p = quote + 2;
        continue;
      }
      p = quote + 1;
      break;
    }
  }
}

// Reads the text from `from` on line by line: every CR LF, CR or LF ends a
// line, and each line is split on its own.
void appendLineByLine(std::string_view text, std::size_t from, CellRows& rows, std::string& buffer) {
  const char* p = text.data() + from;
  const char* const end = text.data() + text.size();
  const auto addCell = [&rows](std::string_view cell) { rows.addCell(cell); };
  for (;;) {
    const char* lineEnd = p;
    while (lineEnd != end && *lineEnd != kCarriageReturn && *lineEnd != kLineFeed) ++lineEnd;
    rows.addRow();
    forEachLineField(std::string_view(p, static_cast<std::size_t>(lineEnd - p)), buffer, addCell);
    if (lineEnd == end) return;
    p = lineEnd + 1;
    if (*lineEnd == kCarriageReturn && p != end && *p == kLineFeed) ++p;
  }
}

}  // namespace

std::string decodeCsvBytes(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const end = p + bytes.size();
  // The reader drops one mark, and the decoder drops one more.
  if (startsWithByteOrderMark(p, end)) p += 3;
  if (startsWithByteOrderMark(p, end)) p += 3;

  std::string text;
  text.reserve(static_cast<std::size_t>(end - p));
  const std::uint8_t* run = p;  // start of the well-formed bytes not yet copied
  const auto replace = [&](const std::uint8_t* subpartBegin, const std::uint8_t* subpartEnd) {
    text.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(subpartBegin - run));
    text.append(kReplacementCharacter);
    run = subpartEnd;
  };

  while (p != end) {
    // ASCII eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (word & 0x8080808080808080ULL) break;
      p += 8;
    }
    if (p == end) break;
    const Utf8Sequence sequence = measureUtf8Sequence(p, end);
    if (!sequence.wellFormed) replace(p, p + sequence.length);
    p += sequence.length;
  }
  text.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(end - run));
  return text;
}

CellRows parseCsvText(std::string_view text) {
  return parseCsvText(text, nullptr, std::numeric_limits<std::uint64_t>::max());
}

CellRows parseCsvText(std::string_view text, RowFilter keepRow, std::uint64_t textBudget) {
  CellRows rows;
  rows.keepRowsWhere(keepRow);
  rows.setTextBudget(textBudget);
  // Cell texts never outgrow the text. Rows and cells are guessed from the
  // size (a plate line is some 60 bytes of about 8 cells); beyond the guess
  // the table grows as usual.
  rows.reserve(text.size() / 64 + 1, text.size() / 8 + 1, text.size());
  std::string buffer;

  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  const char* recordStart = p;  // where the current row's line began
  std::size_t recordRow = 0;
  bool buffered = false;  // the current field is being assembled in the buffer
  rows.addRow();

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
    const char* stop = findOutsideStop(p, end);
    if (stop == end) {
      finishField(stop);
      return rows;
    }
    const char c = *stop;
    if (c == kComma) {
      finishField(stop);
      p = stop + 1;
      continue;
    }
    if (c == kLineFeed || c == kCarriageReturn) {
      finishField(stop);
      p = stop + 1;
      if (c == kCarriageReturn && p != end && *p == kLineFeed) ++p;
      rows.addRow();
      recordStart = p;
      recordRow = rows.rowCount() - 1;
      continue;
    }

    // A double quote outside quotes opens a quoted run, which may span lines.
    if (!buffered) buffer.clear();
    buffer.append(p, stop);
    buffered = true;
    p = stop + 1;
    for (;;) {
      const char* mark = findQuoteOrCarriageReturn(p, end);
      buffer.append(p, mark);
      if (mark == end) {
        // Still open at the end of the text: a stray quote. Read the record
        // where it stands line by line, so it cannot swallow what follows.
        rows.truncate(recordRow);
        appendLineByLine(text, static_cast<std::size_t>(recordStart - begin), rows, buffer);
        return rows;
      }
      if (*mark == kCarriageReturn) {  // CR LF and lone CR become LF
        buffer.push_back(kLineFeed);
        p = mark + 1;
        if (p != end && *p == kLineFeed) ++p;
        continue;
      }
      if (mark + 1 != end && mark[1] == kQuote) {
        buffer.push_back(kQuote);
        p = mark + 2;
        continue;
      }
      p = mark + 1;
      break;
    }
  }
}

std::vector<std::string> splitCsvLine(std::string_view line) {
  std::vector<std::string> fields;
  std::string buffer;
  forEachLineField(line, buffer, [&fields](std::string_view field) { fields.emplace_back(field); });
  return fields;
}

}  // namespace lpr

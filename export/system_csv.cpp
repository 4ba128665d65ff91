// The system CSV writer: header, then one seven-field line per record, CR LF
// after every line; and the default export file name.
#include "export/system_csv.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/text.hpp"

namespace lpr {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The four characters that make a field quoted: '"', ',', LF and CR.
bool isQuoteTrigger(char character) {
  return character == '"' || character == ',' || character == '\n' || character == '\r';
}

// Eight bytes at a time: a byte equal to c becomes zero after xor, and
// (w - 0x01..01) & ~w & 0x80..80 is non-zero exactly when some byte is zero.
constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t zeroBytes(std::uint64_t word) { return (word - kLowBits) & ~word & kHighBits; }

bool needsQuotes(std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  for (; left >= 8; data += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, data, sizeof word);
    if ((zeroBytes(word ^ (kLowBits * '"')) | zeroBytes(word ^ (kLowBits * ',')) | zeroBytes(word ^ (kLowBits * '\n')) |
         zeroBytes(word ^ (kLowBits * '\r'))) != 0) {
      return true;
    }
  }
  for (; left > 0; ++data, --left) {
    if (isQuoteTrigger(*data)) return true;
  }
  return false;
}

// The most bytes a field can take once written: quoted, every byte doubled.
constexpr std::size_t quotedBound(std::size_t size) { return 2 * size + 2; }

// Lines are written into room reserved for their bound, through a pointer.
char* writeQuoted(char* out, std::string_view text) {
  if (!needsQuotes(text)) {
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  *out++ = '"';
  for (const char character : text) {
    if (character == '"') *out++ = '"';
    *out++ = character;
  }
  *out++ = '"';
  return out;
}

constexpr std::size_t kPositionDigits = 20;  // 2^64 - 1 has 20 digits

char* writePosition(char* out, std::size_t position) {
  char digits[kPositionDigits];
  std::size_t length = 0;
  do {
    digits[length++] = static_cast<char>('0' + position % 10);
    position /= 10;
  } while (position != 0);
  while (length != 0) *out++ = digits[--length];
  return out;
}

// A record's fields as they are written: texts trimmed, dates "-" when empty.
struct LineFields {
  std::string_view plate;
  std::string_view card;
  std::string_view owner;
  std::string_view start;
  std::string_view end;
  std::string_view status;
};

LineFields lineFields(const PlateRowView& row) {
  return LineFields{trimField(row.plate),  trimField(row.card), trimField(row.owner),
                    exportDate(row.start), exportDate(row.end), row.status};
}

std::size_t lineBound(const LineFields& fields) {
  return kPositionDigits + 6 + kLineEnd.size() + quotedBound(fields.plate.size()) + quotedBound(fields.card.size()) +
         quotedBound(fields.owner.size()) + quotedBound(fields.start.size()) + quotedBound(fields.end.size()) +
         quotedBound(fields.status.size());
}

char* writeLine(char* out, std::size_t position, const LineFields& fields) {
  out = writePosition(out, position);
  *out++ = ',';
  out = writeQuoted(out, fields.plate);
  *out++ = ',';
  out = writeQuoted(out, fields.card);
  *out++ = ',';
  out = writeQuoted(out, fields.owner);
  *out++ = ',';
  // The tool's own date texts and status values never need quotes; an
  // imported text holding a comma or line break gets them rather than
  // shifting the columns of the record.
  out = writeQuoted(out, fields.start);
  *out++ = ',';
  out = writeQuoted(out, fields.end);
  *out++ = ',';
  out = writeQuoted(out, fields.status);
  std::memcpy(out, kLineEnd.data(), kLineEnd.size());
  return out + kLineEnd.size();
}

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  for (std::size_t index = 0; index < ending.size(); ++index) {
    char character = tail[index];
    if (character >= 'A' && character <= 'Z') character = static_cast<char>(character + ('a' - 'A'));
    if (character != ending[index]) return false;
  }
  return true;
}

}  // namespace

std::string quoteCsvField(std::string_view text) {
  std::string out(quotedBound(text.size()), '\0');
  out.resize(static_cast<std::size_t>(writeQuoted(out.data(), text) - out.data()));
  return out;
}

std::string_view exportDate(std::string_view text) {
  const std::string_view trimmed = trimField(text);
  if (trimmed.empty() || trimmed == "-") return "-";
  return trimmed;
}

void appendSystemCsvHeader(std::string& out) {
  out += kSystemCsvHeader;
  out += kLineEnd;
}

void appendSystemCsvLine(std::string& out, std::size_t position, const PlateRowView& row) {
  const LineFields fields = lineFields(row);
  const std::size_t start = out.size();
  out.resize(start + lineBound(fields));
  char* const end = writeLine(out.data() + start, position, fields);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string writeSystemCsv(const std::vector<PlateRow>& rows) {
  // Fields plus separators, line end and position; quoting adds a little.
  // Each line is written into room for its bound, so the last line's bound
  // is added too: the text then grows only when quoting adds up.
  std::size_t estimate = kSystemCsvHeader.size() + kLineEnd.size();
  std::size_t largestBound = 0;
  for (const PlateRow& row : rows) {
    const std::size_t fieldBytes =
        row.plate.size() + row.card.size() + row.owner.size() + row.start.size() + row.end.size() + row.status.size();
    estimate += fieldBytes + 6 + kLineEnd.size() + kPositionDigits;
    largestBound = std::max(largestBound, 2 * fieldBytes + 16 + 6 + kLineEnd.size() + kPositionDigits);
  }
  estimate += largestBound;
  std::string out;
  out.reserve(estimate);
  appendSystemCsvHeader(out);
  std::size_t position = 0;
  for (const PlateRow& row : rows) appendSystemCsvLine(out, ++position, viewOf(row));
  return out;
}

bool writeSystemCsv(const PlateRowSource& rows, const std::function<bool(std::string_view)>& write,
                    std::size_t chunkBytes) {
  std::string buffer;
  buffer.reserve(chunkBytes + 1024);
  appendSystemCsvHeader(buffer);
  const std::size_t rowCount = rows.size();
  for (std::size_t index = 0; index < rowCount; ++index) {
    appendSystemCsvLine(buffer, index + 1, rows.row(index));
    if (buffer.size() >= chunkBytes) {
      if (!write(buffer)) return false;
      buffer.clear();
    }
  }
  return buffer.empty() || write(buffer);
}

std::string exportFileName(const std::optional<std::string>& sourceName) {
  if (!sourceName || sourceName->empty()) return "lpr.csv";
  std::string_view name = *sourceName;
  for (const std::string_view ending : {".xlsx", ".xls", ".csv"}) {
    if (endsWithIgnoringCase(name, ending)) {
      name.remove_suffix(ending.size());
      break;
    }
  }
  std::string result(name);
  result += ".csv";
  return result;
}

}  // namespace lpr

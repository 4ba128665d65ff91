// The system CSV writer: header, then one seven-field line per record, CR LF
// after every line; and the default export file name.
#include "export/system_csv.hpp"

#include <cstring>

#include "core/text.hpp"

namespace lpr {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool needsQuotes(std::string_view text) {
  for (const char character : text) {
    if (character == '"' || character == ',' || character == '\n' || character == '\r') return true;
  }
  return false;
}

void appendQuoted(std::string& out, std::string_view text) {
  if (!needsQuotes(text)) {
    out += text;
    return;
  }
  out += '"';
  for (const char character : text) {
    if (character == '"') out += '"';
    out += character;
  }
  out += '"';
}

void appendPosition(std::string& out, std::size_t position) {
  char digits[20];
  std::size_t length = 0;
  do {
    digits[length++] = static_cast<char>('0' + position % 10);
    position /= 10;
  } while (position != 0);
  while (length != 0) out += digits[--length];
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
  std::string out;
  out.reserve(text.size() + 2);
  appendQuoted(out, text);
  return out;
}

std::string_view exportDate(std::string_view text) {
  const std::string_view trimmed = trim(text);
  if (trimmed.empty() || trimmed == "-") return "-";
  return trimmed;
}

void appendSystemCsvHeader(std::string& out) {
  out += kSystemCsvHeader;
  out += kLineEnd;
}

void appendSystemCsvLine(std::string& out, std::size_t position, const PlateRowView& row) {
  appendPosition(out, position);
  out += ',';
  appendQuoted(out, trim(row.plate));
  out += ',';
  appendQuoted(out, trim(row.card));
  out += ',';
  appendQuoted(out, trim(row.owner));
  out += ',';
  // The tool's own date texts and status values never need quotes; an
  // imported text holding a comma or line break gets them rather than
  // shifting the columns of the record.
  appendQuoted(out, exportDate(row.start));
  out += ',';
  appendQuoted(out, exportDate(row.end));
  out += ',';
  appendQuoted(out, row.status);
  out += kLineEnd;
}

std::string writeSystemCsv(const std::vector<PlateRow>& rows) {
  // Fields plus separators, line end and position; quoting adds a little.
  std::size_t estimate = kSystemCsvHeader.size() + kLineEnd.size();
  for (const PlateRow& row : rows) {
    estimate += row.plate.size() + row.card.size() + row.owner.size() + row.start.size() + row.end.size() +
                row.status.size() + 6 + kLineEnd.size() + 20;
  }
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

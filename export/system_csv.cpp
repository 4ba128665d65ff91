// The system CSV writer: header, then one line per record (its position and
// its fields in system column order), CR LF
// after every line, fields quoted as delimited text is (delimited_text.hpp);
// and the default export file name.
#include "export/system_csv.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/text/text.hpp"
#include "import/delimited_text.hpp"

namespace lpr {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kComma = ',';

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

// The fields in system column order: each column after "No." holds one.
constexpr std::array<PlateField, kPlateFields.size()> kSystemOrder = [] {
  std::array<PlateField, kPlateFields.size()> order{};
  std::array<bool, kPlateFields.size()> taken{};
  for (const PlateFieldInfo& info : kPlateFields) {
    // A column outside 1..size or taken twice stops the build here.
    if (info.systemColumn < 1 || info.systemColumn > order.size() || taken[info.systemColumn - 1])
      throw "system column";
    taken[info.systemColumn - 1] = true;
    order[info.systemColumn - 1] = info.field;
  }
  return order;
}();

// A field as it is written: texts trimmed, dates "-" when empty, the status as stored.
std::string_view writtenText(const PlateFieldInfo& info, std::string_view text) {
  switch (info.kind) {
    case PlateFieldKind::Text:
      return trimField(text);
    case PlateFieldKind::DateTime:
      return exportDate(text);
    case PlateFieldKind::Status:
      break;
  }
  return text;
}

PlateRowView lineFields(const PlateRowView& row) {
  PlateRowView fields;
  for (const PlateFieldInfo& info : kPlateFields)
    fieldOf(fields, info.field) = writtenText(info, fieldOf(row, info.field));
  return fields;
}

// The position and a comma before each field.
constexpr std::size_t kLineFrame = kPositionDigits + kPlateFields.size() + kLineEnd.size();

// Lines whose bound passes this are sized exactly instead: the bound of a
// huge field is twice its size, all of it touched when the room is made.
constexpr std::size_t kExactSizingFrom = std::size_t{1} << 20;

std::size_t exactLineSize(const PlateRowView& fields) {
  std::size_t size = kLineFrame;
  for (const PlateField field : kSystemOrder) size += writtenFieldSize(fieldOf(fields, field), kComma);
  return size;
}

std::size_t lineBound(const PlateRowView& fields) {
  std::size_t size = kLineFrame;
  for (const PlateField field : kSystemOrder) size += quotedFieldBound(fieldOf(fields, field).size());
  return size;
}

char* writeLine(char* out, std::size_t position, const PlateRowView& fields) {
  out = writePosition(out, position);
  // The tool's own date texts and status values never need quotes; an
  // imported text holding a comma or line break gets them rather than
  // shifting the columns of the record.
  for (const PlateField field : kSystemOrder) {
    *out++ = ',';
    out = writeDelimitedField(out, fieldOf(fields, field), kComma);
  }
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
  std::string out;
  appendDelimitedField(out, text, kComma);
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
  const PlateRowView fields = lineFields(row);
  const std::size_t start = out.size();
  const std::size_t bound = lineBound(fields);
  out.resize(start + (bound > kExactSizingFrom ? exactLineSize(fields) : bound));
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
    std::size_t fieldBytes = 0;
    for (const PlateFieldInfo& info : kPlateFields) fieldBytes += fieldOf(row, info.field).size();
    estimate += fieldBytes + kLineFrame;
    largestBound = std::max(largestBound, 2 * fieldBytes + 16 + kLineFrame);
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

bool startsWithSystemCsvHeader(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  const std::string_view withoutLastComma = kSystemCsvHeader.substr(0, kSystemCsvHeader.size() - 1);
  return line == kSystemCsvHeader || line == withoutLastComma;
}

std::string exportFileName(const std::optional<std::string>& sourceName, bool sourceIsSystemCsv) {
  if (!sourceName || sourceName->empty()) return "lpr.csv";
  std::string_view name = *sourceName;
  bool wasCsv = false;
  for (const std::string_view ending : {".xlsx", ".xls", ".ods", ".csv"}) {
    if (endsWithIgnoringCase(name, ending)) {
      name.remove_suffix(ending.size());
      wasCsv = ending == ".csv";
      break;
    }
  }
  std::string result(name);
  // The template itself is never proposed: a save over it would lose it.
  if (wasCsv && !sourceIsSystemCsv) result += " (sistema)";
  result += ".csv";
  return result;
}

}  // namespace lpr

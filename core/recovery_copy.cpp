// The recovery copy's text format. Each field is escaped so that a row is
// one line of tab-separated fields and the whole copy is valid UTF-8 text
// (it travels to the desktop host as JSON text): backslash, tab, line feed
// and carriage return by their letter, every other control byte and every
// byte of an ill-formed UTF-8 sequence as \xHH, so every field comes back
// byte for byte.
#include "core/recovery_copy.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/plate_field.hpp"
#include "core/text/utf8.hpp"

namespace lpr {
namespace {

// A copy of the first version holds the six fields of kVersion1Fields on
// each row line. One of the second names its fields on a line of their own
// after the header ("fields plate\tcard..."), in the order of its row lines;
// it is written only while the record's fields are not those six, so a list
// gives the same bytes as ever. Both are read: a field the copy lacks takes
// a new record's value, and a field this record lacks refuses the copy.
constexpr std::string_view kHeader = "quorel-lpr recovery copy 1\n";
constexpr std::string_view kNamedFieldsHeader = "quorel-lpr recovery copy 2\n";
constexpr std::string_view kFields = "fields ";
constexpr std::array<std::string_view, 6> kVersion1Fields = {"plate", "card", "owner", "start", "end", "status"};

constexpr bool recordIsVersion1() {
  if (kPlateFields.size() != kVersion1Fields.size()) return false;
  for (std::size_t index = 0; index < kPlateFields.size(); ++index) {
    if (kPlateFields[index].name != kVersion1Fields[index]) return false;
  }
  return true;
}
constexpr std::string_view kSaved = "saved ";
constexpr std::string_view kFile = "file ";
constexpr std::string_view kNoFile = "nofile\n";
constexpr std::string_view kRows = "rows ";
constexpr std::string_view kTrailer = "end ";
constexpr char kHexDigits[] = "0123456789abcdef";

// 64-bit FNV-1a: enough to tell a damaged copy from an intact one.
constexpr std::uint64_t kChecksumStart = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kChecksumPrime = 0x100000001b3ULL;

std::uint64_t checksumOf(std::uint64_t checksum, std::string_view bytes) {
  for (const char byte : bytes) {
    checksum ^= static_cast<std::uint8_t>(byte);
    checksum *= kChecksumPrime;
  }
  return checksum;
}

bool isPlain(std::uint8_t byte) { return byte >= 0x20 && byte < 0x7F && byte != '\\'; }

void appendHexByte(std::string& out, std::uint8_t byte) {
  out += "\\x";
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0xF]);
}

void appendEscaped(std::string& out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* const end = bytes + text.size();
  while (bytes < end) {
    const auto* run = bytes;
    while (bytes < end && isPlain(*bytes)) ++bytes;
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(bytes - run));
    if (bytes == end) break;
    const std::uint8_t byte = *bytes;
    if (byte >= 0x80) {
      const Utf8Sequence sequence = measureUtf8Sequence(bytes, end);
      if (sequence.wellFormed) {
        out.append(reinterpret_cast<const char*>(bytes), sequence.length);
      } else {
        for (std::size_t index = 0; index < sequence.length; ++index) appendHexByte(out, bytes[index]);
      }
      bytes += sequence.length;
      continue;
    }
    switch (byte) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        appendHexByte(out, byte);
        break;
    }
    ++bytes;
  }
}

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

// Undoes appendEscaped; false on an escape it never writes.
bool unescape(std::string_view escaped, std::string& out) {
  out.clear();
  std::size_t index = 0;
  while (index < escaped.size()) {
    const std::size_t backslash = escaped.find('\\', index);
    out.append(escaped.substr(index, backslash - index));
    if (backslash == std::string_view::npos) break;
    if (backslash + 1 >= escaped.size()) return false;
    switch (escaped[backslash + 1]) {
      case '\\':
        out.push_back('\\');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 'x': {
        if (backslash + 3 >= escaped.size()) return false;
        const int high = hexValue(escaped[backslash + 2]);
        const int low = hexValue(escaped[backslash + 3]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<char>(high * 16 + low));
        index = backslash + 4;
        continue;
      }
      default:
        return false;
    }
    index = backslash + 2;
  }
  return true;
}

template <typename Number>
void appendNumber(std::string& out, Number value) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

// Reads lines from the front of the copy.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next line without its line feed; nothing when no whole line is left.
  std::optional<std::string_view> next() {
    const std::size_t feed = text_.find('\n', position_);
    if (feed == std::string_view::npos) return std::nullopt;
    const std::string_view line = text_.substr(position_, feed - position_);
    position_ = feed + 1;
    return line;
  }
  std::size_t position() const { return position_; }
  bool atEnd() const { return position_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

template <typename Number>
bool readNumber(std::string_view text, Number& value) {
  if (text.empty()) return false;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  return read.ec == std::errc() && read.ptr == text.data() + text.size();
}

bool takePrefix(std::string_view& line, std::string_view prefix) {
  if (!line.starts_with(prefix)) return false;
  line.remove_prefix(prefix.size());
  return true;
}

// The record fields a copy's row lines hold, in their order.
using CopyFields = std::vector<PlateField>;

// The names of a second-version copy's fields line; nothing for a name this
// record lacks or one named twice.
std::optional<CopyFields> readFieldNames(std::string_view names) {
  CopyFields fields;
  while (true) {
    const std::size_t tab = names.find('\t');
    const std::optional<PlateField> field = plateFieldNamed(names.substr(0, tab));
    if (!field || std::find(fields.begin(), fields.end(), *field) != fields.end()) return std::nullopt;
    fields.push_back(*field);
    if (tab == std::string_view::npos) return fields;
    names.remove_prefix(tab + 1);
  }
}

// One row line: exactly the copy's fields, tab-separated.
bool readRow(std::string_view line, const CopyFields& fields, PlateRow& row) {
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const std::size_t tab = line.find('\t');
    const bool last = index + 1 == fields.size();
    if (last != (tab == std::string_view::npos)) return false;
    if (!unescape(line.substr(0, tab), fieldOf(row, fields[index]))) return false;
    if (!last) line.remove_prefix(tab + 1);
  }
  return true;
}

}  // namespace

RecoveryCopyWriter::RecoveryCopyWriter(const std::optional<std::string>& fileName, std::int64_t savedAtMilliseconds,
                                       std::size_t rowCount, std::string& out)
    : rowCount_(rowCount), checksum_(kChecksumStart) {
  const std::size_t from = out.size();
  if constexpr (recordIsVersion1()) {
    out += kHeader;
  } else {
    out += kNamedFieldsHeader;
    out += kFields;
    for (const PlateFieldInfo& info : kPlateFields) {
      if (info.field != kPlateFields.front().field) out.push_back('\t');
      out += info.name;
    }
    out.push_back('\n');
  }
  out += kSaved;
  appendNumber(out, savedAtMilliseconds);
  out.push_back('\n');
  if (fileName) {
    out += kFile;
    appendEscaped(out, *fileName);
    out.push_back('\n');
  } else {
    out += kNoFile;
  }
  out += kRows;
  appendNumber(out, rowCount);
  out.push_back('\n');
  hash(std::string_view(out).substr(from));
}

void RecoveryCopyWriter::addRow(const PlateRow& row, std::string& out) {
  const std::size_t from = out.size();
  for (const PlateFieldInfo& info : kPlateFields) {
    if (info.field != kPlateFields.front().field) out.push_back('\t');
    appendEscaped(out, fieldOf(row, info.field));
  }
  out.push_back('\n');
  hash(std::string_view(out).substr(from));
  ++written_;
}

void RecoveryCopyWriter::finish(std::string& out) {
  // A writer given fewer rows than it announced leaves a copy the reader refuses.
  if (written_ != rowCount_) return;
  out += kTrailer;
  for (int shift = 60; shift >= 0; shift -= 4) out.push_back(kHexDigits[(checksum_ >> shift) & 0xF]);
  out.push_back('\n');
}

void RecoveryCopyWriter::hash(std::string_view written) { checksum_ = checksumOf(checksum_, written); }

std::string writeRecoveryCopy(const RecoveryCopy& copy) {
  std::string out;
  RecoveryCopyWriter writer(copy.fileName, copy.savedAtMilliseconds, copy.rows.size(), out);
  for (const PlateRow& row : copy.rows) writer.addRow(row, out);
  writer.finish(out);
  return out;
}

std::optional<RecoveryCopy> readRecoveryCopy(std::string_view text) {
  LineReader lines(text);
  CopyFields fields;
  if (text.starts_with(kHeader)) {
    lines.next();
    for (const std::string_view name : kVersion1Fields) {
      const std::optional<PlateField> field = plateFieldNamed(name);
      if (!field) return std::nullopt;
      fields.push_back(*field);
    }
  } else if (text.starts_with(kNamedFieldsHeader)) {
    lines.next();
    auto names = lines.next();
    if (!names || !takePrefix(*names, kFields)) return std::nullopt;
    auto named = readFieldNames(*names);
    if (!named) return std::nullopt;
    fields = std::move(*named);
  } else {
    return std::nullopt;
  }
  RecoveryCopy copy;

  auto saved = lines.next();
  if (!saved || !takePrefix(*saved, kSaved) || !readNumber(*saved, copy.savedAtMilliseconds)) return std::nullopt;

  auto file = lines.next();
  if (!file) return std::nullopt;
  if (takePrefix(*file, kFile)) {
    std::string name;
    if (!unescape(*file, name)) return std::nullopt;
    copy.fileName = std::move(name);
  } else if (*file != kNoFile.substr(0, kNoFile.size() - 1)) {
    return std::nullopt;
  }

  auto rows = lines.next();
  std::size_t rowCount = 0;
  if (!rows || !takePrefix(*rows, kRows) || !readNumber(*rows, rowCount)) return std::nullopt;
  // Room follows what the text holds: a row line takes at least a byte per field.
  if (rowCount > (text.size() - lines.position()) / fields.size()) return std::nullopt;
  copy.rows.reserve(rowCount);
  for (std::size_t index = 0; index < rowCount; ++index) {
    const auto line = lines.next();
    if (!line) return std::nullopt;
    PlateRow row = newPlateRow();
    if (!readRow(*line, fields, row)) return std::nullopt;
    copy.rows.push_back(std::move(row));
  }

  const std::size_t checked = lines.position();
  auto trailer = lines.next();
  std::uint64_t checksum = 0;
  if (!trailer || !takePrefix(*trailer, kTrailer) || trailer->size() != 16 || !lines.atEnd()) return std::nullopt;
  // Sixteen lower-case hex digits, exactly as written.
  for (const char digit : *trailer) {
    const int value = hexValue(digit);
    if (value < 0) return std::nullopt;
    checksum = checksum << 4 | static_cast<std::uint64_t>(value);
  }
  if (checksumOf(kChecksumStart, text.substr(0, checked)) != checksum) return std::nullopt;
  return copy;
}

}  // namespace lpr

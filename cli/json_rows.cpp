// JSON output of lpr-convert: rows and their validation messages.
#include "cli/json_rows.hpp"

#include <cstdint>

#include "core/utf8.hpp"

namespace lpr::cli {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at the front of the text, or 0.
std::size_t wellFormedLength(std::string_view text) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
  const Utf8Sequence sequence = measureUtf8Sequence(begin, begin + text.size());
  return sequence.wellFormed ? sequence.length : 0;
}

void appendField(std::string& out, std::string_view key, std::string_view value) {
  appendJsonString(out, key);
  out += ':';
  appendJsonString(out, value);
}

constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

}  // namespace

std::string jsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  appendJsonString(out, text);
  return out;
}

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = wellFormedLength(text.substr(i));
      if (length == 0) {
        out += kReplacementCharacter;
        ++i;
        continue;
      }
      const std::string_view sequence = text.substr(i, length);
      // Line and paragraph separators are escaped so the output is also a
      // valid script literal.
      if (sequence == "\u2028") {
        out += "\\u2028";
      } else if (sequence == "\u2029") {
        out += "\\u2029";
      } else {
        out += sequence;
      }
      i += length;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

bool writeRowsJson(const PlateRowSource& rows, const RowFindings& findings,
                   const std::function<bool(std::string_view)>& write) {
  std::string out = "[";
  out.reserve(kChunkBytes + 1024);
  const std::size_t rowCount = rows.size();
  for (std::size_t i = 0; i < rowCount; ++i) {
    const PlateRowView row = rows.row(i);
    out += i == 0 ? "\n  {" : ",\n  {";
    appendField(out, "plate", row.plate);
    out += ',';
    appendField(out, "card", row.card);
    out += ',';
    appendField(out, "owner", row.owner);
    out += ',';
    appendField(out, "start", row.start);
    out += ',';
    appendField(out, "end", row.end);
    out += ',';
    appendField(out, "status", row.status);
    out += ",\"issues\":{";
    if (findings.any(i)) {
      const RowIssues issues = findings.issues(i);
      bool first = true;
      const auto addIssue = [&](std::string_view key, std::string_view message) {
        if (message.empty()) return;
        if (!first) out += ',';
        first = false;
        appendField(out, key, message);
      };
      addIssue("plate", issues.plate);
      addIssue("card", issues.card);
      addIssue("end", issues.end);
    }
    out += "}}";
    if (out.size() >= kChunkBytes) {
      if (!write(out)) return false;
      out.clear();
    }
  }
  out += rowCount == 0 ? "]\n" : "\n]\n";
  return write(out);
}

}  // namespace lpr::cli

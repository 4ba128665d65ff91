// The system CSV: the access system's own file layout, and its default name.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/plate_field.hpp"
#include "core/plate_row.hpp"
#include "core/plate_row_view.hpp"

namespace lpr {

namespace system_csv_detail {

// "No." and each field's system title in system column order, each followed
// by a comma.
template <class Append>
constexpr void forEachHeaderText(Append append) {
  append(kSystemNumberTitle);
  for (std::size_t column = 1; column <= kPlateFields.size(); ++column) {
    for (const PlateFieldInfo& info : kPlateFields) {
      if (info.systemColumn == column) append(info.systemTitle);
    }
  }
}

constexpr std::size_t headerSize() {
  std::size_t size = 0;
  forEachHeaderText([&size](std::string_view title) { size += title.size() + 1; });
  return size;
}

inline constexpr auto kHeaderText = [] {
  std::array<char, headerSize()> text{};
  std::size_t at = 0;
  forEachHeaderText([&](std::string_view title) {
    for (const char character : title) text[at++] = character;
    text[at++] = ',';
  });
  return text;
}();

}  // namespace system_csv_detail

// "No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,"
inline constexpr std::string_view kSystemCsvHeader{system_csv_detail::kHeaderText.data(),
                                                   system_csv_detail::kHeaderText.size()};

// Quotes a field holding a double quote, comma, LF or CR, doubling quotes.
std::string quoteCsvField(std::string_view text);

// "-" for an empty (after trimming) or "-" date, else the trimmed text:
// the form of every date-time field in the file.
std::string_view exportDate(std::string_view text);

// The header line, CR LF included.
void appendSystemCsvHeader(std::string& out);

// One record's line, CR LF included; position is its 1-based "No.".
void appendSystemCsvLine(std::string& out, std::size_t position, const PlateRowView& row);

// The whole file: header, one line per row in list order, CR LF after each
// line, UTF-8 without byte-order mark.
std::string writeSystemCsv(const std::vector<PlateRow>& rows);

// The same file handed to `write` in pieces of about chunkBytes, whole lines
// each; stops as soon as write returns false, and then returns false.
inline constexpr std::size_t kSystemCsvChunkBytes = std::size_t{256} << 10;
bool writeSystemCsv(const PlateRowSource& rows, const std::function<bool(std::string_view)>& write,
                    std::size_t chunkBytes = kSystemCsvChunkBytes);

// True when the text begins (after a UTF-8 byte-order mark) with the system
// CSV's header line, with or without its last comma: a file this tool, or
// the access system, wrote.
bool startsWithSystemCsvHeader(std::string_view text);

// The default file name: the source name without one ".xlsx", ".xls",
// ".ods" or ".csv" ending (any case), plus ".csv"; "lpr.csv" without a source
// name. A source CSV that is not the system's own (`sourceIsSystemCsv`) gives
// "NAME (sistema).csv", so that the proposed file is never the template.
std::string exportFileName(const std::optional<std::string>& sourceName, bool sourceIsSystemCsv = false);

}  // namespace lpr

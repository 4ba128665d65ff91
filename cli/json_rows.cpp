// JSON output of lpr-convert: rows and their validation messages.
#include "cli/json_rows.hpp"

#include "core/plate_field.hpp"
#include "import/import_report_json.hpp"

#include "core/text/json_string.hpp"
#include "core/user_texts.hpp"
#include "core/validation.hpp"

namespace lpr::cli {
namespace {

// Writes one pair without a comma; the caller places the commas.
void appendField(std::string& out, std::string_view key, std::string_view value) {
  appendJsonString(out, key);
  out += ':';
  appendJsonString(out, value);
}

// A threshold for handing text on, not a limit: a piece exceeds it by as much as the row that
// crosses it.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

}  // namespace

bool writeRowsJson(const PlateRowSource& rows, const RowFindings& findings, const ImportReport& report,
                   const std::function<bool(std::string_view)>& write, std::string_view comparisonJson) {
  std::string out = "{";
  if (!report.readingNote.empty()) {
    appendField(out, "reading", report.readingNote);
    out += ',';
  }
  out += "\"report\":";
  appendReportJson(out, report);
  // Pasted in without escaping, so it must already be a complete JSON value.
  if (!comparisonJson.empty()) {
    out += ",\"comparison\":";
    out += comparisonJson;
  }
  out += ",\"rows\":[";
  out.reserve(kChunkBytes + 1024);
  const std::size_t rowCount = rows.size();
  // Both twin lookups are built once for the whole list, before the loop asks for each row's
  // number.
  const auto twins = duplicateTwins(rows, findings);
  const auto cardTwins = repeatedCardTwins(rows, findings);
  for (std::size_t i = 0; i < rowCount; ++i) {
    const PlateRowView row = rows.row(i);
    out += i == 0 ? "\n  {" : ",\n  {";
    for (const PlateFieldInfo& info : kPlateFields) {
      appendField(out, info.name, fieldOf(row, info.field));
      // This comma is right even after the last field, because "issues" follows in every row.
      out += ',';
    }
    out += "\"issues\":{";
    if (findings.any(i)) {
      const RowIssues issues = findings.issues(i);
      bool first = true;
      const auto addIssue = [&](std::string_view key, std::string_view message) {
        // An empty message means nothing to report, and `first` changes only when a pair is
        // written, so a row with just a card message gets no leading comma.
        if (message.empty()) return;
        if (!first) out += ',';
        first = false;
        appendField(out, key, message);
      };
      addIssue("plate", plateIssueText(issues.plate, row.plate, twinNumber(twins, i)));
      addIssue("card", cardIssueText(issues.card, twinNumber(cardTwins, i)));
      addIssue("end", issues.end);
    }
    out += "}}";
    // Tested only once the row is closed, so no row is split between pieces.
    if (out.size() >= kChunkBytes) {
      if (!write(out)) return false;
      out.clear();
    }
  }
  out += rowCount == 0 ? "]}" : "\n]}";
  out += "\n";
  // Runs even when the last row has just been flushed, since the closing brackets are still in the
  // buffer.
  return write(out);
}

}  // namespace lpr::cli

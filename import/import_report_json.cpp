#include "import/import_report_json.hpp"

#include "core/text/json_string.hpp"

namespace lpr {
namespace {

void appendNumber(std::string& out, std::string_view key, std::size_t value) {
  appendJsonKey(out, key);
  out += std::to_string(value);
  out += ',';
}

void appendTexts(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonString(out, texts[i]);
  }
  out += ']';
}

void appendKept(std::string& out, const std::vector<KeptValue>& values) {
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += '{';
    appendJsonKey(out, "text");
    appendJsonString(out, values[i].text);
    out += ',';
    appendNumber(out, "row", values[i].firstSourceRow);
    appendJsonKey(out, "count");
    out += std::to_string(values[i].count);
    out += '}';
  }
  out += ']';
}

std::string_view layoutName(ColumnLayout layout) {
  switch (layout) {
    case ColumnLayout::HeaderRow:
      return "header";
    case ColumnLayout::System:
      return "system";
    case ColumnLayout::Template:
      break;
  }
  return "template";
}

std::string_view sourceName(ColumnSource source) {
  switch (source) {
    case ColumnSource::Title:
      return "title";
    case ColumnSource::TitleAbove:
      return "titleAbove";
    case ColumnSource::Position:
      return "position";
    case ColumnSource::Chosen:
      return "chosen";
    case ColumnSource::None:
      break;
  }
  return "none";
}

}  // namespace

void appendReportJson(std::string& out, const ImportReport& report) {
  out += '{';
  appendJsonKey(out, "sheet");
  if (report.fromWorkbook) {
    appendJsonString(out, report.sheet);
  } else {
    out += "null";
  }
  out += ',';
  appendJsonKey(out, "chosenSheetWithoutRecords");
  if (report.chosenSheetWithoutRecords) {
    appendJsonString(out, *report.chosenSheetWithoutRecords);
  } else {
    out += "null";
  }
  out += ',';
  appendJsonKey(out, "otherSheets");
  appendTexts(out, report.otherSheets);
  out += ',';
  appendJsonKey(out, "layout");
  appendJsonString(out, layoutName(report.layout));
  out += ',';
  appendJsonKey(out, "headerRow");
  out += report.headerRow == 0 ? std::string("null") : std::to_string(report.headerRow);
  out += ',';
  appendJsonKey(out, "headerCells");
  appendTexts(out, report.headerCells);
  out += ',';
  appendJsonKey(out, "columns");
  out += '{';
  for (const PlateFieldInfo& info : kPlateFields) {
    if (info.field != kPlateFields.front().field) out += ',';
    const FieldColumn& column = report.columnOf(info.field);
    appendJsonKey(out, info.name);
    out += "{\"column\":";
    out += column.source == ColumnSource::None ? std::string("null") : std::to_string(column.column + 1);
    out += ",\"from\":";
    appendJsonString(out, sourceName(column.source));
    out += '}';
  }
  out += "},";
  appendJsonKey(out, "surnameColumn");
  out += report.surnameColumn ? std::to_string(*report.surnameColumn + 1) : std::string("null");
  out += ',';
  appendNumber(out, "rowsRead", report.rowsRead);
  appendNumber(out, "rowsTaken", report.rowsTaken);
  appendNumber(out, "rowsLeftOut", report.rowsLeftOut);
  appendJsonKey(out, "leftOut");
  out += '[';
  for (std::size_t i = 0; i < report.leftOut.size(); ++i) {
    const LeftOutRow& row = report.leftOut[i];
    if (i > 0) out += ',';
    out += '{';
    appendNumber(out, "row", row.sourceRow);
    appendJsonKey(out, "reason");
    appendJsonString(out, row.reason);
    out += ',';
    appendJsonKey(out, "cells");
    appendTexts(out, row.cells);
    out += '}';
  }
  out += "],";
  appendNumber(out, "datesConverted", report.datesConverted);
  appendNumber(out, "endsSetToDayEnd", report.endsSetToDayEnd);
  appendNumber(out, "statusWordsRead", report.statusWordsRead);
  appendJsonKey(out, "statusesKept");
  appendKept(out, report.statusesKept);
  out += ',';
  appendJsonKey(out, "datesKept");
  appendKept(out, report.datesKept);
  out += ',';
  appendNumber(out, "statusesKeptUnlisted", report.statusesKeptUnlisted);
  appendJsonKey(out, "datesKeptUnlisted");
  out += std::to_string(report.datesKeptUnlisted);
  out += '}';
}

}  // namespace lpr

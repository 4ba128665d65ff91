// The report's sentences for a person: the short form lpr-convert prints, and
// the message of a file without records.
#include "import/import_report.hpp"

#include <algorithm>

#include "core/user_texts.hpp"

namespace lpr {
namespace {

// The most kept values named in one line; the rest are counted.
constexpr std::size_t kListedValues = 20;

void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += '"';
}

// "columna 3", counted from 1 as a person counts.
std::string columnText(std::size_t column) { return "columna " + std::to_string(column + 1); }

std::string fieldColumnText(const ImportReport& report, const PlateFieldInfo& info) {
  const FieldColumn& at = report.columnOf(info.field);
  std::string text(info.title);
  text += ": ";
  switch (at.source) {
    case ColumnSource::Title:
      text += columnText(at.column);
      break;
    case ColumnSource::TitleAbove:
      text += columnText(at.column) + " (título en la fila " + std::to_string(report.headerRow - 1) + ")";
      break;
    case ColumnSource::Position:
      text += columnText(at.column) + " por posición";
      break;
    case ColumnSource::Chosen:
      text += columnText(at.column) + " elegida";
      break;
    case ColumnSource::None:
      text += "sin columna";
      break;
  }
  if (info.field == PlateField::Owner && report.surnameColumn) {
    text += " + " + columnText(*report.surnameColumn);
  }
  return text;
}

// "Matrícula, Tarjeta, Propietario, Inicio, Fin, Estado".
std::string fieldOrderText() {
  std::string text;
  for (const PlateFieldInfo& info : kPlateFields) {
    if (!text.empty()) text += ", ";
    text += info.title;
  }
  return text;
}

// "\"Pendiente\" (fila 9), \"X\" (fila 12, 3 filas)", the first kListedValues.
std::string keptValuesText(const std::vector<KeptValue>& values) {
  std::string text;
  std::size_t listed = 0;
  for (const KeptValue& value : values) {
    if (listed == kListedValues) {
      const std::size_t rest = values.size() - listed;
      text += " y " + std::to_string(rest) + " valor" + (rest == 1 ? "" : "es") + " más";
      break;
    }
    if (listed++ > 0) text += ", ";
    appendQuoted(text, value.text);
    text += " (fila " + std::to_string(value.firstSourceRow);
    if (value.count > 1) text += ", " + std::to_string(value.count) + " filas";
    text += ')';
  }
  return text;
}

std::string leftOutRowText(const LeftOutRow& row) {
  std::string text = "fila " + std::to_string(row.sourceRow) + " (" + std::string(row.reason) + "):";
  for (std::size_t i = 0; i < row.cells.size(); ++i) {
    text += i == 0 ? " " : " | ";
    text += row.cells[i];
  }
  return text;
}

// Every field titled or placed at its template-layout column: the
// template's own header, or the first of its columns; nothing to tell.
bool columnsAreTheTemplates(const ImportReport& report) {
  if (report.surnameColumn) return false;
  for (const PlateFieldInfo& info : kPlateFields) {
    const FieldColumn& at = report.columnOf(info.field);
    const bool titledOrPlaced = at.source == ColumnSource::Title || at.source == ColumnSource::Position;
    if (!titledOrPlaced || at.column != info.templateColumn) return false;
  }
  return true;
}

}  // namespace

std::string noPlatesFoundText(const ImportReport& report) {
  std::string text(kNoPlatesInFile);
  if (report.fromWorkbook && !report.sheet.empty()) {
    text += " Hoja leída: ";
    appendQuoted(text, report.sheet);
    const std::size_t others = report.otherSheets.size();
    if (others == 1) text += " (tampoco hay en la otra hoja)";
    if (others > 1) text += " (tampoco hay en las otras " + std::to_string(others) + " hojas)";
    text += '.';
  }
  switch (report.layout) {
    case ColumnLayout::HeaderRow: {
      const FieldColumn& plate = report.columnOf(PlateField::Plate);
      text += " Se buscaron bajo la fila de títulos " + std::to_string(report.headerRow) + ", en la " +
              columnText(plate.column);
      if (plate.column < report.headerCells.size()) {
        text += " (";
        appendQuoted(text, report.headerCells[plate.column]);
        text += ')';
      }
      text += '.';
      break;
    }
    case ColumnLayout::System:
      text += " Se buscaron como en el CSV del sistema: No., y luego " + fieldOrderText() + '.';
      break;
    case ColumnLayout::Template:
      text += " Sin fila de títulos, se buscaron en las columnas " + fieldOrderText() + ", por este orden.";
      break;
  }
  return text;
}

std::vector<std::string> reportLines(const ImportReport& report, std::size_t listedRows) {
  std::vector<std::string> lines;
  if (report.chosenSheetWithoutRecords) {
    std::string line = "Hoja leída: ";
    appendQuoted(line, report.sheet);
    line += " (la hoja ";
    appendQuoted(line, *report.chosenSheetWithoutRecords);
    line += " no tiene matrículas)";
    lines.push_back(std::move(line));
  } else if (report.fromWorkbook && !report.otherSheets.empty()) {
    std::string line = "Hoja leída: ";
    appendQuoted(line, report.sheet);
    line += report.otherSheets.size() == 1 ? "; otra hoja: " : "; otras hojas: ";
    std::size_t listed = 0;
    for (const std::string& name : report.otherSheets) {
      if (listed == kListedValues) {
        line += " y " + std::to_string(report.otherSheets.size() - listed) + " más";
        break;
      }
      if (listed++ > 0) line += ", ";
      appendQuoted(line, name);
    }
    lines.push_back(std::move(line));
  }
  if (report.layout == ColumnLayout::HeaderRow && !columnsAreTheTemplates(report)) {
    std::string line = "Fila de títulos " + std::to_string(report.headerRow) + ": ";
    for (const PlateFieldInfo& info : kPlateFields) {
      if (info.field != PlateField::Plate) line += ", ";
      line += fieldColumnText(report, info);
    }
    lines.push_back(std::move(line));
  }
  if (report.rowsLeftOut > 0) {
    lines.push_back("Filas: " + std::to_string(report.rowsRead) + " leídas, " + std::to_string(report.rowsTaken) +
                    " tomadas, " + std::to_string(report.rowsLeftOut) + " sin tomar:");
    const std::size_t listed = std::min(listedRows, report.leftOut.size());
    for (std::size_t i = 0; i < listed; ++i) lines.push_back("  " + leftOutRowText(report.leftOut[i]));
    if (report.rowsLeftOut > listed) {
      const std::size_t rest = report.rowsLeftOut - listed;
      lines.push_back("  … y " + std::to_string(rest) + " fila" + std::string(pluralS(rest)) + " más");
    }
  }
  if (report.datesConverted > 0 || report.statusWordsRead > 0) {
    std::string line = "Cambios: ";
    bool first = true;
    const auto counted = [&](std::size_t count, std::string_view noun, std::string_view participle) {
      if (!first) line += ", ";
      first = false;
      line += std::to_string(count) + ' ' + std::string(noun) + std::string(pluralS(count)) + ' ' +
              std::string(participle) + std::string(pluralS(count));
    };
    if (report.datesConverted > 0) counted(report.datesConverted, "fecha", "convertida");
    if (report.endsSetToDayEnd > 0) {
      line += " (" + std::to_string(report.endsSetToDayEnd) + " de fin a las 23:59:59)";
    }
    if (report.statusWordsRead > 0) counted(report.statusWordsRead, "estado", "leído");
    lines.push_back(std::move(line));
  }
  if (!report.statusesKept.empty()) {
    lines.push_back("Estados no reconocidos, leídos como Activa: " + keptValuesText(report.statusesKept));
  }
  if (!report.datesKept.empty()) {
    lines.push_back("Fechas que no se han podido leer, sin cambiar: " + keptValuesText(report.datesKept));
  }
  return lines;
}

}  // namespace lpr

/*
 * Turns a finished comparison into Spanish lines with a bounded number per group, or into one JSON
 * object that holds every entry. The comparison names most rows by index from 0, so both forms
 * look plates and fields up again in the two row sources, which must be the ones those indices
 * refer to. Both add 1 to each row number they show. The lines trim values and give statuses their
 * labels, while the JSON passes values on as they stand.
 */
#include "cli/comparison_output.hpp"

#include "core/plate_field.hpp"
#include "core/text/json_string.hpp"
#include "core/user_texts.hpp"

namespace lpr::cli {
namespace {

// A value as the lines show it: "(vacío)" for an empty one, a status by
// its label.
std::string shownValue(PlateField field, std::string_view value) {
  // Trimming comes first, so a value that trims to nothing also shows as "(vacío)" and a status is
  // looked up by its trimmed text.
  const std::string_view trimmed = trimField(value);
  if (trimmed.empty()) return "(vacío)";
  if (field == PlateField::Status) return std::string(statusLabel(trimmed));
  return std::string(trimmed);
}

// Joins indices from 0 as Spanish text from 1: {0, 4, 8} gives "1, 5 y 9", {2} gives "3", and an
// empty list gives an empty text.
std::string rowNumbers(const std::vector<std::size_t>& rows) {
  std::string text;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (index > 0) text += index + 1 == rows.size() ? " y " : ", ";
    text += std::to_string(rows[index] + 1);
  }
  return text;
}

// Lines of one group under its title: the first `listed`, then a count.
template <class Item, class LineOf>
void addGroup(std::vector<std::string>& lines, std::string_view title, std::string_view noun,
              const std::vector<Item>& items, std::size_t listed, LineOf lineOf) {
  // An empty group leaves out its title too, so a comparison without differences is the counts
  // line alone.
  if (items.empty()) return;
  lines.push_back(std::string(title) + " (" + std::to_string(items.size()) + "):");
  for (std::size_t index = 0; index < items.size() && index < listed; ++index)
    lines.push_back("  " + lineOf(items[index]));
  // With 25 items and `listed` 20, twenty lines are followed by "… y 5 altas más". The noun is
  // passed in the singular because the plural depends on the rest, not on the size of the group.
  if (items.size() > listed) {
    const std::size_t rest = items.size() - listed;
    lines.push_back("  … y " + std::to_string(rest) + " " + std::string(noun) + std::string(pluralS(rest)) + " más");
  }
}

// The same shift to numbers from 1 as a JSON array: {0, 4} gives [1,5], and an empty list gives
// [], which is still valid JSON.
void appendNumbers(std::string& out, const std::vector<std::size_t>& rows) {
  out += '[';
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (index > 0) out += ',';
    out += std::to_string(rows[index] + 1);
  }
  out += ']';
}

}  // namespace

std::vector<std::string> comparisonLines(const ListComparison& comparison, const PlateRowSource& list,
                                         const PlateRowSource& system, std::string_view systemName,
                                         std::size_t listedPerGroup) {
  std::vector<std::string> lines;
  std::string counts =
      "Comparada con " + std::string(systemName) + ": " +
      comparisonCountsText(comparison.added.size(), comparison.removed.size(), comparison.changed.size()) + ", " +
      std::to_string(comparison.unchanged) + " sin cambios";
  // The counts line is present in every result, but it mentions conflicts only when there are
  // some.
  if (!comparison.conflicts.empty()) {
    counts += ", " + std::to_string(comparison.conflicts.size()) + " matrícula" +
              std::string(pluralS(comparison.conflicts.size())) + " en varias filas";
  }
  lines.push_back(std::move(counts));

  // Added rows are indices into `list`; the removed ones below are indices into `system`. Swapping
  // the sources would show another vehicle or read past the end.
  addGroup(lines, "Altas", "alta", comparison.added, listedPerGroup, [&](std::size_t row) {
    return "fila " + std::to_string(row + 1) + ": " + std::string(trimField(list.row(row).plate));
  });
  addGroup(lines, "Bajas", "baja", comparison.removed, listedPerGroup, [&](std::size_t row) {
    const PlateRowView fields = system.row(row);
    std::string line(trimField(fields.plate));
    for (const PlateFieldInfo& info : kPlateFields) {
      // Blank fields are skipped here, so "(vacío)" cannot appear in a removed row's line; it can
      // in a change, where "(vacío) → Ana" tells that a field was filled in.
      if (!isComparedField(info.field) || trimField(fieldOf(fields, info.field)).empty()) continue;
      line += " · " + std::string(info.title) + " " + shownValue(info.field, fieldOf(fields, info.field));
    }
    return line;
  });
  addGroup(lines, "Cambios", "cambio", comparison.changed, listedPerGroup, [&](const ChangedRecord& changed) {
    std::string line =
        "fila " + std::to_string(changed.listRow + 1) + ": " + std::string(trimField(list.row(changed.listRow).plate));
    for (const FieldChange& change : changed.changes) {
      line += " · " + std::string(infoOf(change.field).title) + ": " + shownValue(change.field, change.before) + " → " +
              shownValue(change.field, change.after);
    }
    return line;
  });
  // A conflict may have rows on one side or on both. List rows {1, 4} and three system rows give
  // "1234ABC: filas 2 y 5 de la lista; 3 en sistema.csv". The system side is only counted here;
  // its row numbers are in the JSON.
  addGroup(lines, "Matrículas en varias filas, sin comparar", "matrícula", comparison.conflicts, listedPerGroup,
           [&](const PlateConflict& conflict) {
             std::string line = conflict.plate + ":";
             if (!conflict.listRows.empty()) {
               line += std::string(conflict.listRows.size() == 1 ? " fila " : " filas ") +
                       rowNumbers(conflict.listRows) + " de la lista";
             }
             if (!conflict.systemRows.empty()) {
               // The semicolon separates the two parts, so it is left out when the list has no
               // rows for this plate.
               if (!conflict.listRows.empty()) line += ";";
               line += ' ';
               line += std::to_string(conflict.systemRows.size());
               line += " en ";
               line += systemName;
             }
             return line;
           });
  return lines;
}

// Appends to `out` without clearing it. The text is built by hand: each literal that closes one
// array also opens the next key, so the groups cannot be reordered without changing those
// literals.
void appendComparisonJson(std::string& out, const ListComparison& comparison, const PlateRowSource& list,
                          const PlateRowSource& system, std::string_view systemName) {
  out += '{';
  appendJsonKey(out, "system");
  appendJsonString(out, systemName);
  out += ",\"counts\":{\"added\":" + std::to_string(comparison.added.size()) +
         ",\"removed\":" + std::to_string(comparison.removed.size()) +
         ",\"changed\":" + std::to_string(comparison.changed.size()) +
         ",\"unchanged\":" + std::to_string(comparison.unchanged) +
         ",\"conflicts\":" + std::to_string(comparison.conflicts.size()) + "}";

  out += ",\"added\":[";
  for (std::size_t index = 0; index < comparison.added.size(); ++index) {
    const std::size_t row = comparison.added[index];
    // The comma goes in front of every element but the first, so none is left after the last one.
    out += index == 0 ? "{\"row\":" : ",{\"row\":";
    out += std::to_string(row + 1) + ",";
    appendJsonKey(out, "plate");
    appendJsonString(out, list.row(row).plate);
    out += '}';
  }
  // A removed row as the system has it, every field, and its position
  // among the system's records.
  out += "],\"removed\":[";
  for (std::size_t index = 0; index < comparison.removed.size(); ++index) {
    const std::size_t row = comparison.removed[index];
    out += index == 0 ? "{\"systemRow\":" : ",{\"systemRow\":";
    out += std::to_string(row + 1);
    const PlateRowView fields = system.row(row);
    // Unlike the readable line, this keeps empty fields and those that are not compared, so each
    // removed record has the same keys.
    for (const PlateFieldInfo& info : kPlateFields) {
      out += ',';
      appendJsonKey(out, info.name);
      appendJsonString(out, fieldOf(fields, info.field));
    }
    out += '}';
  }
  out += "],\"changed\":[";
  for (std::size_t index = 0; index < comparison.changed.size(); ++index) {
    const ChangedRecord& changed = comparison.changed[index];
    out += index == 0 ? "{\"row\":" : ",{\"row\":";
    // The two numbers count in different lists: listRow 0 and systemRow 6 become "row":1 and
    // "systemRow":7.
    out += std::to_string(changed.listRow + 1) + ",\"systemRow\":" + std::to_string(changed.systemRow + 1) + ",";
    appendJsonKey(out, "plate");
    appendJsonString(out, list.row(changed.listRow).plate);
    out += ",\"changes\":[";
    for (std::size_t at = 0; at < changed.changes.size(); ++at) {
      const FieldChange& change = changed.changes[at];
      if (at > 0) out += ',';
      out += '{';
      appendJsonKey(out, "field");
      // The field goes out under its name, not the Spanish title that the lines use.
      appendJsonString(out, plateFieldName(change.field));
      out += ',';
      appendJsonKey(out, "before");
      // Before and after are written untrimmed and without a label, so an empty value is "" rather
      // than "(vacío)".
      appendJsonString(out, change.before);
      out += ',';
      appendJsonKey(out, "after");
      appendJsonString(out, change.after);
      out += '}';
    }
    out += "]}";
  }
  out += "],\"conflicts\":[";
  for (std::size_t index = 0; index < comparison.conflicts.size(); ++index) {
    const PlateConflict& conflict = comparison.conflicts[index];
    out += index == 0 ? "{" : ",{";
    appendJsonKey(out, "plate");
    appendJsonString(out, conflict.plate);
    out += ",\"rows\":";
    appendNumbers(out, conflict.listRows);
    out += ",\"systemRows\":";
    appendNumbers(out, conflict.systemRows);
    out += '}';
  }
  out += "]}";
}

}  // namespace lpr::cli

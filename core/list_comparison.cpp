// The comparison in three passes: every row's camera plate on both sides
// (kept in one buffer per side), the number of rows holding each plate on
// each side, then the list in order against the system's one row for its
// plate. Whatever neither matched nor conflicted on the system side is
// removed.
#include "core/list_comparison.hpp"

#include <string>
#include <unordered_map>

#include "core/camera_plate.hpp"
#include "import/date_text.hpp"

namespace lpr {
namespace {

// The camera plates of a side's rows, one after the other in one buffer.
class PlateKeys {
 public:
  explicit PlateKeys(const PlateRowSource& rows) : ends_(rows.size()) {
    text_.reserve(rows.size() * 8);  // typical plates; grows for longer ones
    for (std::size_t index = 0; index < rows.size(); ++index) {
      appendCameraPlate(text_, rows.row(index).plate);
      ends_[index] = text_.size();
    }
  }
  std::string_view at(std::size_t row) const {
    const std::size_t begin = row == 0 ? 0 : ends_[row - 1];
    return {text_.data() + begin, ends_[row] - begin};
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

// For each plate, the rows that hold it on each side: the first of them and
// how many. The views are into the sides' PlateKeys.
struct PlateHolders {
  std::size_t listRows = 0;
  std::size_t systemRows = 0;
  std::size_t firstList = 0;
  std::size_t firstSystem = 0;
};

DateBound boundOf(PlateField field) { return field == PlateField::Start ? DateBound::Start : DateBound::End; }

}  // namespace

bool sameFieldValue(PlateField field, std::string_view system, std::string_view list) {
  const std::string_view systemText = trimField(system);
  const std::string_view listText = trimField(list);
  if (systemText == listText) return true;
  if (infoOf(field).kind != PlateFieldKind::DateTime) return false;
  std::string systemBuffer;
  std::string listBuffer;
  const DateTextReading systemDate = readDateText(systemText, boundOf(field), systemBuffer);
  const DateTextReading listDate = readDateText(listText, boundOf(field), listBuffer);
  return systemDate.text == listDate.text;
}

ListComparison compareLists(const PlateRowSource& list, const PlateRowSource& system) {
  const PlateKeys listKeys(list);
  const PlateKeys systemKeys(system);
  std::unordered_map<std::string_view, PlateHolders> holders;
  holders.reserve(list.size() + system.size());
  ListComparison result;
  result.marks.assign(list.size(), ComparisonMark::NoPlate);
  for (std::size_t row = 0; row < list.size(); ++row) {
    const std::string_view key = listKeys.at(row);
    if (key.empty()) {
      ++result.listWithoutPlate;
      continue;
    }
    PlateHolders& held = holders[key];
    if (held.listRows++ == 0) held.firstList = row;
  }
  for (std::size_t row = 0; row < system.size(); ++row) {
    const std::string_view key = systemKeys.at(row);
    if (key.empty()) {
      ++result.systemWithoutPlate;
      continue;
    }
    PlateHolders& held = holders[key];
    if (held.systemRows++ == 0) held.firstSystem = row;
  }

  // A conflict is listed once, where its plate first appears: in the list,
  // else in the system. Its rows are gathered in order by the passes below.
  std::unordered_map<std::string_view, std::size_t> conflictIndex;
  const auto conflictOf = [&](std::string_view key) -> PlateConflict& {
    const auto [found, inserted] = conflictIndex.try_emplace(key, result.conflicts.size());
    if (inserted) result.conflicts.push_back(PlateConflict{std::string(key), {}, {}});
    return result.conflicts[found->second];
  };
  const auto isConflict = [](const PlateHolders& held) { return held.listRows > 1 || held.systemRows > 1; };

  for (std::size_t row = 0; row < list.size(); ++row) {
    const std::string_view key = listKeys.at(row);
    if (key.empty()) continue;
    const PlateHolders& held = holders.find(key)->second;
    if (isConflict(held)) {
      result.marks[row] = ComparisonMark::Conflict;
      conflictOf(key).listRows.push_back(row);
      continue;
    }
    if (held.systemRows == 0) {
      result.marks[row] = ComparisonMark::Added;
      result.added.push_back(row);
      continue;
    }
    const PlateRowView listRow = list.row(row);
    const PlateRowView systemRow = system.row(held.firstSystem);
    ChangedRecord changed{row, held.firstSystem, {}};
    for (const PlateFieldInfo& info : kPlateFields) {
      if (!isComparedField(info.field)) continue;
      const std::string_view before = fieldOf(systemRow, info.field);
      const std::string_view after = fieldOf(listRow, info.field);
      if (!sameFieldValue(info.field, before, after))
        changed.changes.push_back(FieldChange{info.field, std::string(before), std::string(after)});
    }
    if (changed.changes.empty()) {
      result.marks[row] = ComparisonMark::Unchanged;
      ++result.unchanged;
    } else {
      result.marks[row] = ComparisonMark::Changed;
      result.changed.push_back(std::move(changed));
    }
  }
  for (std::size_t row = 0; row < system.size(); ++row) {
    const std::string_view key = systemKeys.at(row);
    if (key.empty()) continue;
    const PlateHolders& held = holders.find(key)->second;
    if (isConflict(held)) {
      conflictOf(key).systemRows.push_back(row);
    } else if (held.listRows == 0) {
      result.removed.push_back(row);
    }
  }
  return result;
}

}  // namespace lpr

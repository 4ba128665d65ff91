// The comparison in three passes: every row's camera plate on both sides
// (kept in one buffer per side), the number of rows holding each plate on
// each side, then the list in order against the system's one row for its
// plate. Whatever neither matched nor conflicted on the system side is
// removed.
#include "core/list_comparison.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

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
// how many.
struct PlateHolders {
  std::string_view plate;  // into a side's PlateKeys
  std::uint32_t listRows = 0;
  std::uint32_t systemRows = 0;
  std::size_t firstList = 0;
  std::size_t firstSystem = 0;
  std::size_t conflictPlusOne = 0;  // its place in the conflicts; 0: none yet
};

std::uint64_t hashPlate(std::string_view plate) {
  // Eight bytes at a time, multiply-xorshift mixing; the length first.
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t hash = plate.size() * kMultiplier;
  for (std::size_t at = 0; at < plate.size(); at += 8) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, plate.data() + at, std::min<std::size_t>(8, plate.size() - at));
    hash = (hash ^ chunk) * kMultiplier;
    hash ^= hash >> 32;
  }
  return hash ^ (hash >> 29);  // the slot index uses the low bits
}

// The holders of every plate of both sides, found by plate in an
// open-addressing table. On lists this large nearly every probe misses the
// cache, so a side's rows are hashed a few rows ahead and their slots
// fetched before use.
class PlateHolderTable {
 public:
  explicit PlateHolderTable(std::size_t plates) {
    std::size_t capacity = 16;
    while (capacity - capacity / 4 < plates) capacity *= 2;  // load at most 3/4
    slots_.assign(capacity, Slot{0, 0});
    mask_ = capacity - 1;
    holders_.reserve(plates);
  }

  // Calls `visit(row, holders, index)` for each row of a side with a plate,
  // in row order; holders are made on first sight of a plate, and keep
  // their index.
  template <class Visit>
  void forEachRow(const PlateKeys& keys, std::size_t rowCount, Visit visit) {
    constexpr std::size_t kAhead = 16;  // a power of two: the ring is indexed by row % kAhead
    std::uint64_t ahead[kAhead] = {};
    const auto fetch = [&](std::size_t row) {
      const std::uint64_t hash = hashPlate(keys.at(row));
      ahead[row % kAhead] = hash;
      __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & mask_]);
    };
    for (std::size_t row = 0; row < kAhead && row < rowCount; ++row) fetch(row);
    for (std::size_t row = 0; row < rowCount; ++row) {
      const std::uint64_t hash = ahead[row % kAhead];
      if (row + kAhead < rowCount) fetch(row + kAhead);
      const std::string_view plate = keys.at(row);
      if (plate.empty()) continue;
      const std::uint32_t index = indexOf(plate, hash);
      visit(row, holders_[index], index);
    }
  }

  PlateHolders& at(std::uint32_t index) { return holders_[index]; }

 private:
  struct Slot {
    std::uint32_t shortHash;
    std::uint32_t holderPlusOne;  // 0: empty
  };

  std::uint32_t indexOf(std::string_view plate, std::uint64_t hash) {
    const auto shortHash = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t index = static_cast<std::size_t>(hash) & mask_;; index = (index + 1) & mask_) {
      Slot& slot = slots_[index];
      if (slot.holderPlusOne == 0) {
        holders_.push_back(PlateHolders{plate});
        slot = Slot{shortHash, static_cast<std::uint32_t>(holders_.size())};
        return slot.holderPlusOne - 1;
      }
      if (slot.shortHash == shortHash && holders_[slot.holderPlusOne - 1].plate == plate) return slot.holderPlusOne - 1;
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::vector<PlateHolders> holders_;
};

DateBound boundOf(PlateField field) { return field == PlateField::Start ? DateBound::Start : DateBound::End; }

}  // namespace

bool sameFieldValue(PlateField field, std::string_view system, std::string_view list) {
  const std::string_view systemText = trimField(system);
  const std::string_view listText = trimField(list);
  if (systemText == listText) return true;
  if (infoOf(field).kind != PlateFieldKind::DateTime) return false;
  StoredDateText systemBuffer;
  StoredDateText listBuffer;
  const DateTextReading systemDate = readDateText(systemText, boundOf(field), systemBuffer);
  const DateTextReading listDate = readDateText(listText, boundOf(field), listBuffer);
  return systemDate.text == listDate.text;
}

ListComparison compareLists(const PlateRowSource& list, const PlateRowSource& system) {
  const PlateKeys listKeys(list);
  const PlateKeys systemKeys(system);
  PlateHolderTable holders(list.size() + system.size());
  ListComparison result;
  result.marks.assign(list.size(), ComparisonMark::NoPlate);
  // Each row's holders, by index; kNoPlate for a row without a plate.
  constexpr std::uint32_t kNoPlate = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> listHolders(list.size(), kNoPlate);
  std::vector<std::uint32_t> systemHolders(system.size(), kNoPlate);
  holders.forEachRow(listKeys, list.size(), [&](std::size_t row, PlateHolders& held, std::uint32_t index) {
    if (held.listRows++ == 0) held.firstList = row;
    listHolders[row] = index;
  });
  holders.forEachRow(systemKeys, system.size(), [&](std::size_t row, PlateHolders& held, std::uint32_t index) {
    if (held.systemRows++ == 0) held.firstSystem = row;
    systemHolders[row] = index;
  });
  // A conflict is listed once, where its plate first appears: in the list,
  // else in the system. Its rows are gathered in order by the passes below.
  const auto conflictOf = [&](PlateHolders& held) -> PlateConflict& {
    if (held.conflictPlusOne == 0) {
      result.conflicts.push_back(PlateConflict{std::string(held.plate), {}, {}});
      held.conflictPlusOne = result.conflicts.size();
    }
    return result.conflicts[held.conflictPlusOne - 1];
  };
  const auto isConflict = [](const PlateHolders& held) { return held.listRows > 1 || held.systemRows > 1; };

  for (std::size_t row = 0; row < list.size(); ++row) {
    if (listHolders[row] == kNoPlate) {
      ++result.listWithoutPlate;
      continue;
    }
    PlateHolders& held = holders.at(listHolders[row]);
    if (isConflict(held)) {
      result.marks[row] = ComparisonMark::Conflict;
      conflictOf(held).listRows.push_back(row);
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
    if (systemHolders[row] == kNoPlate) {
      ++result.systemWithoutPlate;
      continue;
    }
    PlateHolders& held = holders.at(systemHolders[row]);
    if (isConflict(held)) {
      conflictOf(held).systemRows.push_back(row);
    } else if (held.listRows == 0) {
      result.removed.push_back(row);
    }
  }
  return result;
}

}  // namespace lpr

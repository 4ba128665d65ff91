// What loading a list would change in the access system: the list compared
// with the system's current records, plate by plate. Records are matched by
// the plate as the camera reads it (cameraPlate); a plate that several rows
// hold on one side is a conflict, never matched by guess.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/plate_field.hpp"
#include "core/plate_row_view.hpp"

namespace lpr {

// What became of one row of the list.
enum class ComparisonMark : std::uint8_t {
  Unchanged,  // the system has the plate with the same fields
  Added,      // the system does not have the plate ("Alta")
  Changed,    // the system has the plate with other fields ("Cambio")
  Conflict,   // the plate is held by several rows on one side
  NoPlate,    // the row has no plate: nothing to match
};

// One field that differs: the system's text and the list's.
struct FieldChange {
  PlateField field;
  std::string before;  // as the system has it
  std::string after;   // as the list has it
  friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

// A plate both hold, with the fields that differ, in field order.
struct ChangedRecord {
  std::size_t listRow;
  std::size_t systemRow;
  std::vector<FieldChange> changes;
};

// A plate held by more than one row of the list or of the system (or both):
// its rows on each side, in order.
struct PlateConflict {
  std::string plate;  // the camera form
  std::vector<std::size_t> listRows;
  std::vector<std::size_t> systemRows;
};

struct ListComparison {
  std::vector<ComparisonMark> marks;   // one per row of the list
  std::vector<std::size_t> added;      // list rows, in order ("Altas")
  std::vector<std::size_t> removed;    // system rows, in order ("Bajas")
  std::vector<ChangedRecord> changed;  // in list order ("Cambios")
  std::size_t unchanged = 0;
  std::vector<PlateConflict> conflicts;  // in order of first appearance
  std::size_t listWithoutPlate = 0;      // rows of the list with no plate
  std::size_t systemWithoutPlate = 0;    // rows of the system with no plate
};

// The fields compared when a plate is on both sides (all but the plate).
inline constexpr bool isComparedField(PlateField field) { return field != PlateField::Plate; }

// True when the system's text and the list's mean the same for the field:
// texts once trimmed; start and end by the moment they name, so
// "2025-12-31 23:59:59", "31/12/2025 23:59:59" and, for an end,
// "31/12/2025" are equal, as are an empty end and "-".
bool sameFieldValue(PlateField field, std::string_view system, std::string_view list);

// Compares the list with the system's records. Linear in the rows of both.
ListComparison compareLists(const PlateRowSource& list, const PlateRowSource& system);

}  // namespace lpr

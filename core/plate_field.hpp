// The six editable fields of a plate record, named, so that a change can say
// which field it touched.
#pragma once

#include <cstdint>
#include <string>

#include "core/plate_row.hpp"

namespace lpr {

enum class PlateField : std::uint8_t { Plate, Card, Owner, Start, End, Status };

inline std::string& fieldOf(PlateRow& row, PlateField field) {
  switch (field) {
    case PlateField::Plate:
      return row.plate;
    case PlateField::Card:
      return row.card;
    case PlateField::Owner:
      return row.owner;
    case PlateField::Start:
      return row.start;
    case PlateField::End:
      return row.end;
    case PlateField::Status:
      break;
  }
  return row.status;
}

inline const std::string& fieldOf(const PlateRow& row, PlateField field) {
  return fieldOf(const_cast<PlateRow&>(row), field);
}

// Fields that validation reads (plate, card, start, end).
inline bool isValidatedField(PlateField field) {
  return field == PlateField::Plate || field == PlateField::Card || field == PlateField::Start ||
         field == PlateField::End;
}

// Fields that the search reads (plate, card, owner, status).
inline bool isSearchedField(PlateField field) { return field != PlateField::Start && field != PlateField::End; }

}  // namespace lpr

// The six editable fields of a plate record, named once: the enumeration a
// change uses to say which field it touched, the names the page and the
// sort use, and which fields validation and the search read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/plate_row.hpp"

namespace lpr {

enum class PlateField : std::uint8_t { Plate, Card, Owner, Start, End, Status };

struct PlateFieldInfo {
  PlateField field;
  std::string_view name;  // as the page names it
  bool validated;         // read by validation
  bool searched;          // read by the search
};

// Every field, in record order.
inline constexpr std::array<PlateFieldInfo, 6> kPlateFields{{
    {PlateField::Plate, "plate", true, true},
    {PlateField::Card, "card", true, true},
    {PlateField::Owner, "owner", false, true},
    {PlateField::Start, "start", true, false},
    {PlateField::End, "end", true, false},
    {PlateField::Status, "status", false, true},
}};

inline constexpr const PlateFieldInfo& infoOf(PlateField field) {
  return kPlateFields[static_cast<std::size_t>(field)];
}

// One field of a record, of a record's views or of its changes.
template <class Text>
constexpr Text& fieldOf(RecordFields<Text>& fields, PlateField field) {
  switch (field) {
    case PlateField::Plate:
      return fields.plate;
    case PlateField::Card:
      return fields.card;
    case PlateField::Owner:
      return fields.owner;
    case PlateField::Start:
      return fields.start;
    case PlateField::End:
      return fields.end;
    case PlateField::Status:
      break;
  }
  return fields.status;
}

template <class Text>
constexpr const Text& fieldOf(const RecordFields<Text>& fields, PlateField field) {
  return fieldOf(const_cast<RecordFields<Text>&>(fields), field);
}

// "plate", "card", "owner", "start", "end" or "status".
inline constexpr std::string_view plateFieldName(PlateField field) { return infoOf(field).name; }

// The field of that name; none for any other text.
inline std::optional<PlateField> plateFieldNamed(std::string_view name) {
  for (const PlateFieldInfo& info : kPlateFields) {
    if (info.name == name) return info.field;
  }
  return std::nullopt;
}

// Fields that validation reads (plate, card, start, end).
inline constexpr bool isValidatedField(PlateField field) { return infoOf(field).validated; }

// Fields that the search reads (plate, card, owner, status).
inline constexpr bool isSearchedField(PlateField field) { return infoOf(field).searched; }

}  // namespace lpr

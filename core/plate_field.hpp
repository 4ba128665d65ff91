// The six editable fields of a plate record, named once: the enumeration a
// change uses to say which field it touched, the names the page and the
// sort use, the titles of the table, the clipboard, the system CSV and a
// template's header row, the layouts' columns, and which fields validation
// and the search read, with the members that hold them (RecordFields) and
// the two status values. A reader, writer or view of the fields loops over
// kPlateFields rather than spelling them out; a new field is added here
// alone (and in the page's declarations of the core).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lpr {

inline constexpr std::string_view kStatusActive = "Active";
inline constexpr std::string_view kStatusInactive = "Inactive";

struct StatusOption {
  std::string_view value;  // stored and exported
  std::string_view label;  // shown
};
inline constexpr std::array<StatusOption, 2> statusOptions{{
    {kStatusActive, "Activa"},
    {kStatusInactive, "Inactiva"},
}};

// The six fields of a plate record, spelled once: held as texts (the record
// itself, the fields of a new one), as views of texts (PlateRowView) or as
// changes (RowChanges). A new record's status is "Active".
template <class Text>
struct RecordFields {
  Text plate{};
  Text card{};
  Text owner{};
  Text start{};
  Text end{};
  Text status{Text(kStatusActive)};
};

template <class Text>
struct RecordFields<std::optional<Text>> {
  std::optional<Text> plate{};
  std::optional<Text> card{};
  std::optional<Text> owner{};
  std::optional<Text> start{};
  std::optional<Text> end{};
  std::optional<Text> status{};
};

enum class PlateField : std::uint8_t { Plate, Card, Owner, Start, End, Status };

// What a field holds, which decides how it is read from a file and shown.
enum class PlateFieldKind : std::uint8_t {
  Text,      // free text, trimmed where read
  DateTime,  // a date-time text (YYYY-MM-DD HH:MM:SS), empty or "-" for none
  Status,    // "Active" or "Inactive"
};

// Header titles a template may give a field, in the normal form of
// normalizeTitle (import/header_titles.hpp): lower case, accents and
// punctuation gone, single spaces.
inline constexpr std::string_view kPlateTitles[] = {
    "matricula",        "matriculas",          "n matricula",   "no matricula", "num matricula",
    "numero matricula", "numero de matricula", "placa",         "plate",        "plate no",
    "plate number",     "licence plate",       "license plate", "registration"};
inline constexpr std::string_view kCardTitles[] = {
    "tarjeta",           "n tarjeta",           "no tarjeta", "num tarjeta", "numero tarjeta",
    "numero de tarjeta", "tarjeta parking",     "card",       "card no",     "card number",
    "parking card",      "parking card number", "tag"};
inline constexpr std::string_view kOwnerTitles[] = {"propietario",        "titular", "nombre",    "nombre y apellidos",
                                                    "apellidos y nombre", "usuario", "conductor", "owner",
                                                    "owner name",         "name"};
inline constexpr std::string_view kStartTitles[] = {"inicio", "fecha inicio", "fecha de inicio", "f inicio",
                                                    "desde",  "valido desde", "fecha alta",      "fecha de alta",
                                                    "start",  "start time",   "start date",      "valid from"};
inline constexpr std::string_view kEndTitles[] = {"fin",          "fecha fin",
                                                  "fecha de fin", "f fin",
                                                  "hasta",        "valido hasta",
                                                  "caducidad",    "fecha caducidad",
                                                  "vencimiento",  "fecha vencimiento",
                                                  "fecha baja",   "fecha de baja",
                                                  "end",          "end time",
                                                  "end date",     "valid to",
                                                  "valid until",  "expiry"};
inline constexpr std::string_view kStatusTitles[] = {"estado", "activo", "activa", "situacion", "status", "state"};

struct PlateFieldInfo {
  PlateField field;
  std::string_view name;                           // as the page, the JSON and the sort name it
  std::string_view title;                          // the page's column, the clipboard's header
  std::string_view systemTitle;                    // the system CSV's header
  std::size_t templateColumn;                      // cell of the template layout (plate first)
  std::size_t systemColumn;                        // cell of the system layout (row number first)
  std::span<const std::string_view> headerTitles;  // titles a header row may give it
  PlateFieldKind kind;
  bool validated;  // read by validation
  bool searched;   // read by the search
  // Sorted by number where it holds digits only (cards); by text otherwise.
  bool orderedAsNumber = false;
};

// The system CSV's first column, the row's position; no record field.
inline constexpr std::string_view kSystemNumberTitle = "No.";

// Every field, in record order: the order of the table's columns, of the
// system CSV's and of the template's.
inline constexpr std::array<PlateFieldInfo, 6> kPlateFields{{
    {PlateField::Plate, "plate", "Matrícula", "Plate No.", 0, 1, kPlateTitles, PlateFieldKind::Text, true, true},
    {PlateField::Card, "card", "Tarjeta", "Parking Card Number", 1, 2, kCardTitles, PlateFieldKind::Text, true, true,
     true},
    {PlateField::Owner, "owner", "Propietario", "Owner Name", 2, 3, kOwnerTitles, PlateFieldKind::Text, false, true},
    {PlateField::Start, "start", "Inicio", "Start time", 3, 4, kStartTitles, PlateFieldKind::DateTime, true, false},
    {PlateField::End, "end", "Fin", "End time", 4, 5, kEndTitles, PlateFieldKind::DateTime, true, false},
    {PlateField::Status, "status", "Estado", "Status", 5, 6, kStatusTitles, PlateFieldKind::Status, false, true},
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

// The record types, the table and fieldOf agree: a member added to
// RecordFields without its row in kPlateFields (or the other way round), a
// table row out of enumeration order, or a fieldOf case left out fails to
// build here.
namespace field_checks {

// A member that records which table rows reached it.
struct Probe {
  std::size_t reachedBy = 0;
  constexpr Probe() = default;
  constexpr explicit Probe(std::string_view) {}
};

constexpr bool tableInEnumerationOrder() {
  for (std::size_t index = 0; index < kPlateFields.size(); ++index) {
    if (static_cast<std::size_t>(kPlateFields[index].field) != index) return false;
  }
  return true;
}

// Every row reaches a member of its own; with as many members as rows
// (below), fieldOf reaches them all.
constexpr bool fieldOfReachesOneMemberPerField() {
  RecordFields<Probe> probes;
  for (std::size_t index = 0; index < kPlateFields.size(); ++index) {
    Probe& probe = fieldOf(probes, kPlateFields[index].field);
    if (probe.reachedBy != 0) return false;
    probe.reachedBy = index + 1;
  }
  return true;
}

static_assert(tableInEnumerationOrder(), "kPlateFields lists the fields in PlateField order");
static_assert(sizeof(RecordFields<Probe>) == kPlateFields.size() * sizeof(Probe),
              "RecordFields has one member per row of kPlateFields");
static_assert(sizeof(RecordFields<std::optional<std::string>>) ==
                  kPlateFields.size() * sizeof(std::optional<std::string>),
              "RecordFields of changes has one member per row of kPlateFields");
static_assert(fieldOfReachesOneMemberPerField(), "fieldOf gives each field a member of its own");

}  // namespace field_checks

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

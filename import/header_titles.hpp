// Column titles of a template's header row: a cell's title in normal form,
// and the field a title names (the titles are kPlateFields' headerTitles).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/plate_field.hpp"

namespace lpr {

// The title in normal form: trimmed, lower-cased by the Unicode default
// mappings, the accented vowels, ñ and ç made plain letters, every other
// character but a-z, 0-9 and the space removed, runs of spaces made one and
// trimmed again ("Nº Matrícula" gives "n matricula", "Plate No." "plate no").
std::string normalizeTitle(std::string_view text);

// The same, written into `out` (its old text replaced), so that a caller
// testing many cells reuses one buffer.
void normalizeTitleInto(std::string_view text, std::string& out);

// The field whose header titles hold this title in normal form; none for any
// other text.
std::optional<PlateField> fieldOfTitle(std::string_view normalTitle);

}  // namespace lpr

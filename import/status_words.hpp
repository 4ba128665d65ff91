// Status words of a template's status column, read in title normal form
// (header_titles.hpp): a word for inactive gives "Inactive", everything else
// "Active", and a word that is neither known word is worth telling the user.
#pragma once

#include <string_view>

namespace lpr {

struct StatusReading {
  std::string_view status;  // kStatusActive or kStatusInactive
  bool known;               // empty, or a known word for active or inactive
};

// Inactive: inactive, inactiva, inactivo, 0, no, false, falso, baja, de baja,
// desactivada, desactivado, deshabilitada, deshabilitado, bloqueada,
// bloqueado, disabled, blocked, off. Known active words: active, activa,
// activo, 1, si, yes, true, verdadero, alta, de alta, habilitada, habilitado,
// enabled, on.
StatusReading readStatusWord(std::string_view text);

// The status alone.
inline std::string_view normalizeStatus(std::string_view text) { return readStatusWord(text).status; }

}  // namespace lpr

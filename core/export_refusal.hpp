// The two reasons an export stops before anything is written, for the page
// and lpr-convert alike: a list without rows, and rows without a plate.
// Duplicates, odd cards and reversed dates are warnings and never stop it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lpr {

inline constexpr std::string_view kNoRowsToExport = "No hay filas para exportar.";

// The message that refuses the export ("No hay filas para exportar.", or
// missingPlatesText), or the empty text when the list may be exported.
std::string exportRefusal(std::size_t rowCount, std::size_t missingPlates);

}  // namespace lpr

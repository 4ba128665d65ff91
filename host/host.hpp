// The host's start routine: the compiled configuration (package description,
// the window, the page files, the icon) and the services lent to the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lpr::host {

inline constexpr std::string_view productName = "Quorel LPR";
inline constexpr std::string_view productVersion = "0.1.0";
inline constexpr std::string_view productDescription =
    "Convierte la plantilla LPR (XLSX) al CSV del sistema y permite editar matrículas";
inline constexpr std::string_view applicationId = "com.quorel.lpr";

// Starts the program: builds the shell, runs its event loop until the window
// closes, and returns the exit status. `startFile` is imported by the page
// at start, as if chosen in the open dialog.
int start(std::optional<std::string> startFile = std::nullopt);

}  // namespace lpr::host

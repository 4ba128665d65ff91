// Why a save failed, in the user's own words: the common causes (a file
// another program holds, a full disk, no permission) in Spanish, any other
// failure by the system's own description. Shown after "No se pudo guardar".
#pragma once

#include <string>
#include <string_view>

#include "platform/files.hpp"

namespace lpr::platform {

inline constexpr std::string_view kFileInUseReason = "el archivo está abierto en otro programa";
inline constexpr std::string_view kDiskFullReason = "no hay espacio en el disco";
inline constexpr std::string_view kNoPermissionReason = "no tienes permiso para escribir en esa carpeta";

// The reason for a failed save, without a closing full stop: a common
// cause's text (naming the file that kept the complete text, if one did),
// else error.describe().
std::string saveFailureReason(const FileError& error);

}  // namespace lpr::platform

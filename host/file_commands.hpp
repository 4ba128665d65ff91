// The two file commands the page may call, read_file_bytes and
// write_file_text, over the file layer. A failure reaches the page as the
// command's fixed Spanish prefix followed by the failure's description.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.hpp"

namespace lpr::host {

inline constexpr std::string_view readFailurePrefix = "No se pudo leer el archivo: ";
inline constexpr std::string_view saveFailurePrefix = "No se pudo guardar el archivo: ";

// The whole content of the existing regular file at `path`. Pipes, sockets
// and devices are refused at once: the window never waits on one.
platform::Result<platform::FileBytes> readFileBytes(const std::string& path);

// Replaces the content of the file at `path` with `contents`, byte for byte,
// by the file layer's save rules (the old file or the complete new one).
platform::Status writeFileText(const std::string& path, std::string_view contents);

// The texts the page receives for a failed read or save.
std::string readFailureText(const platform::FileError& error);
std::string saveFailureText(const platform::FileError& error);

}  // namespace lpr::host

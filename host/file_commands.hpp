// The two file commands the page may call: read one file's bytes, write one
// text to one file. Plain POSIX C++; the failure texts are the ones the page
// receives as the rejection of its call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lpr::host {

inline constexpr std::string_view readFailurePrefix = "No se pudo leer el archivo: ";
inline constexpr std::string_view saveFailurePrefix = "No se pudo guardar el archivo: ";

// Either a value or the full failure text (prefix included).
template <typename Value>
struct FileOutcome {
    Value value{};
    std::string error;
    bool ok() const { return error.empty(); }
};

struct Nothing {};

// The whole content of the existing file at `path`, read from its start.
FileOutcome<std::vector<std::uint8_t>> readFileBytes(std::string_view path);

// Replaces the content of the file at `path` with `contents`, byte for byte.
// The new content goes to a temporary file beside the target, which is synced
// and renamed over it, so a failed save leaves the old file as it was. A
// symbolic link is followed to the file it names; permission bits are kept.
FileOutcome<Nothing> writeFileText(std::string_view path, std::string_view contents);

// "<system text> (os error N)" for an errno value.
std::string describeSystemError(int code);

}  // namespace lpr::host

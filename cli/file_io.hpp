// File access for lpr-convert: whole-file reads, and writes that leave either
// the old file or the complete new one, never a part.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lpr::cli {

// A failed system call: the system's text for the error and its number.
struct SystemError {
  std::string text;
  int code = 0;
};

// "<system text> (os error N)".
std::string describe(const SystemError& error);

// The whole content of a file, or the error that stopped the read. A regular
// file is read straight into a buffer of its size, left uninitialised
// before the read.
struct ReadResult {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
  std::optional<SystemError> error;

  std::span<const std::uint8_t> bytes() const { return {data.get(), size}; }
  void release() {
    data.reset();
    size = 0;
  }
};
ReadResult readWholeFile(const std::string& path);

// The size of a regular file; 0 for anything else or on failure.
std::uint64_t fileSize(const std::string& path);

// Output produced piece by piece: the producer hands each piece to `write`,
// which returns false once writing has failed; the producer then stops and
// returns false.
using ContentWriter = std::function<bool(std::string_view piece)>;
using ContentProducer = std::function<bool(const ContentWriter& write)>;

// Writes the content to a temporary file in the target's folder, flushes it
// to disk and renames it over the target. An existing target keeps its
// permission bits; a new one gets the default ones. On failure the temporary
// file is removed and the target is as it was. Devices and pipes are
// written in place.
std::optional<SystemError> writeFileAtomically(const std::string& path, const ContentProducer& produce);
std::optional<SystemError> writeFileAtomically(const std::string& path, std::string_view contents);

// Writes the content to standard output and flushes it.
std::optional<SystemError> writeStandardOutput(const ContentProducer& produce);
std::optional<SystemError> writeStandardOutput(std::string_view contents);

// The part of a path after its last "/" or "\"; the whole path without either.
std::string_view baseName(std::string_view path);

// True when both paths name the same existing file.
bool isSameFile(const std::string& left, const std::string& right);

}  // namespace lpr::cli

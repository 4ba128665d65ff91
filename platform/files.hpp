// The file layer of lpr-convert and the desktop program: whole-file reads,
// saves that leave either the old file or the complete new one, and the
// system's error code with its text. Paths are UTF-8 texts; each system has
// its own implementation file (files_posix.cpp, files_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace lpr::platform {

// Why a file operation failed: the system's error code and its text, or,
// for a failure the system gives no code for, code 0 and a short fixed text.
struct FileError {
  FileError() = default;
  FileError(int systemCode, std::string systemText) : code(systemCode), text(std::move(systemText)) {}

  int code = 0;
  std::string text;  // the system's message, without trailing white space
  // Set when a failed save kept the complete new text in a file of its own.
  std::string keptIn;

  // "<text> (os error N)", or the text alone when there is no code; a kept
  // text is named after <text>.
  std::string describe() const;
};

// The causes of a failure that the user is told in their own words.
enum class FailureCause {
  other,
  fileInUse,     // another program holds the file open without sharing it
  diskFull,      // no room left on the disk (or in the user's quota)
  noPermission,  // the user may not write there, or the disk is read-only
};

// The cause of `error`, by its system code.
FailureCause failureCause(const FileError& error);

// Fixed texts of failures that carry no system code.
inline constexpr std::string_view kOutOfMemoryText = "out of memory";
inline constexpr std::string_view kShortWriteText = "failed to write whole buffer";
inline constexpr std::string_view kNulInPathText = "paths passed to the system cannot contain NULs";

// No limit on what a whole read takes.
inline constexpr std::uint64_t kAnySize = UINT64_MAX;

// The error of a read refused because the file holds more than `largest`
// bytes (a fixed text, code 0).
FileError tooLargeError(std::uint64_t largest);

// The error for a system code, with the system's own text for it.
FileError systemError(int code);

// A value, or the error that stopped it from being made.
template <typename Value>
class [[nodiscard]] Result {
 public:
  Result(Value value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(FileError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  Value& value() { return std::get<0>(state_); }
  const Value& value() const { return std::get<0>(state_); }
  const FileError& error() const { return std::get<1>(state_); }

 private:
  std::variant<Value, FileError> state_;
};

// Success without a value.
struct Done {};
using Status = Result<Done>;

// A whole file's content: one block of exactly its size, left uninitialised
// until the read fills it, movable without copying.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(std::unique_ptr<std::uint8_t[]> data, std::size_t size) : data_(std::move(data)), size_(size) {}

  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Frees the content at once.
  void release() {
    data_.reset();
    size_ = 0;
  }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

// Which kinds of file a read accepts.
enum class ReadableKinds {
  // Anything that can be opened and read to its end: files, pipes, devices.
  any,
  // Regular files only. Pipes, sockets and devices are refused at once,
  // without waiting for a writer, so the caller can never hang on one.
  regularFilesOnly,
};

// The whole content of the existing file at `path`, read from its start. A
// file that grows while it is read is read to its new end. A file of more
// than `largest` bytes is refused (tooLargeError): a regular file from its
// size, before a byte is read, anything else once it has given that much.
Result<FileBytes> readWholeFile(const std::string& path, ReadableKinds kinds = ReadableKinds::any,
                                std::uint64_t largest = kAnySize);

#if !defined(_WIN32)
// An open regular file, with its size when it was opened; closed with the
// object unless its descriptor was handed on.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  OpenFile(OpenFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)), size_(other.size_) {}
  OpenFile& operator=(OpenFile&& other) noexcept;
  ~OpenFile();

  int descriptor() const { return descriptor_; }
  std::uint64_t size() const { return size_; }
  // Hands the descriptor on; the caller closes it.
  int release() { return std::exchange(descriptor_, -1); }

 private:
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
};

// The regular file at `path`, opened as readWholeFile opens it for
// ReadableKinds::regularFilesOnly: anything else is refused at once, and so
// is a file of more than `largest` bytes.
Result<OpenFile> openRegularFile(const std::string& path, std::uint64_t largest = kAnySize);

// The whole content of an open file, read from its start; refused as the
// path's read is when it holds more than `largest` bytes (it may have grown
// since it was opened).
Result<FileBytes> readWholeFile(OpenFile& file, std::uint64_t largest = kAnySize);
#endif

// The size of a regular file; 0 for anything else or on failure.
std::uint64_t fileSize(const std::string& path);

// The size of the regular file at `path` if it is the user's own, found
// without following a link there; nothing for a link, another user's file,
// anything but a regular file, or no file. (On Windows "the user's own" is
// a file whose owner is the user, or the Administrators group that owns
// what an administrator makes.)
std::optional<std::uint64_t> ownRegularFileSize(const std::string& path);

// True when both paths name the same existing file (after links).
bool isSameFile(const std::string& left, const std::string& right);

// Output made piece by piece: the producer hands each piece to `write`,
// which returns false once writing has failed; the producer then stops and
// returns false. A producer that returns false on its own is a failure too.
using ContentWriter = std::function<bool(std::string_view piece)>;
using ContentProducer = std::function<bool(const ContentWriter& write)>;

// A producer for content held whole in memory.
ContentProducer wholeContent(std::string_view contents);

// What a save does with a named pipe that nobody reads yet.
enum class PipeWithoutReader {
  refuse,  // fail at once (a window must never wait)
  wait,    // wait for a reader, as a command-line tool does
};

// Replaces the content of the file at `path` with what `produce` gives.
//  - Links are followed: the file a symbolic link names is the one saved.
//  - A target the user may not write is refused before anything changes.
//  - A regular file is replaced whole: the content goes to a temporary file
//    with a short name in the target's folder, is flushed to disk, and is
//    renamed over the target, which keeps its owner and permission bits. If
//    no temporary file can be made there, the save fails and the target is
//    left as it was.
//  - A regular file with more than one name (hard links) stays the same
//    file: the complete content is first staged and flushed in a temporary
//    file beside it, room for it is reserved in the target, and only then is
//    it copied into the target. Should that copy fail half-way, the staged
//    text is renamed over the saved name, so that name holds the complete
//    new text; if even that fails, the staged file is kept and named in the
//    error text.
//  - Devices and pipes are written in place.
// On failure nothing is left behind but what the last rule says.
Status saveFile(const std::string& path, const ContentProducer& produce,
                PipeWithoutReader pipes = PipeWithoutReader::refuse);
Status saveFile(const std::string& path, std::string_view contents,
                PipeWithoutReader pipes = PipeWithoutReader::refuse);

// Saves a file of the program's own, for the user alone: the content goes
// to a new file beside `path`, readable and writable by the user only
// (0600; on Windows the folder's access rules), flushed, and renamed over
// `path`. Whatever the name held is replaced, never followed or written
// into: a link there is replaced by the file, not the file it names. For a
// folder only the user may change (see isPrivateFolder).
Status savePrivateFile(const std::string& path, std::string_view contents);

// Writes the content to standard output and flushes it.
Status writeStandardOutput(const ContentProducer& produce);

// The part of a path after its last "/" (or "\" on Windows, and either on
// any system for names that came from there); the whole path without one.
std::string_view baseName(std::string_view path);

}  // namespace lpr::platform

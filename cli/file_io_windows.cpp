// Windows file access for lpr-convert: wide-character calls, so any Unicode
// path works, and the system's own error texts.
#include "cli/file_io.hpp"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/random.hpp"
#include "platform/windows_error.hpp"
#include "platform/windows_text.hpp"

namespace lpr::cli {
namespace {

// Reads, measures, compares and writes files through the Windows API; a failed call becomes a
// SystemError or, in the queries, a false or zero answer. Content to write comes from a producer:
// produceInto passes its pieces to writeAll and keeps the failure. writeFileAtomically picks the
// route, writeInPlace for devices and pipes, otherwise a temporary file that is flushed, closed
// and only then put in the target's place. Handle closes what is still open on an early return.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

SystemError windowsError(DWORD code) {
  return SystemError{platform::windowsErrorText(code), static_cast<int>(code)};
}

// Must run right after the failed call: a later system call, even a successful one, may overwrite
// the thread's error code.
SystemError lastError() {
  return windowsError(GetLastError());
}

// A path the system calls can take: UTF-16, and never with a NUL inside.
std::optional<std::wstring> widePath(const std::string& path, SystemError& error) {
  auto wide = platform::toWide(path);
  if (!wide) {
    // Every path that toWide refuses gets this one error, whatever the reason.
    error = windowsError(ERROR_NO_UNICODE_TRANSLATION);
    return std::nullopt;
  }
  return wide;
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Forgets the handle even when closing fails, so the destructor never closes it twice. With
  // nothing open it returns true.
  bool close() {
    if (!valid()) return true;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Writes every byte; a write that stores nothing is reported as the system's
// error, or as ERROR_HANDLE_DISK_FULL when the system gave none.
std::optional<SystemError> writeAll(HANDLE file, std::string_view contents) {
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    // WriteFile takes a 32-bit count, so large pieces go out at most 1 GiB at a time: 2.5 GiB
    // takes at least three calls.
    const DWORD chunk = left > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, p, chunk, &written, nullptr)) return lastError();
    if (written == 0) return windowsError(ERROR_HANDLE_DISK_FULL);
    p += written;
    left -= written;
  }
  return std::nullopt;
}

// A write failure wins over the producer's own answer, even if that is true. A producer that gives
// up without one is reported as ERROR_WRITE_FAULT, so incomplete content never counts as success.
std::optional<SystemError> produceInto(HANDLE file, const ContentProducer& produce) {
  std::optional<SystemError> failure;
  const bool done = produce([&](std::string_view piece) {
    failure = writeAll(file, piece);
    return !failure;
  });
  if (failure) return failure;
  if (!done) return windowsError(ERROR_WRITE_FAULT);
  return std::nullopt;
}

// The producer holds only a view: the text must outlive it.
ContentProducer whole(std::string_view contents) {
  return [contents](const ContentWriter& write) { return write(contents); };
}

// The first call counts the closing NUL, the second does not: "out.csv" in C:\data needs 16, then
// gives 15. A second result that does not fit, as when the current folder changed in between,
// leaves the path as given.
std::wstring fullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring out(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, out.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  out.resize(length);
  return out;
}

// The separator is dropped, so "C:\out.csv" gives "C:"; temporaryName puts a backslash back.
std::wstring folderOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring(L".") : path.substr(0, separator);
}

// C:\data\out.csv becomes C:\data\.out.csv.tmp- and 16 hex digits, two per random byte. Staying in
// the target's folder keeps the final rename within one volume.
std::wstring temporaryName(const std::wstring& target) {
  std::uint8_t random[8] = {};
  platform::fillRandom(random, sizeof(random));
  std::wstring suffix = L".tmp-";
  for (const std::uint8_t byte : random) {
    suffix += L"0123456789abcdef"[byte >> 4];
    suffix += L"0123456789abcdef"[byte & 15];
  }
  const std::size_t separator = target.find_last_of(L"\\/");
  const std::wstring name = separator == std::wstring::npos ? target : target.substr(separator + 1);
  return folderOf(target) + L"\\." + name + suffix;
}

// Devices and pipes (NUL, CON, a named pipe) cannot be replaced by a
// rename: they are written in place.
bool isDeviceOrPipe(const std::wstring& path) {
  // Access 0 asks for no right to the content, and backup semantics lets a folder be opened too. A
  // path that cannot be opened, such as a new file's, counts as an ordinary file.
  Handle probe(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!probe.valid()) return false;
  const DWORD type = GetFileType(probe.get());
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

// There is no temporary copy here: pieces written before a failure have already reached the device
// or pipe.
std::optional<SystemError> writeInPlace(const std::wstring& path, const ContentProducer& produce) {
  Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (!file.valid()) return lastError();
  if (auto error = produceInto(file.get(), produce)) return error;
  // Closed by hand because the destructor would drop an error from closing.
  if (!file.close()) return lastError();
  return std::nullopt;
}

// The contents of info count only when this returns true; a missing file or an unusable path gives
// false.
bool fileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  SystemError ignored;
  const auto wide = widePath(path, ignored);
  if (!wide) return false;
  Handle file(CreateFileW(wide->c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() && GetFileInformationByHandle(file.get(), &info) != 0;
}

}  // namespace

std::string describe(const SystemError& error) {
  return error.text + " (os error " + std::to_string(error.code) + ")";
}

ReadResult readWholeFile(const std::string& path) {
  ReadResult result;
  SystemError error;
  const auto wide = widePath(path, error);
  if (!wide) {
    result.error = error;
    return result;
  }
  Handle file(CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (!file.valid()) {
    result.error = lastError();
    return result;
  }
  // The size is a first estimate: one byte more shows a file that grew
  // meanwhile, and is read on.
  std::size_t capacity = std::size_t{1} << 16;
  LARGE_INTEGER size{};
  // Pipes, consoles and files that report size 0 keep the 64 KiB start and grow by doubling.
  if (GetFileType(file.get()) == FILE_TYPE_DISK && GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    capacity = static_cast<std::size_t>(size.QuadPart) + 1;
  }
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[capacity]);
  if (!buffer) {
    result.error = windowsError(ERROR_NOT_ENOUGH_MEMORY);
    return result;
  }
  std::size_t filled = 0;
  for (;;) {
    // A file of 1000 bytes gets room for 1001: one read may bring all 1000, the next finds the end
    // with one byte to spare, and nothing is copied. Only a full buffer is doubled.
    if (filled == capacity) {
      std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow) std::uint8_t[capacity * 2]);
      if (!larger) {
        result.error = windowsError(ERROR_NOT_ENOUGH_MEMORY);
        return result;
      }
      std::memcpy(larger.get(), buffer.get(), filled);
      buffer = std::move(larger);
      capacity *= 2;
    }
    const std::size_t room = capacity - filled;
    const DWORD ask = room > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(room);
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer.get() + filled, ask, &got, nullptr)) {
      const DWORD code = GetLastError();
      if (code == ERROR_BROKEN_PIPE) break;  // the writer of a pipe has finished
      result.error = windowsError(code);
      return result;
    }
    if (got == 0) break;
    filled += got;
  }
  // Set only on success: after an error, data is null and size 0, never a partial content.
  result.data = std::move(buffer);
  result.size = filled;
  return result;
}

std::uint64_t fileSize(const std::string& path) {
  SystemError ignored;
  const auto wide = widePath(path, ignored);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!wide || !GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return 0;
  }
  // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301.
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::optional<SystemError> writeFileAtomically(const std::string& requestedPath, const ContentProducer& produce) {
  SystemError error;
  const auto wide = widePath(requestedPath, error);
  if (!wide) return error;
  if (isDeviceOrPipe(*wide)) return writeInPlace(*wide, produce);

  const std::wstring target = fullPath(*wide);
  const std::wstring temporary = temporaryName(target);
  // CREATE_NEW fails if the name is taken, so no other file is overwritten. That failure returns
  // without deleting anything, since nothing was created here.
  Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return lastError();
  // The file was opened without sharing, so it must be closed before it can be deleted. The error
  // arrives as an argument, read before these two calls can change the last error code.
  const auto fail = [&](SystemError failure) {
    file.close();
    DeleteFileW(temporary.c_str());
    return failure;
  };
  if (auto failure = produceInto(file.get(), produce)) return fail(*failure);
  // Flushed before the rename, so that the target's name is not given to data still waiting in the
  // system's cache.
  if (!FlushFileBuffers(file.get())) return fail(lastError());
  // The unshared handle would also block the replacement below.
  if (!file.close()) return fail(lastError());

  // An existing file is replaced keeping its attributes and security; the
  // replacement fails, leaving it whole, when it is read-only or locked.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr)) {
      return std::nullopt;
    }
    const DWORD code = GetLastError();
    // The target vanished after the attribute check: carry on as for a new file. Any other error
    // ends the attempt.
    if (code != ERROR_FILE_NOT_FOUND) return fail(windowsError(code));
  }
  // Also reached when the target is a folder, which a move cannot replace: the call fails and the
  // temporary file is removed.
  if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(lastError());
  }
  return std::nullopt;
}

std::optional<SystemError> writeFileAtomically(const std::string& path, std::string_view contents) {
  return writeFileAtomically(path, whole(contents));
}

// Failures of the stream carry errno and the C library's text, not a Windows error code.
std::optional<SystemError> writeStandardOutput(const ContentProducer& produce) {
  std::optional<SystemError> failure;
  const bool done = produce([&](std::string_view piece) {
    if (std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size()) return true;
    failure = SystemError{std::strerror(errno), errno};
    return false;
  });
  if (failure) return failure;
  if (!done) return windowsError(ERROR_WRITE_FAULT);
  // fwrite may only have filled the buffer, so a full disk or closed pipe can first show here.
  if (std::fflush(stdout) != 0) return SystemError{std::strerror(errno), errno};
  return std::nullopt;
}

std::optional<SystemError> writeStandardOutput(std::string_view contents) {
  return writeStandardOutput(whole(contents));
}

// A path that ends in a separator gives an empty name.
std::string_view baseName(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Volume serial number and file index together identify a file, so two hard links to it compare
// equal. If either file cannot be opened the answer is false, as for an output not yet created.
bool isSameFile(const std::string& left, const std::string& right) {
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  return fileIdentity(left, a) && fileIdentity(right, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace lpr::cli

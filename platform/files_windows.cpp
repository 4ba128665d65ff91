// The file layer on Windows: wide-character calls, so any Unicode path
// works; saves through a temporary file beside the target, flushed, then put
// in its place with ReplaceFileW (which keeps the target's attributes and
// security) or MoveFileExW; the system's own error texts.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "platform/files.hpp"
#include "platform/read_to_end.hpp"
#include "platform/random.hpp"
#include "platform/windows_error.hpp"
#include "platform/windows_owner.hpp"
#include "platform/windows_text.hpp"

namespace lpr::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A single read or write asks for at most this much.
constexpr DWORD kLargestTransfer = DWORD{1} << 30;
// The staged copy into a file with several names goes in pieces this big.
constexpr DWORD kCopyPieceBytes = DWORD{1} << 20;

FileError lastError() { return systemError(static_cast<int>(GetLastError())); }

FileError fixedError(std::string_view text) { return FileError{0, std::string(text)}; }

// Closes a handle when it goes out of scope, unless closed before.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes now; 0 or the system's error code.
  DWORD close() {
    if (!valid()) return 0;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed ? 0 : GetLastError();
  }

 private:
  HANDLE handle_;
};

// The path in UTF-16; a NUL inside, or bytes that are not UTF-8, fail.
Result<std::wstring> widePath(const std::string& path) {
  if (path.find('\0') != std::string::npos) return fixedError(kNulInPathText);
  auto wide = toWide(path);
  if (!wide) return systemError(ERROR_NO_UNICODE_TRANSLATION);
  return std::move(*wide);
}

HANDLE openExisting(const std::wstring& path, DWORD access) {
  return CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Writes every byte. 0, the system's code, or -1 when it took no byte.
long long writeAll(HANDLE file, std::string_view bytes) {
  const char* next = bytes.data();
  std::size_t remaining = bytes.size();
  while (remaining > 0) {
    const DWORD piece = remaining < kLargestTransfer ? static_cast<DWORD>(remaining) : kLargestTransfer;
    DWORD written = 0;
    if (!WriteFile(file, next, piece, &written, nullptr)) return GetLastError();
    if (written == 0) return -1;
    next += written;
    remaining -= written;
  }
  return 0;
}

FileError writeError(long long code) {
  return code == -1 ? fixedError(kShortWriteText) : systemError(static_cast<int>(code));
}

Status produceInto(HANDLE file, const ContentProducer& produce) {
  long long failure = 0;
  const bool done = produce([&](std::string_view piece) {
    failure = writeAll(file, piece);
    return failure == 0;
  });
  if (failure != 0) return writeError(failure);
  if (!done) return systemError(ERROR_WRITE_FAULT);
  return Done{};
}

std::wstring fullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring out(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, out.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  out.resize(length);
  return out;
}

// The path of the file an open handle reaches, links followed.
std::optional<std::wstring> finalPath(HANDLE file) {
  const DWORD needed = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (needed == 0) return std::nullopt;
  std::wstring out(needed, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(file, out.data(), needed, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= needed) return std::nullopt;
  out.resize(length);
  return out;
}

std::wstring folderOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring(L".") : path.substr(0, separator);
}

// A new, empty file in `folder` with a short name no other file has
// (".lpr-" and eight letters, as on other systems).
HANDLE createTemporaryFile(const std::wstring& folder, std::wstring& path) {
  static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint8_t random[8];
    if (!fillRandom(random, sizeof random)) {
      for (std::uint8_t& byte : random) byte = static_cast<std::uint8_t>(std::rand());
    }
    path = folder + L"\\.lpr-";
    for (const std::uint8_t byte : random) path += kLetters[byte % (sizeof kLetters / sizeof kLetters[0] - 1)];
    path += L".tmp";
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// Copies the staged file's content over the start of the target and cuts
// the target there. 0, the system's code, or -1 for a write that took nothing.
long long copyContent(HANDLE from, HANDLE to) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyPieceBytes]);
  if (!buffer) return ERROR_NOT_ENOUGH_MEMORY;
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN) || !SetFilePointerEx(to, start, nullptr, FILE_BEGIN)) {
    return GetLastError();
  }
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, buffer.get(), kCopyPieceBytes, &got, nullptr)) return GetLastError();
    if (got == 0) break;
    if (const long long code = writeAll(to, std::string_view(buffer.get(), got))) return code;
  }
  if (!SetEndOfFile(to) || !FlushFileBuffers(to)) return GetLastError();
  return 0;
}

const char* kindOf(DWORD type) {
  if (type == FILE_TYPE_PIPE) return "a named pipe";
  if (type == FILE_TYPE_CHAR) return "a device";
  return "not a regular file";
}

}  // namespace

FileError systemError(int code) { return FileError{code, windowsErrorText(static_cast<std::uint32_t>(code))}; }

FailureCause failureCause(const FileError& error) {
  switch (static_cast<DWORD>(error.code)) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FailureCause::fileInUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FailureCause::diskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return FailureCause::noPermission;
    default:
      return FailureCause::other;
  }
}

Result<FileBytes> readWholeFile(const std::string& path, ReadableKinds kinds, std::uint64_t largest) {
  Result<std::wstring> wide = widePath(path);
  if (!wide) return wide.error();
  Handle file(CreateFileW(wide.value().c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (!file.valid()) return lastError();
  const DWORD type = GetFileType(file.get());
  if (kinds == ReadableKinds::regularFilesOnly && type != FILE_TYPE_DISK) {
    return fixedError(std::string("not a file that can be read whole: the path names ") + kindOf(type));
  }
  // The size is a first estimate: one byte more shows a file that grew
  // meanwhile, which is read on.
  LARGE_INTEGER size{};
  const std::uint64_t expected = type == FILE_TYPE_DISK && GetFileSizeEx(file.get(), &size) && size.QuadPart > 0
                                     ? static_cast<std::uint64_t>(size.QuadPart)
                                     : 0;
  return readToEnd(
      expected,
      [&file](std::uint8_t* into, std::size_t room) -> Result<std::size_t> {
        DWORD got = 0;
        if (!ReadFile(file.get(), into, room < kLargestTransfer ? static_cast<DWORD>(room) : kLargestTransfer, &got,
                      nullptr)) {
          // The writer of a pipe has finished: that is its end.
          if (GetLastError() == ERROR_BROKEN_PIPE) return std::size_t{0};
          return lastError();
        }
        return std::size_t{got};
      },
      largest);
}

std::uint64_t fileSize(const std::string& path) {
  const auto wide = toWide(path);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!wide || !GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return 0;
  }
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::optional<std::uint64_t> ownRegularFileSize(const std::string& path) {
  const auto wide = toWide(path);
  if (!wide || path.find('\0') != std::string::npos) return std::nullopt;
  // The name itself is opened, even when it is a link or another reparse point.
  Handle file(CreateFileW(wide->c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info)) {
    return std::nullopt;
  }
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return std::nullopt;
  if (!ownedByThisUser(file.get())) return std::nullopt;
  return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

bool isSameFile(const std::string& left, const std::string& right) {
  const auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    const auto wide = toWide(path);
    if (!wide) return false;
    Handle file(openExisting(*wide, 0));
    return file.valid() && GetFileInformationByHandle(file.get(), &info) != 0;
  };
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  return identity(left, a) && identity(right, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

Status saveFile(const std::string& path, const ContentProducer& produce, PipeWithoutReader) {
  Result<std::wstring> wide = widePath(path);
  if (!wide) return wide.error();
  std::wstring target = fullPath(wide.value());

  // Open the target as it stands, without cutting it, to learn whether it
  // may be written at all (read-only, locked, a folder) before anything
  // changes, and what it is.
  Handle existing(openExisting(target, GENERIC_WRITE));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!existing.valid()) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) return systemError(static_cast<int>(code));
  } else {
    if (GetFileType(existing.get()) != FILE_TYPE_DISK) {
      // Devices and pipes cannot be replaced: written as they are.
      if (Status written = produceInto(existing.get(), produce); !written) return written;
      if (const DWORD code = existing.close()) return systemError(static_cast<int>(code));
      return Done{};
    }
    if (!GetFileInformationByHandle(existing.get(), &info)) return lastError();
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return systemError(ERROR_ACCESS_DENIED);
    // A link saves the file it names.
    if (auto reached = finalPath(existing.get())) target = std::move(*reached);
  }

  std::wstring temporaryPath;
  Handle temporary(createTemporaryFile(folderOf(target), temporaryPath));
  if (!temporary.valid()) return lastError();
  const auto abandon = [&](FileError error) -> Status {
    temporary.close();
    DeleteFileW(temporaryPath.c_str());
    return error;
  };
  if (Status written = produceInto(temporary.get(), produce); !written) return abandon(written.error());
  if (!FlushFileBuffers(temporary.get())) return abandon(lastError());

  if (existing.valid() && info.nNumberOfLinks > 1) {
    // A file with several names stays the same file: the flushed text is
    // copied into it. Should the copy fail part-way, the complete text takes
    // the saved name; failing that, it stays and the error names it.
    const long long code = copyContent(temporary.get(), existing.get());
    if (code == 0) {
      temporary.close();
      DeleteFileW(temporaryPath.c_str());
      return Done{};
    }
    FileError error = writeError(code);
    existing.close();
    temporary.close();
    if (!MoveFileExW(temporaryPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      error.keptIn = toUtf8(temporaryPath);
    }
    return error;
  }

  const bool targetExists = existing.valid();
  existing.close();
  if (const DWORD code = temporary.close()) return abandon(systemError(static_cast<int>(code)));
  if (targetExists) {
    // Neither a read-only nor a locked file is replaced: the old file stays whole.
    if (ReplaceFileW(target.c_str(), temporaryPath.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr)) {
      return Done{};
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) return abandon(systemError(static_cast<int>(code)));
  }
  if (!MoveFileExW(temporaryPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return abandon(lastError());
  }
  return Done{};
}

Status saveFile(const std::string& path, std::string_view contents, PipeWithoutReader pipes) {
  return saveFile(path, wholeContent(contents), pipes);
}

Status savePrivateFile(const std::string& path, std::string_view contents) {
  Result<std::wstring> wide = widePath(path);
  if (!wide) return wide.error();
  const std::wstring target = fullPath(wide.value());
  std::wstring temporaryPath;
  // A new file takes the access rules its folder hands down.
  Handle temporary(createTemporaryFile(folderOf(target), temporaryPath));
  if (!temporary.valid()) return lastError();
  const auto abandon = [&](FileError error) -> Status {
    temporary.close();
    DeleteFileW(temporaryPath.c_str());
    return error;
  };
  if (Status written = produceInto(temporary.get(), wholeContent(contents)); !written) return abandon(written.error());
  if (!FlushFileBuffers(temporary.get())) return abandon(lastError());
  if (const DWORD code = temporary.close()) return abandon(systemError(static_cast<int>(code)));
  // A rename replaces the name, a link there included, never what it names.
  if (!MoveFileExW(temporaryPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return abandon(lastError());
  }
  return Done{};
}

Status writeStandardOutput(const ContentProducer& produce) {
  bool failed = false;
  const bool done = produce([&](std::string_view piece) {
    if (std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size()) return true;
    failed = true;
    return false;
  });
  // The C runtime keeps the system's code of a failed write.
  const auto runtimeError = [] {
    return systemError(_doserrno != 0 ? static_cast<int>(_doserrno) : ERROR_WRITE_FAULT);
  };
  if (failed || !done) return runtimeError();
  if (std::fflush(stdout) != 0) return runtimeError();
  return Done{};
}

}  // namespace lpr::platform

// File locks on Windows: the file opened without sharing, so no other open
// succeeds while the handle lives; the system closes it when the process
// dies. The removal marks the open file for deletion before closing it.
#include <windows.h>

#include "platform/file_lock.hpp"
#include "platform/windows_owner.hpp"
#include "platform/windows_text.hpp"

namespace lpr::platform {

void FileLock::release() {
  if (handle_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

Status FileLock::releaseAndRemove() {
  if (handle_ == -1) return Done{};
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  const bool marked = SetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), FileDispositionInfo, &disposition,
                                                 sizeof disposition) != 0;
  const DWORD failure = marked ? 0 : GetLastError();
  release();
  if (failure != 0) return systemError(static_cast<int>(failure));
  return Done{};
}

Result<FileLock> lockFile(const std::string& path, LockFileOpening opening) {
  if (path.find('\0') != std::string::npos) return FileError{0, std::string(kNulInPathText)};
  const auto wide = toWide(path);
  if (!wide) return systemError(ERROR_NO_UNICODE_TRANSLATION);
  // A link or other reparse point in the lock's place is opened itself,
  // never followed.
  HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | READ_CONTROL, 0, nullptr,
                            opening == LockFileOpening::newOnly ? CREATE_NEW : OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION) return FileLock();
    return systemError(static_cast<int>(code));
  }
  FileLock lock(reinterpret_cast<std::intptr_t>(file), path);
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      !ownedByThisUser(file)) {
    return FileError{0, "not a lock file of this user's"};
  }
  return lock;
}

}  // namespace lpr::platform

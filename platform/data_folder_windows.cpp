// The user's data folder on Windows: the program's folder in the local
// application data (%LOCALAPPDATA%), through wide-character calls so that
// any user name works.
#include <windows.h>

#include <cwchar>
#include <cstdlib>

#include "platform/data_folder.hpp"
#include "platform/windows_owner.hpp"
#include "platform/windows_text.hpp"

namespace lpr::platform {

Result<std::string> userDataFolder() {
  const wchar_t* localData = _wgetenv(L"LOCALAPPDATA");
  // An unset variable and an empty one fail alike; the empty test also keeps folder.back() below
  // from being called on an empty string.
  if (localData == nullptr || localData[0] == L'\0') return FileError{0, "no local application data folder"};
  std::wstring folder = localData;
  if (folder.back() != L'\\') folder.push_back(L'\\');
  folder += L"Quorel LPR";
  // CreateDirectoryW makes only the last folder of a path, so a missing parent comes back as an
  // error.
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return systemError(static_cast<int>(GetLastError()));
  }
  return toUtf8(folder) + "\\";
}

Result<bool> isPrivateFolder(const std::string& folder) {
  const auto wide = toWide(folder);
  if (!wide) return systemError(ERROR_NO_UNICODE_TRANSLATION);
  // The folder itself, a junction or link there included, never what it leads to.
  HANDLE handle = CreateFileW(wide->c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return systemError(static_cast<int>(GetLastError()));
  BY_HANDLE_FILE_INFORMATION info{};
  // The attributes are tested only once the query has succeeded and filled info.
  const bool folderItself = GetFileInformationByHandle(handle, &info) &&
                            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  // Asked through the same open handle, so the owner and the attributes belong to one object even
  // if the name is given to another meanwhile; the handle must stay open until here.
  const bool owned = folderItself && ownedByThisUser(handle);
  CloseHandle(handle);
  return owned;
}

Status removeFile(const std::string& path) {
  const auto wide = toWide(path);
  if (!wide) return systemError(ERROR_NO_UNICODE_TRANSLATION);
  if (!DeleteFileW(wide->c_str())) {
    const DWORD code = GetLastError();
    // A missing file and a missing folder on the way to it both count as already removed.
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) return systemError(static_cast<int>(code));
  }
  return Done{};
}

}  // namespace lpr::platform

// The user's data folder on Windows: the program's folder in the local
// application data (%LOCALAPPDATA%), through wide-character calls so that
// any user name works.
#include <windows.h>

#include <cwchar>
#include <cstdlib>

#include "platform/data_folder.hpp"
#include "platform/windows_text.hpp"

namespace lpr::platform {

Result<std::string> userDataFolder() {
  const wchar_t* localData = _wgetenv(L"LOCALAPPDATA");
  if (localData == nullptr || localData[0] == L'\0') return FileError{0, "no local application data folder"};
  std::wstring folder = localData;
  if (folder.back() != L'\\') folder.push_back(L'\\');
  folder += L"Quorel LPR";
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return systemError(static_cast<int>(GetLastError()));
  }
  return toUtf8(folder) + "\\";
}

Status removeFile(const std::string& path) {
  const auto wide = toWide(path);
  if (!wide) return systemError(ERROR_NO_UNICODE_TRANSLATION);
  if (!DeleteFileW(wide->c_str())) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) return systemError(static_cast<int>(code));
  }
  return Done{};
}

}  // namespace lpr::platform

// The browser window on Windows: Microsoft Edge in app mode (found through
// its "App Paths" key) on the start page, with a profile folder of its own
// in the user's temporary folder ("QuorelLPR-<pid>-<random>"), removed when
// the program ends and, when a program ended without removing its own, at
// the next start; the program ends with that browser. Without Edge, the default browser, and the program ends
// when the page has stopped calling in. The system's open and save dialogs
// and its hand-over of addresses.
#include <windows.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>

#include "host/browser/browser_window.hpp"
#include "platform/random.hpp"
#include "platform/windows_text.hpp"

#include <chrono>
#include <filesystem>
#include <thread>

namespace lpr::host {
namespace {

using platform::toUtf8;

std::wstring wide(const std::string& text) { return platform::toWide(text).value_or(std::wstring()); }

// The default value of Edge's App Paths key, the user's first.
std::optional<std::wstring> edgePath() {
  constexpr const wchar_t* key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    wchar_t value[MAX_PATH * 2] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS && value[0] != L'\0') {
      return std::wstring(value);
    }
  }
  return std::nullopt;
}

std::wstring temporaryFolder() {
  wchar_t temporary[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temporary);
  return temporary;
}

constexpr std::wstring_view profilePrefix = L"QuorelLPR-";

std::wstring profileFolder() {
  std::uint8_t random[8] = {};
  platform::fillRandom(random, sizeof random);
  std::wstring folder = temporaryFolder() + std::wstring(profilePrefix) + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (std::uint8_t byte : random) {
    folder += L"0123456789abcdef"[byte >> 4];
    folder += L"0123456789abcdef"[byte & 15];
  }
  return folder;
}

// Argument quoting of CommandLineToArgvW's rules.
std::wstring commandLineArgument(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t letter : argument) {
    if (letter == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(letter == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += letter;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

void removeFolder(const std::wstring& folder) {
  // The browser's helper processes may still hold files for a moment.
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(folder), error);
    if (!std::filesystem::exists(std::filesystem::path(folder), error)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool processRuns(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // another user's: not ours to judge
  DWORD status = 0;
  const bool running = GetExitCodeProcess(process, &status) && status == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

// The profile folders and start pages of this program's runs that ended
// without removing them (a crash, a forced end): "QuorelLPR-<pid>-…"
// folders and "quorel-lpr-<pid>-….html" files whose process is gone.
void removeLeftovers() {
  std::error_code error;
  const std::filesystem::path folder(temporaryFolder());
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::wstring name = entry.path().filename().wstring();
    std::wstring_view rest;
    bool isProfile = false;
    if (name.rfind(profilePrefix, 0) == 0 && entry.is_directory(error)) {
      rest = std::wstring_view(name).substr(profilePrefix.size());
      isProfile = true;
    } else if (name.rfind(L"quorel-lpr-", 0) == 0 && entry.path().extension() == L".html") {
      rest = std::wstring_view(name).substr(11);
    } else {
      continue;
    }
    const std::size_t dash = rest.find(L'-');
    if (dash == 0 || dash == std::wstring_view::npos || dash > 10) continue;
    DWORD id = 0;
    bool digits = true;
    for (wchar_t letter : rest.substr(0, dash)) {
      if (letter < L'0' || letter > L'9') digits = false;
      id = id * 10 + static_cast<DWORD>(letter - L'0');
    }
    if (!digits || id == GetCurrentProcessId() || processRuns(id)) continue;
    if (isProfile) {
      std::filesystem::remove_all(entry.path(), error);
    } else {
      std::filesystem::remove(entry.path(), error);
    }
  }
}

// "Excel o CSV\0*.xlsx;*.xls;*.csv\0...\0\0"
std::wstring filterText(const std::vector<FileFilter>& filters) {
  std::wstring out;
  for (const FileFilter& filter : filters) {
    out += wide(filter.name);
    out += L'\0';
    std::wstring patterns;
    for (const std::string& extension : filter.extensions) {
      if (!patterns.empty()) patterns += L';';
      patterns += L"*." + wide(extension);
    }
    out += patterns.empty() ? L"*.*" : patterns;
    out += L'\0';
  }
  out += L'\0';
  return out;
}

// The dialogs are modal to the browser window in front, so they open over it.
OPENFILENAMEW dialogBase(const std::wstring& title, const std::wstring& filters, std::wstring& buffer) {
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetForegroundWindow();
  dialog.lpstrFilter = filters.size() > 1 ? filters.c_str() : nullptr;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
  return dialog;
}

// Dialogs run on the thread of the call; the shell's controls need COM there.
// They also speak Spanish, as the page does, where the system has the
// language's resources (else they stay in the system's language).
struct ComOnThisThread {
  ComOnThisThread() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetThreadUILanguage(MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN));
  }
  ~ComOnThisThread() { CoUninitialize(); }
};

// The start size within the main screen's work area (above the task bar), in
// the browser's pixels: the program is DPI-aware, so the area comes in the
// screen's own pixels.
WindowSize startSizeOnThisScreen(const WindowSettings& window) {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return {window.width, window.height};
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  const int scale = dpi > 0 ? dpi : 96;
  return startSizeWithin(window, MulDiv(area.right - area.left, 96, scale), MulDiv(area.bottom - area.top, 96, scale));
}

}  // namespace

bool haveNativeDialogs() { return true; }

int showInBrowser(const BrowserStart& start, const WindowSettings& window, const BrowserServer& server) {
  removeLeftovers();
  // The secret travels only inside the start page, never on a command line.
  if (start.startPage.empty()) return 1;
  if (auto edge = edgePath()) {
    const std::wstring profile = profileFolder();
    CreateDirectoryW(profile.c_str(), nullptr);
    const WindowSize size = startSizeOnThisScreen(window);
    std::wstring command =
        commandLineArgument(*edge) + L" " + commandLineArgument(L"--app=" + wide(start.startPageAddress)) +
        L" --window-size=" + std::to_wstring(size.width) + L"," + std::to_wstring(size.height) +
        L" --no-first-run --no-default-browser-check " + commandLineArgument(L"--user-data-dir=" + profile);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      CloseHandle(process.hThread);
      WaitForSingleObject(process.hProcess, INFINITE);
      CloseHandle(process.hProcess);
      removeFolder(profile);
      return 0;
    }
    removeFolder(profile);
  }
  // The default browser: nothing to wait on but the page's own calls.
  if (reinterpret_cast<INT_PTR>(
          ShellExecuteW(nullptr, L"open", wide(start.startPage).c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32) {
    return 1;
  }
  constexpr auto quiet = std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() - server.lastHeardFrom() < quiet) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  return 0;
}

std::optional<std::vector<std::string>> runOpenDialog(const OpenDialogRequest& request) {
  ComOnThisThread com;
  const std::wstring title = wide(request.title);
  const std::wstring filters = filterText(request.filters);
  std::wstring buffer(32768, L'\0');
  OPENFILENAMEW dialog = dialogBase(title, filters, buffer);
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                 (request.multiple ? OFN_ALLOWMULTISELECT : 0);
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  // One file: its path. Several: the folder, then each name, NUL-separated.
  std::vector<std::wstring> parts;
  for (const wchar_t* part = buffer.c_str(); *part != L'\0'; part += wcslen(part) + 1) parts.emplace_back(part);
  std::vector<std::string> paths;
  if (parts.size() == 1) {
    paths.push_back(toUtf8(parts[0]));
  } else {
    for (std::size_t index = 1; index < parts.size(); ++index) paths.push_back(toUtf8(parts[0] + L"\\" + parts[index]));
  }
  return paths;
}

std::optional<std::string> runSaveDialog(const SaveDialogRequest& request) {
  ComOnThisThread com;
  const std::wstring title = wide(request.title);
  const std::wstring filters = filterText(request.filters);
  std::wstring buffer(32768, L'\0');
  const std::wstring name = wide(request.defaultPath);
  buffer.replace(0, std::min(name.size(), buffer.size() - 1), name.substr(0, buffer.size() - 1));
  // The system's own replace question would have replacing as its default.
  for (;;) {
    OPENFILENAMEW dialog = dialogBase(title, filters, buffer);
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&dialog)) return std::nullopt;
    const std::wstring chosen = buffer.c_str();
    if (GetFileAttributesW(chosen.c_str()) == INVALID_FILE_ATTRIBUTES) return toUtf8(chosen);
    const std::wstring question = L"Ya existe un archivo llamado «" +
                                  std::filesystem::path(chosen).filename().wstring() +
                                  L"».\n¿Reemplazarlo por el CSV exportado?";
    if (MessageBoxW(dialog.hwndOwner, question.c_str(), title.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
        IDYES) {
      return toUtf8(chosen);
    }
  }
}

void openWithSystem(const std::string& address) {
  ShellExecuteW(nullptr, L"open", wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace lpr::host

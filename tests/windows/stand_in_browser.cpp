// A stand-in for the browser in the Windows program's tests: writes its
// command line (UTF-8) to the file named by LPR_STAND_IN_LOG, on a second
// line "created " and the moment the program created this process (in
// milliseconds since 1970, for the start-up benchmark), and on a third
// "address " and the address the start page of its --app=file:///… moves on
// to, as a browser reading that page would; then stays alive, as a browser
// window would, until the file named by LPR_STAND_IN_STOP exists.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// FILETIME counts 100 ns steps since 1601; 11644473600 s lie between 1601 and 1970.
long long createdMilliseconds() {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  const unsigned long long ticks =
      (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  return static_cast<long long>(ticks / 10000) - 11644473600000LL;
}

// "C:\\…" of "file:///C:/…", percent escapes decoded.
std::string pathOfFileAddress(const std::string& address) {
  const std::string prefix = "file:///";
  if (address.rfind(prefix, 0) != 0) return {};
  std::string path;
  for (std::size_t index = prefix.size(); index < address.size(); ++index) {
    const char letter = address[index];
    if (letter == '%' && index + 2 < address.size()) {
      path += static_cast<char>(std::stoi(address.substr(index + 1, 2), nullptr, 16));
      index += 2;
    } else {
      path += letter == '/' ? '\\' : letter;
    }
  }
  return path;
}

// The address of the start page's refresh: content="0;url=…".
std::string startPageTarget(const std::string& commandLine) {
  const std::string flag = "--app=";
  const std::size_t at = commandLine.find(flag);
  if (at == std::string::npos) return {};
  const std::size_t end = commandLine.find('"', at);
  const std::string path = pathOfFileAddress(commandLine.substr(at + flag.size(), end - at - flag.size()));
  const int size = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), size);
  FILE* in = _wfopen(wide.c_str(), L"rb");
  if (in == nullptr) return {};
  std::string page;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) page.append(buffer, got);
  std::fclose(in);
  const std::string marker = "content=\"0;url=";
  const std::size_t start = page.find(marker);
  if (start == std::string::npos) return {};
  const std::size_t stop = page.find('"', start + marker.size());
  return page.substr(start + marker.size(), stop - start - marker.size());
}

}  // namespace

int main() {
  const wchar_t* line = GetCommandLineW();
  const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line, -1, text.data(), size, nullptr, nullptr);
  const std::string address = startPageTarget(text);
  text += "\ncreated " + std::to_string(createdMilliseconds()) + "\n";
  text += "address " + address + "\n";
  const char* log = std::getenv("LPR_STAND_IN_LOG");
  const char* stop = std::getenv("LPR_STAND_IN_STOP");
  if (log == nullptr || stop == nullptr) return 2;
  std::string partial = std::string(log) + ".part";
  if (FILE* out = std::fopen(partial.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    MoveFileExA(partial.c_str(), log, MOVEFILE_REPLACE_EXISTING);
  }
  while (GetFileAttributesA(stop) == INVALID_FILE_ATTRIBUTES) Sleep(200);
  return 0;
}

// A stand-in for the browser in the Windows program's tests: writes its
// command line (UTF-8) to the file named by LPR_STAND_IN_LOG, and on a second
// line "created " and the moment the program created this process (in
// milliseconds since 1970, for the start-up benchmark), then stays alive, as
// a browser window would, until the file named by LPR_STAND_IN_STOP exists.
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

}  // namespace

int main() {
  const wchar_t* line = GetCommandLineW();
  const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line, -1, text.data(), size, nullptr, nullptr);
  text += "\ncreated " + std::to_string(createdMilliseconds()) + "\n";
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

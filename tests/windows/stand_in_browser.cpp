// A stand-in for the browser in the Windows program's tests: writes its
// command line (UTF-8) to the file named by LPR_STAND_IN_LOG, then stays
// alive, as a browser window would, until the file named by
// LPR_STAND_IN_STOP exists.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
  const wchar_t* line = GetCommandLineW();
  const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line, -1, text.data(), size, nullptr, nullptr);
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

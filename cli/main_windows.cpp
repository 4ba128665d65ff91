// lpr-convert's entry point on Windows: arguments arrive as UTF-16 and are
// handed on as UTF-8, so any file name works; standard output and error
// carry UTF-8 bytes unchanged (no CR added before LF: the CSV has CR LF
// already).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/convert_main.hpp"
#include "platform/windows_text.hpp"

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // A console shows the UTF-8 bytes as text.
  SetConsoleOutputCP(CP_UTF8);

  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(lpr::platform::toUtf8(argv[i]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return lpr::cli::convertMain(argc, pointers.data());
}

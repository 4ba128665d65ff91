// The start file: the command-line argument made absolute, and the command
// that gives it to the page once.
#include "host/bridge/start_file.hpp"

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>

#include "platform/windows_text.hpp"
#endif

namespace lpr::host {
namespace {

// The program's arguments after its own name, in UTF-8.
std::vector<std::string> programArguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  std::vector<std::string> arguments;
#if defined(_WIN32)
  // argv holds the arguments in the ANSI code page, which cannot hold every
  // name ("Plantilla año.xlsx" on a system set to another language).
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int index = 1; index < count; ++index) arguments.push_back(platform::toUtf8(wide[index]));
  LocalFree(wide);
#else
  for (int index = 1; index < argc; ++index) arguments.emplace_back(argv[index]);
#endif
  return arguments;
}

std::filesystem::path pathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::optional<std::string> startFileArgument(int argc, char** argv) {
  bool optionsEnded = false;
  for (const std::string& argument : programArguments(argc, argv)) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument.empty() || (!optionsEnded && argument.front() == '-')) continue;
    // The page shows the name and starts the save dialog in its folder.
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(pathOf(argument), failed);
    return failed ? argument : utf8Of(absolute);
  }
  return std::nullopt;
}

void addStartFileCommand(CommandTable& commands, std::optional<std::string> startFile) {
  struct Pending {
    std::mutex lock;
    std::optional<std::string> path;
  };
  auto pending = std::make_shared<Pending>();
  pending->path = std::move(startFile);
  commands.add("take_start_file", [pending](const JsonValue&, const Reply& reply) {
    std::optional<std::string> path;
    {
      std::lock_guard<std::mutex> hold(pending->lock);
      path.swap(pending->path);
    }
    reply(CallResult::success(path ? jsonString(*path) : "null"));
  });
}

}  // namespace lpr::host

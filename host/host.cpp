// The start routine: the compiled configuration and the shell that runs it.
#include "host/host.hpp"

#include "host/bridge/core_failure_command.hpp"
#include "host/bridge/file_commands.hpp"
#include "host/bridge/recovery_commands.hpp"
#include "host/bridge/shell_commands.hpp"
#include "host/bridge/start_file.hpp"
#include "host/page/page_files.hpp"
#include "host/page/page_scripts.hpp"
#include "host/shell.hpp"
#include "platform/data_folder.hpp"

#include <csignal>
#include <iostream>

namespace lpr::host {

int start(std::optional<std::string> startFile) {
  // A write past a size limit, or into a closed pipe, fails the command
  // with the system's error instead of ending the program.
#if defined(SIGXFSZ)
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_IGN);
#endif

  CommandTable commands;
  ByteHandOff handOff;
  ShellConfig config;
  config.applicationId = std::string(applicationId);
  config.window = {"main", std::string(productName), 1280, 800, 920, 560};
  config.windowIconPng = embeddedWindowIcon();
  config.pageScripts = {linkScript(), std::string(dropScript())};
  config.commands = &commands;
  config.handOff = &handOff;

  std::string error;
  std::unique_ptr<Shell> shell = createShell(std::move(config), error);
  if (!shell) {
    std::cerr << productName << ": " << error << "\n";
    return 1;
  }
  addShellCommands(commands, *shell);
  addStartFileCommand(commands, std::move(startFile));
  addCoreFailureCommand(commands, std::cerr, productName);
  Shell* mainLoop = shell.get();
  const PostToMainLoop post = [mainLoop](std::function<void()> task) { mainLoop->postToMainLoop(std::move(task)); };
  addFileCommands(commands, shell->fileOffer(handOff), post);
  RecoveryFile recovery(platform::userDataFolder);
  addRecoveryCommands(commands, recovery, shell->fileOffer(handOff), post);
  const int status = shell->run();
  recovery.endRun();
  return status;
}

}  // namespace lpr::host

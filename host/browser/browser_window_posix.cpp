// The browser window on a system without a display for the program's own
// window: the address is printed, handed to xdg-open where there is one,
// and the page is served until the program is interrupted.
#include "host/browser/browser_window.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <iostream>

extern char** environ;

namespace lpr::host {
namespace {

void spawnDetached(const char* program, const std::string& argument) {
  char* arguments[] = {const_cast<char*>(program), const_cast<char*>(argument.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) == 0) {
    // xdg-open hands the address on and ends; reap it.
    int status = 0;
    waitpid(child, &status, 0);
  }
}

}  // namespace

bool haveNativeDialogs() { return false; }

int showInBrowser(const std::string& address, const WindowSettings& window, const BrowserServer&) {
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  sigaddset(&stopping, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

  std::cout << window.title << ": no display here; open " << address << " in a browser (Ctrl+C ends)" << std::endl;
  spawnDetached("xdg-open", address);
  int received = 0;
  sigwait(&stopping, &received);
  return 0;
}

std::optional<std::vector<std::string>> runOpenDialog(const OpenDialogRequest&) { return std::nullopt; }
std::optional<std::string> runSaveDialog(const SaveDialogRequest&) { return std::nullopt; }

void openWithSystem(const std::string& address) { spawnDetached("xdg-open", address); }

}  // namespace lpr::host

// The browser window on a system without a display for the program's own
// window: the page's address is printed, the start page is handed to
// xdg-open where there is one, and the page is served until the program is
// interrupted. Here the page has no bridge (it saves by download), so the
// printed address needs no secret and the server offers no host command.
#include "host/browser/browser_window.hpp"

#include <pthread.h>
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
  // The browser it starts takes signals as usual, whatever this thread blocks.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program, nullptr, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned == 0) {
    // xdg-open hands the address on and ends; reap it.
    int status = 0;
    waitpid(child, &status, 0);
  }
}

// The thread that waits for the stopping signals. Threads made before it
// blocked them (a library's own) take them too, and would end the program
// at once: they hand each one on to the waiting thread instead.
pthread_t stopWaiter;
void handToStopWaiter(int stop) { pthread_kill(stopWaiter, stop); }

}  // namespace

bool haveNativeDialogs() { return false; }

int showInBrowser(const BrowserStart& start, const WindowSettings& window, const BrowserServer&) {
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  sigaddset(&stopping, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  stopWaiter = pthread_self();
  struct sigaction handOn = {};
  handOn.sa_handler = handToStopWaiter;
  sigemptyset(&handOn.sa_mask);
  for (const int stop : {SIGINT, SIGTERM, SIGHUP}) sigaction(stop, &handOn, nullptr);

  std::cout << window.title << ": no display here; open " << start.pageAddress << " in a browser (Ctrl+C ends)"
            << std::endl;
  spawnDetached("xdg-open", start.startPage.empty() ? start.pageAddress : start.startPage);
  int received = 0;
  sigwait(&stopping, &received);
  return 0;
}

std::optional<std::vector<std::string>> runOpenDialog(const OpenDialogRequest&) { return std::nullopt; }
std::optional<std::string> runSaveDialog(const SaveDialogRequest&) { return std::nullopt; }

void openWithSystem(const std::string& address) { spawnDetached("xdg-open", address); }

}  // namespace lpr::host

// The browser shell: the loopback server, the browser window it is shown
// in, and the native services run on the thread of the call that asks.
#include <utility>

#include "host/browser/shell_browser.hpp"

#include "host/browser/browser_server.hpp"
#include "host/browser/browser_window.hpp"
#include "host/browser/start_page.hpp"
#include "host/page/page_scripts.hpp"

#include <mutex>
#include <optional>
#include <stdexcept>

namespace lpr::host {
namespace {

class BrowserShell final : public Shell {
 public:
  BrowserShell(ShellConfig config, std::span<const EmbeddedFile> files)
      : config_(std::move(config)),
        server_(BrowserServerConfig{files,
                                    config_.commands,
                                    config_.pageScripts,
                                    haveNativeDialogs(),
                                    config_.handOff,
                                    std::string(bridgeHttpScript()),
                                    [this] { removeStartPage(); },
                                    ConnectionTimeouts{},
                                    {}}) {}

  void showOpenDialog(const OpenDialogRequest& request, OpenDialogDone done) override { done(runOpenDialog(request)); }
  void showSaveDialog(const SaveDialogRequest& request, SaveDialogDone done) override { done(runSaveDialog(request)); }
  void openExternal(const std::string& address) override { openWithSystem(address); }
  // This shell has no event loop of its own (each connection has its
  // thread), so a task runs at once, one at a time.
  void postToMainLoop(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(tasks_);
    task();
  }

  int run() override {
    // Without the bridge the secret guards nothing and the page is opened
    // at its plain address.
    const bool bridge = haveNativeDialogs();
    BrowserStart start;
    start.pageAddress = server_.origin() + "/index.html";
    {
      std::lock_guard<std::mutex> lock(startPageLock_);
      startPage_ = StartPage::create(StartPage::userFolder(), server_.startAddress(bridge));
      if (startPage_) {
        start.startPage = startPage_->path();
        start.startPageAddress = startPage_->address();
      }
    }
    server_.start();
    const int status = showInBrowser(start, config_.window, server_);
    server_.stop();
    removeStartPage();
    return status;
  }

 private:
  // Once the browser has left it (the page was served), or at the end.
  void removeStartPage() {
    std::lock_guard<std::mutex> lock(startPageLock_);
    startPage_.reset();
  }

  ShellConfig config_;
  BrowserServer server_;
  std::mutex tasks_;
  std::mutex startPageLock_;
  std::optional<StartPage> startPage_;
};

}  // namespace

std::unique_ptr<Shell> createBrowserShell(ShellConfig config, std::string& error) {
  try {
    return std::make_unique<BrowserShell>(std::move(config), embeddedPageFiles());
  } catch (const std::exception& failure) {
    error = failure.what();
    return nullptr;
  }
}

#if defined(_WIN32)
// On Windows the browser shell is the program's shell.
std::unique_ptr<Shell> createShell(ShellConfig config, std::string& error) {
  return createBrowserShell(std::move(config), error);
}
#endif

}  // namespace lpr::host

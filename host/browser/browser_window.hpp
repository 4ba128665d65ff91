// What the browser shell asks of the system it runs on: a browser window
// for the page's address, and the native dialogs and link hand-over.
#pragma once

#include "host/browser/browser_server.hpp"
#include "host/shell.hpp"

#include <optional>
#include <string>
#include <vector>

namespace lpr::host {

// Whether the system can show its own open and save dialogs here; without
// them the page is served without the bridge and uses the browser's own
// file chooser and downloads.
bool haveNativeDialogs();

// Where the browser is started: the start page (a file only the user can
// read, which moves on to the page with its secret), and the page's own
// address without the secret, to show the user.
struct BrowserStart {
  std::string startPage;         // its path; empty when none could be made
  std::string startPageAddress;  // "file:///…" of it
  std::string pageAddress;
};

// Shows the page through `start` and returns once the user is done with it:
// the browser window was closed, or (where the program cannot follow the
// browser) the page stopped calling in, or the program was interrupted.
// Returns the exit status.
int showInBrowser(const BrowserStart& start, const WindowSettings& window, const BrowserServer& server);

std::optional<std::vector<std::string>> runOpenDialog(const OpenDialogRequest& request);
std::optional<std::string> runSaveDialog(const SaveDialogRequest& request);
void openWithSystem(const std::string& address);

}  // namespace lpr::host

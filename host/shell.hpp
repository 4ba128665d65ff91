// The desktop web-view shell the host is built on: one native window with an
// embedded web view, the bridge into the page, the page files served from
// memory and the native dialogs. Each platform has its own backend.
#pragma once

#include "host/bridge/bridge.hpp"
#include "host/bridge/byte_hand_off.hpp"
#include "host/bridge/file_commands.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <algorithm>
#include <string>
#include <vector>

namespace lpr::host {

struct WindowSettings {
  std::string label;
  std::string title;
  int width = 0;  // client area, logical pixels
  int height = 0;
  int minimumWidth = 0;
  int minimumHeight = 0;
};

// The size a window starts at: the configured one, or as much of it as the
// screen's work area takes once the frame around the window is counted
// (a 1366 × 768 laptop has less height than 800 under its panel), never
// under the minimum.
struct WindowSize {
  int width = 0;
  int height = 0;
};
inline WindowSize startSizeWithin(const WindowSettings& window, int workWidth, int workHeight, int frameWidth = 0,
                                  int frameHeight = 0) {
  const auto fit = [](int wanted, int room, int least) { return std::max(least, std::min(wanted, room)); };
  return {fit(window.width, workWidth - frameWidth, window.minimumWidth),
          fit(window.height, workHeight - frameHeight, window.minimumHeight)};
}

struct ShellConfig {
  std::string applicationId;  // reverse-domain name
  WindowSettings window;
  std::span<const std::uint8_t> windowIconPng;
  // Scripts placed in the page, in this order, before the page's own.
  std::vector<std::string> pageScripts;
  // The calls the page may make over the bridge; the shell answers them.
  const CommandTable* commands = nullptr;
  // File contents waiting for the page; the shell serves their addresses.
  ByteHandOff* handOff = nullptr;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots
};

struct OpenDialogRequest {
  std::string title;
  bool multiple = false;
  std::vector<FileFilter> filters;
};

struct SaveDialogRequest {
  std::string title;
  std::string defaultPath;
  std::vector<FileFilter> filters;
};

// The chosen paths, or nothing when the user cancelled.
using OpenDialogDone = std::function<void(std::optional<std::vector<std::string>>)>;
using SaveDialogDone = std::function<void(std::optional<std::string>)>;

class Shell {
 public:
  virtual ~Shell() = default;
  // Shows the system's open dialog over the window; `done` runs once.
  virtual void showOpenDialog(const OpenDialogRequest& request, OpenDialogDone done) = 0;
  virtual void showSaveDialog(const SaveDialogRequest& request, SaveDialogDone done) = 0;
  // Hands an address to the system's default application for its scheme.
  virtual void openExternal(const std::string& address) = 0;
  // Runs `task` on the main loop soon; callable from any thread.
  virtual void postToMainLoop(std::function<void()> task) = 0;
  // How read_file_bytes leaves a file for this shell's page: read whole
  // into `handOff` unless the shell has a way of its own.
  virtual OfferFile fileOffer(ByteHandOff& handOff) { return offerFileBytes(handOff); }
  // Creates the window, loads "index.html" and runs the event loop until
  // the window closes. Returns the process exit status.
  virtual int run() = 0;
};

// The platform's shell, or nothing with `error` set when it cannot start.
std::unique_ptr<Shell> createShell(ShellConfig config, std::string& error);

}  // namespace lpr::host

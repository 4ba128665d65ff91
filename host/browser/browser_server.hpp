// The page served to a separate browser over loopback HTTP, for the shell
// that shows it in a browser window instead of an embedded web view: the
// embedded page files, the bridge script placed ahead of the page's own,
// and one bridge address that runs the page's calls.
//
// Rules: only 127.0.0.1; a Host other than 127.0.0.1:<port> is refused (a
// foreign name resolving to loopback cannot reach the page); the bridge
// needs the secret made at start (256 random bits, handed to the browser in
// the start address's fragment, compared in constant time) and the page's
// own Origin; only the embedded files (GET) and the bridge (POST) exist.
#pragma once

#include "host/bridge/bridge_endpoint.hpp"
#include "host/bridge/byte_hand_off.hpp"
#include "host/page/page_files.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lpr::host {

// Paths of the server's own, beside the page's files.
inline constexpr std::string_view bridgeScriptPath = "/lpr-host/bridge.js";
inline constexpr std::string_view pageScriptsPath = "/lpr-host/page-scripts.js";
inline constexpr std::string_view bridgeCallPath = "/lpr-host/call";
inline constexpr std::string_view bridgeAlivePath = "/lpr-host/alive";
inline constexpr std::string_view secretHeader = "X-Lpr-Secret";
// A call that sends content has the content as its body and the call's JSON
// text, ASCII only, in this header.
inline constexpr std::string_view callHeader = "X-Lpr-Call";

// 256 random bits as 64 hexadecimal digits.
std::string makeBridgeSecret();
// Equal texts, in a time that does not depend on where they differ.
bool sameSecret(std::string_view given, std::string_view expected);

// index.html with the host's two script elements (the bridge, then the
// host's page scripts) placed ahead of its first script, or at the end of
// its head. Done when the page is served, or at build time where the
// program has no Brotli decoder.
std::string withHostScripts(std::string_view html);

struct BrowserServerConfig {
  std::span<const EmbeddedFile> files;
  const CommandTable* commands = nullptr;
  // Scripts placed in the page after the bridge, in this order, served
  // together as one file.
  std::vector<std::string> pageScripts;
  // Whether the page gets window.lprHost at all.
  bool bridgeInPage = true;
  // Where the file commands leave a file's content for the page.
  ByteHandOff* handOff = nullptr;
  // The page's end of the bridge, served ahead of the page scripts.
  std::string bridgeScript;
};

class BrowserServer {
 public:
  // Listens on 127.0.0.1 at a free port; throws std::runtime_error when
  // it cannot.
  explicit BrowserServer(BrowserServerConfig config);
  ~BrowserServer();
  BrowserServer(const BrowserServer&) = delete;
  BrowserServer& operator=(const BrowserServer&) = delete;

  std::uint16_t port() const;
  std::string origin() const;        // "http://127.0.0.1:<port>"
  std::string startAddress() const;  // origin + "/index.html#" + secret
  const std::string& secret() const;

  // Serves on a thread of its own until stop() or destruction.
  void start();
  void stop();
  // When the page last called the bridge (or start(), before any call).
  std::chrono::steady_clock::time_point lastHeardFrom() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace lpr::host

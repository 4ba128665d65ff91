// The page served to a separate browser over loopback HTTP, for the shell
// that shows it in a browser window instead of an embedded web view: the
// embedded page files, the bridge script placed ahead of the page's own,
// and one bridge address that runs the page's calls.
//
// Rules: only 127.0.0.1; a Host other than 127.0.0.1:<port> is refused (a
// foreign name resolving to loopback cannot reach the page); the bridge
// needs the secret made at start (256 random bits, handed to the browser in
// the start address's fragment, compared in constant time) and the page's
// own Origin; only the embedded files (GET) and the bridge (POST) exist,
// and the bridge only where the page has one.
//
// Every request is judged on its headers alone: one that breaks a rule is
// refused and its connection closed before a byte of its body is read. A
// bridge body is read in pieces up to kBridgeBodyLimit, never reserved from
// what Content-Length claims. At most kMostConnections are open at once.
#pragma once

#include "host/bridge/bridge_endpoint.hpp"
#include "host/bridge/byte_hand_off.hpp"
#include "host/browser/bridge_secret.hpp"
#include "host/page/page_files.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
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

// The largest bridge body: a saved CSV travels in it as a JSON text. The
// largest list the page can hold has at most 128 MiB of text (the page's
// kSheetTextBudget); CSV quoting can double it (every character a quote) and
// JSON escaping double that again (every quote escaped): 512 MiB. Outside
// that text each of at most kSheetCellBudget (16 Mi) rows adds at most some
// 22 bytes (an 8-digit "No.", 7 commas, 3 "-", CR LF escaped as 4): 352 MiB.
// 864 MiB in all, so 1 GiB. Only a call that passed every rule is read.
inline constexpr std::uint64_t kBridgeBodyLimit = std::uint64_t{1} << 30;
// Open connections at most; a newcomer past them takes the place of the
// connection idle the longest, or is closed when none is idle.
inline constexpr std::size_t kMostConnections = 64;
// How long a connection may take over a request's headers (or stay idle
// between requests), between two pieces of a body, and over writing an
// answer. A bridge call that is running (a dialog waiting on the user) has
// no time limit.
struct ConnectionTimeouts {
  std::chrono::milliseconds header{20'000};
  std::chrono::milliseconds bodyPiece{30'000};
  std::chrono::milliseconds answer{60'000};
};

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
  // Whether the page gets window.lprHost at all; without it no host command
  // address is served.
  bool bridgeInPage = true;
  // Where the file commands leave a file's content for the page.
  ByteHandOff* handOff = nullptr;
  // The page's end of the bridge, served ahead of the page scripts.
  std::string bridgeScript;
  // Runs once, on the server's thread, when the page is first served at
  // the start page's address (the browser has left the start page).
  std::function<void()> pageOpened;
  ConnectionTimeouts timeouts = {};
  // Makes the thread a bridge call runs on; one that cannot throws
  // std::system_error, and the call is refused with 503. A plain
  // std::thread when empty.
  std::function<std::thread(std::function<void()>)> callThread;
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
  std::string origin() const;  // "http://127.0.0.1:<port>"
  // The address the start page moves on to: origin + "/index.html?opened="
  // + a token of this run's (the first page served with it is reported to
  // `pageOpened`), then "#" + the secret when the page gets the bridge.
  std::string startAddress(bool withSecret = true) const;
  const std::string& secret() const;

  // Serves on a thread of its own until stop() or destruction; bridge calls
  // run on threads of their own. The server's threads take no signals.
  void start();
  // Ends the accepting and every connection, and waits for the calls that
  // are running; nothing of the server runs after it.
  void stop();
  // When the page last called the bridge (or start(), before any call).
  std::chrono::steady_clock::time_point lastHeardFrom() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace lpr::host

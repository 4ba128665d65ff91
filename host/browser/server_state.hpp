// What the browser server's files share, private to them: the run's
// configuration and secrets, the serving thread's context and listening
// socket, the page as served, the open connections and the call threads.
#pragma once

#include "host/browser/server_http.hpp"

#include "host/bridge/bridge_endpoint.hpp"
#include "host/browser/browser_server.hpp"
#include "host/browser/server_accept.hpp"
#include "host/browser/server_call_threads.hpp"
#include "host/browser/server_connection.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lpr::host {

struct BrowserServer::State {
  explicit State(BrowserServerConfig given) : config(std::move(given)), calls(config.callThread) {}

  BrowserServerConfig config;
  std::string secret;
  std::string openedToken;  // in the start page's address only
  // First, so that it goes last: the connections' sockets and the answers
  // still queued in it belong to it.
  asio::io_context context;
  tcp::acceptor acceptor{context};
  std::uint16_t port = 0;
  std::thread thread;
  std::atomic<std::int64_t> lastHeard{0};
  std::string indexHtml;                 // with the host's scripts, decompressed
  std::optional<BridgeEndpoint> bridge;  // once the port, and so the origin, is known
  bool haveIndexHtml = false;
  bool pageOpened = false;
  // The page's files whole, for clients that take no Brotli: made once each.
  std::map<std::string_view, std::vector<std::uint8_t>> wholeFiles;
  Connections connections{*this};
  std::unique_ptr<Accepting> accepting;  // once the acceptor listens
  CallThreads calls;

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }
  void heard() { lastHeard = std::chrono::steady_clock::now().time_since_epoch().count(); }
};

}  // namespace lpr::host

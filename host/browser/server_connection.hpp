// The browser server's open connections, all served on the serving thread:
// at most kMostConnections, the longest idle first, and each closed when it
// misses its deadline, with one timer for the deadlines of all of them.
#pragma once

#include "host/browser/browser_server.hpp"
#include "host/browser/server_http.hpp"

#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <list>
#include <memory>

namespace lpr::host {

class ClientConnection;

class Connections {
 public:
  using Place = std::list<std::shared_ptr<ClientConnection>>::iterator;

  explicit Connections(BrowserServer::State& state);

  // Serves `socket`, in place of the connection idle the longest when
  // kMostConnections are open; closes it when none is idle.
  void admit(tcp::socket socket);
  // Closes the connection idle the longest; false when none is idle.
  // Connections that never brought a request the rules let through go
  // first, so that the page's own connections outlast a crowd of idle ones.
  bool closeLongestIdle();
  // Closes every connection, once the serving thread has ended.
  void closeAll();

  // For the connections themselves: one starts waiting for a request (and
  // so becomes the newest idle), one is closed, one's deadline is set.
  void waiting(Place place);
  void closed(Place place);
  void watchDeadline(std::chrono::steady_clock::time_point when);

 private:
  void closeExpired();

  BrowserServer::State& state_;
  // The longest idle first.
  std::list<std::shared_ptr<ClientConnection>> open_;
  // One timer for the deadlines of every connection, set for the earliest.
  // A timer of each connection's own would cost a cancellation at every
  // close: under Wine a round trip of its server apiece, in a crowd.
  asio::steady_timer deadlines_;
  std::chrono::steady_clock::time_point deadlinesAt_ = std::chrono::steady_clock::time_point::max();
};

}  // namespace lpr::host

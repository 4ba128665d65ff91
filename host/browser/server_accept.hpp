// How the browser server takes the connections arriving at its listening
// socket and hands them to the serving thread, and the rest of what differs
// per system: sockets kept from child programs, a serving thread without signals.
#pragma once

#include "host/browser/server_http.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace lpr::host {

// What accepting asks of the serving thread, on that thread.
struct AcceptHandlers {
  // Serves a connection just accepted.
  std::function<void(tcp::socket)> admit;
  // Closes the connection idle the longest; false when none is idle.
  std::function<bool()> makeRoom;
};

class Accepting {
 public:
  virtual ~Accepting() = default;
  // Starts taking connections, ahead of the serving thread's start.
  virtual void start(std::uint16_t port) = 0;
  // Ends the taking, while the serving thread still runs: nothing of it
  // runs once the serving thread has ended.
  virtual void stop() = 0;
};

// The system's accepting (server_accept_posix.cpp, server_accept_windows.cpp)
// from `listener`, which listens already, for the serving thread's `context`.
std::unique_ptr<Accepting> makeAccepting(asio::io_context& context, tcp::acceptor& listener, AcceptHandlers handlers);

// The browser and every other program started from here get none of the
// server's sockets: a browser holding the listening socket would keep the
// port after the program ended. Called on the listening socket once open.
void keepFromChildren(tcp::acceptor& listener);

// The serving thread, running `serve`. Signals go to the thread that waits
// for them, never to the server's: where there are signals, the serving
// thread (and the call threads it makes) start with every one blocked.
std::thread startServingThread(std::function<void()> serve);

// Whether an accept failed for want of descriptors or memory, which closing
// a connection can mend.
inline bool outOfDescriptors(const beast::error_code& error) {
  return error == asio::error::no_descriptors || error == asio::error::no_memory ||
         error == asio::error::no_buffer_space || error == boost::system::errc::too_many_files_open_in_system;
}

}  // namespace lpr::host

// Accepting on POSIX systems: several asynchronous accepts wait at once on
// the serving thread itself, and each socket is kept from child programs
// (Asio makes them inheritable) before the server serves it.
#include "host/browser/server_accept.hpp"

#include <boost/asio/steady_timer.hpp>

#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <utility>

namespace lpr::host {
namespace {

// Several accepts wait at once, so that a crowd of connections is worked
// through sooner and the page waits less behind it.
constexpr int kWaitingAccepts = 8;

void keepDescriptorFromChildren(int descriptor) { fcntl(descriptor, F_SETFD, fcntl(descriptor, F_GETFD) | FD_CLOEXEC); }

class PosixAccepting final : public Accepting {
 public:
  PosixAccepting(asio::io_context& context, tcp::acceptor& listener, AcceptHandlers handlers)
      : listener_(listener), handlers_(std::move(handlers)), pause_(context) {}

  void start(std::uint16_t) override {
    for (int waiting = 0; waiting < kWaitingAccepts; ++waiting) acceptNext();
  }
  // The serving thread's end ends the accepts: their handlers never run again.
  void stop() override {}

 private:
  void acceptNext() {
    listener_.async_accept([this](beast::error_code error, tcp::socket socket) {
      if (!listener_.is_open() || error == asio::error::operation_aborted) return;
      if (error) return pauseAccepting(error);
      keepDescriptorFromChildren(socket.native_handle());
      handlers_.admit(std::move(socket));
      acceptNext();
    });
  }

  // Out of descriptors, the connection idle the longest makes room and the
  // accept is tried again; without one to close, accepting waits a while.
  // Any other failure waits a little: a failing accept never spins. The
  // waiting accepts tend to fail together, and they wait out one pause:
  // setting the timer again would cancel the wait of those before.
  void pauseAccepting(const beast::error_code& error) {
    std::chrono::milliseconds pause{10};
    if (outOfDescriptors(error)) {
      if (handlers_.makeRoom()) return acceptNext();
      pause = std::chrono::milliseconds{500};
    }
    if (paused_++ > 0) return;
    pause_.expires_after(pause);
    pause_.async_wait([this](beast::error_code waited) {
      const int resumed = std::exchange(paused_, 0);
      if (waited || !listener_.is_open()) return;
      for (int accept = 0; accept < resumed; ++accept) acceptNext();
    });
  }

  tcp::acceptor& listener_;
  AcceptHandlers handlers_;
  asio::steady_timer pause_;
  int paused_ = 0;  // accepts waiting out the pause
};

}  // namespace

std::unique_ptr<Accepting> makeAccepting(asio::io_context& context, tcp::acceptor& listener, AcceptHandlers handlers) {
  return std::make_unique<PosixAccepting>(context, listener, std::move(handlers));
}

void keepFromChildren(tcp::acceptor& listener) { keepDescriptorFromChildren(listener.native_handle()); }

std::thread startServingThread(std::function<void()> serve) {
  sigset_t every, previous;
  sigfillset(&every);
  pthread_sigmask(SIG_BLOCK, &every, &previous);
  std::thread serving(std::move(serve));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return serving;
}

}  // namespace lpr::host

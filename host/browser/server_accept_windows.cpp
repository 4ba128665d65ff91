// Accepting on Windows: a thread of its own, one blocking accept at a time,
// hands the connections to the serving thread a few at a time, since under
// Wine accepting through the completion port costs far more per connection.
#include "host/browser/server_accept.hpp"

#include <boost/asio/post.hpp>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace lpr::host {
namespace {

// Connections the serving thread admits before the answers already due take
// their turn: the page's request waits behind a crowd of newcomers no longer.
constexpr std::size_t kAdmittedAtOnce = 8;

// Through the completion port each connection cost Wine's single server
// several round trips more (a socket made ahead, its registration, the
// completion), and a burst of idle connections kept the page's own waiting
// in the listen queue behind them.
class WindowsAccepting final : public Accepting {
 public:
  WindowsAccepting(asio::io_context& context, tcp::acceptor& listener, AcceptHandlers handlers)
      : context_(context), listener_(listener), handlers_(std::move(handlers)) {}

  void start(std::uint16_t port) override {
    port_ = port;
    thread_ = std::thread([this] { acceptOnThread(); });
  }

  // The blocking accept ends on a connection of the server's own; closing the
  // listening socket under it is the last resort.
  void stop() override {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(arrivedLock_);
      stopping_ = true;
    }
    wake_.notify_all();
    asio::io_context local;
    tcp::socket waker(local);
    beast::error_code error;
    waker.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port_), error);
    if (error) listener_.close(error);
    thread_.join();
    // Still under the lock: an admitArrived queued before may be running.
    std::lock_guard<std::mutex> lock(arrivedLock_);
    arrived_.clear();
  }

 private:
  void acceptOnThread() {
    for (;;) {
      tcp::socket socket(context_);
      beast::error_code error;
      listener_.accept(socket, error);
      std::unique_lock<std::mutex> lock(arrivedLock_);
      if (stopping_) return;
      if (error) {
        // As on POSIX systems: out of descriptors, the connection idle the
        // longest makes room; any failure waits, so that none spins.
        std::chrono::milliseconds pause{10};
        if (outOfDescriptors(error)) {
          roomAnswered_ = false;
          asio::post(context_, [this] {
            const bool made = handlers_.makeRoom();
            std::lock_guard<std::mutex> answered(arrivedLock_);
            roomAnswered_ = true;
            roomMade_ = made;
            wake_.notify_all();
          });
          wake_.wait(lock, [this] { return roomAnswered_ || stopping_; });
          if (roomMade_) continue;
          pause = std::chrono::milliseconds{500};
        }
        wake_.wait_for(lock, pause, [this] { return stopping_; });
        continue;
      }
      arrived_.push_back(std::move(socket));
      if (!admitting_) {
        admitting_ = true;
        asio::post(context_, [this] { admitArrived(); });
      }
    }
  }

  // On the serving thread.
  void admitArrived() {
    std::vector<tcp::socket> batch;
    {
      std::lock_guard<std::mutex> lock(arrivedLock_);
      while (!arrived_.empty() && batch.size() < kAdmittedAtOnce) {
        batch.push_back(std::move(arrived_.front()));
        arrived_.pop_front();
      }
      if (arrived_.empty())
        admitting_ = false;
      else
        asio::post(context_, [this] { admitArrived(); });
    }
    for (tcp::socket& socket : batch) handlers_.admit(std::move(socket));
  }

  asio::io_context& context_;
  tcp::acceptor& listener_;
  AcceptHandlers handlers_;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::mutex arrivedLock_;
  std::condition_variable wake_;
  std::deque<tcp::socket> arrived_;  // accepted, not yet admitted; guarded by arrivedLock_
  bool admitting_ = false;           // an admitArrived is queued; guarded by arrivedLock_
  bool roomAnswered_ = false;        // guarded by arrivedLock_
  bool roomMade_ = false;            // guarded by arrivedLock_
  bool stopping_ = false;            // guarded by arrivedLock_
};

}  // namespace

std::unique_ptr<Accepting> makeAccepting(asio::io_context& context, tcp::acceptor& listener, AcceptHandlers handlers) {
  return std::make_unique<WindowsAccepting>(context, listener, std::move(handlers));
}

// No handle is inherited: the browser is started without.
void keepFromChildren(tcp::acceptor&) {}

// Windows has no signals to keep from the serving thread.
std::thread startServingThread(std::function<void()> serve) { return std::thread(std::move(serve)); }

}  // namespace lpr::host

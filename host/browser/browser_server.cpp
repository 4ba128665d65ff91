// The browser server's start and stop: listening on 127.0.0.1, the serving
// thread that runs every connection asynchronously, and an end that waits
// for the calls running before anything of the server goes.
#include "host/browser/server_state.hpp"

#include <boost/asio/executor_work_guard.hpp>

#include <stdexcept>

namespace lpr::host {

BrowserServer::BrowserServer(BrowserServerConfig config) : state_(std::make_shared<State>(std::move(config))) {
  state_->secret = makeBridgeSecret();
  state_->openedToken = makeBridgeSecret();
  state_->heard();
  const tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), 0);
  beast::error_code error;
  state_->acceptor.open(loopback.protocol(), error);
  if (!error) keepFromChildren(state_->acceptor);
  if (!error) state_->acceptor.bind(loopback, error);
  if (!error) state_->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) throw std::runtime_error("cannot listen on 127.0.0.1: " + error.message());
  state_->port = state_->acceptor.local_endpoint().port();
  state_->bridge.emplace(state_->origin(), state_->config.commands, state_->config.handOff);
  State* state = state_.get();
  state_->accepting = makeAccepting(state_->context, state_->acceptor,
                                    {[state](tcp::socket socket) { state->connections.admit(std::move(socket)); },
                                     [state] { return state->connections.closeLongestIdle(); }});

  // Where the page's files are stored compressed and can be read here,
  // index.html gets the host's scripts now; elsewhere the build placed them.
  if (state_->config.bridgeInPage) {
    for (const EmbeddedFile& file : state_->config.files) {
      if (file.path != "/index.html") continue;
      if (auto bytes = decompressedPageFile(file)) {
        const std::string_view html(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        state_->indexHtml = withHostScripts(html);
        state_->haveIndexHtml = true;
      }
    }
  }
}

BrowserServer::~BrowserServer() { stop(); }

std::uint16_t BrowserServer::port() const { return state_->port; }
std::string BrowserServer::origin() const { return state_->origin(); }
std::string BrowserServer::startAddress(bool withSecret) const {
  std::string address = origin() + "/index.html?opened=" + state_->openedToken;
  if (withSecret) address += "#" + state_->secret;
  return address;
}
const std::string& BrowserServer::secret() const { return state_->secret; }

std::chrono::steady_clock::time_point BrowserServer::lastHeardFrom() const {
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(state_->lastHeard.load()));
}

void BrowserServer::start() {
  if (state_->thread.joinable()) return;
  state_->accepting->start(state_->port);
  // Accepting may hand its connections over as work queued now and then:
  // the context runs until stop() whether or not any is queued.
  state_->thread = startServingThread([state = state_.get()] {
    const auto keep = asio::make_work_guard(state->context);
    state->context.run();
  });
}

void BrowserServer::stop() {
  if (!state_->thread.joinable()) return;
  state_->accepting->stop();
  state_->calls.refuseNew();
  state_->context.stop();
  state_->thread.join();
  // The calls still running use the commands and the bridge: they end
  // before anything of the server goes. Their answers stay queued unsent.
  state_->calls.waitForRunning();
  beast::error_code ignored;
  state_->acceptor.close(ignored);
  state_->connections.closeAll();
}

}  // namespace lpr::host

// The loopback HTTP server of the browser shell, on Boost.Beast: one thread
// serves every connection asynchronously (headers first, then a bridge body
// in pieces), and each bridge call runs on a thread of its own, since a
// call may wait on a dialog for as long as the user takes.
#include <utility>  // ahead of Boost: mingw-w64's C++20 headers need it first

#include "host/browser/browser_server.hpp"

#include "platform/random.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace lpr::host {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

std::string makeBridgeSecret() {
  std::uint8_t bytes[32];
  if (!platform::fillRandom(bytes, sizeof bytes)) throw std::runtime_error("no random source for the bridge secret");
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : bytes) {
    text += hex[byte >> 4];
    text += hex[byte & 15];
  }
  return text;
}

bool sameSecret(std::string_view given, std::string_view expected) {
  // Every byte of the expected text is looked at whatever the given one is.
  unsigned difference = given.size() == expected.size() ? 0u : 1u;
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const char other = index < given.size() ? given[index] : '\0';
    difference |= static_cast<unsigned char>(other ^ expected[index]);
  }
  return difference == 0;
}

namespace {

using Parser = http::request_parser<http::buffer_body>;
using Header = http::request_header<>;
using Response = http::response<http::vector_body<std::uint8_t>>;

// Boost 1.74's Beast has a string view of its own.
beast::string_view toBeast(std::string_view text) { return {text.data(), text.size()}; }
std::string_view fromBeast(beast::string_view text) { return {text.data(), text.size()}; }
std::string_view field(const Header& request, std::string_view name) { return fromBeast(request[toBeast(name)]); }
std::string_view field(const Header& request, http::field name) { return fromBeast(request[name]); }
std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

constexpr std::size_t kHeaderLimit = 16 << 10;
constexpr std::size_t kBodyPiece = 64 << 10;
#if defined(_WIN32)
// Connections the serving thread admits before the answers already due take
// their turn: the page's request waits behind a crowd of newcomers no longer.
constexpr std::size_t kAdmittedAtOnce = 8;
#else
constexpr int kWaitingAccepts = 8;
#endif

bool acceptsBrotli(const Header& request) {
  const std::string_view accepted = field(request, http::field::accept_encoding);
  std::size_t at = 0;
  while ((at = accepted.find("br", at)) != std::string_view::npos) {
    const bool starts = at == 0 || accepted[at - 1] == ' ' || accepted[at - 1] == ',';
    const std::size_t end = at + 2;
    const bool ends = end == accepted.size() || accepted[end] == ',' || accepted[end] == ';' || accepted[end] == ' ';
    if (starts && ends) return true;
    at = end;
  }
  return false;
}

bool outOfDescriptors(const beast::error_code& error) {
  return error == asio::error::no_descriptors || error == asio::error::no_memory ||
         error == asio::error::no_buffer_space || error == boost::system::errc::too_many_files_open_in_system;
}

// The browser and every other program started from here get none of the
// server's sockets (Asio makes them inheritable): a browser holding the
// listening socket would keep the port after the program ended.
// (On Windows no handle is inherited: the browser is started without.)
#if !defined(_WIN32)
void keepFromChildren(int descriptor) { fcntl(descriptor, F_SETFD, fcntl(descriptor, F_GETFD) | FD_CLOEXEC); }
#endif

class Connection;

}  // namespace

struct BrowserServer::State {
  BrowserServerConfig config;
  std::string secret;
  std::string openedToken;  // in the start page's address only
  // First, so that it goes last: the connections' sockets and the answers
  // still queued in it belong to it.
  asio::io_context context;
  tcp::acceptor acceptor{context};
#if !defined(_WIN32)
  asio::steady_timer acceptPause{context};
#endif
  std::uint16_t port = 0;
  std::thread thread;
  std::atomic<std::int64_t> lastHeard{0};
  std::string indexHtml;                 // with the host's scripts, decompressed
  std::optional<BridgeEndpoint> bridge;  // once the port, and so the origin, is known
  bool haveIndexHtml = false;
  bool pageOpened = false;
  // The page's files whole, for clients that take no Brotli: made once each.
  std::map<std::string_view, std::vector<std::uint8_t>> wholeFiles;

  // Served on the server's thread only; the longest idle first.
  std::list<std::shared_ptr<Connection>> connections;
  // One timer for the deadlines of every connection, set for the earliest.
  // A timer of each connection's own would cost a cancellation at every
  // close: under Wine a round trip of its server apiece, in a crowd.
  asio::steady_timer deadlines{context};
  std::chrono::steady_clock::time_point deadlinesAt = std::chrono::steady_clock::time_point::max();

#if defined(_WIN32)
  // Windows accepts on a thread of its own, one blocking accept at a time:
  // through the completion port each connection costs Wine's single server
  // several round trips more (a socket made ahead, its registration, the
  // completion), and a burst of idle connections would keep the page's own
  // waiting in the listen queue behind them.
  std::thread acceptThread;
  std::mutex arrivedLock;
  std::condition_variable acceptWake;
  std::deque<tcp::socket> arrived;  // accepted, not yet admitted; guarded by arrivedLock
  bool admitting = false;           // an admitArrived is queued; guarded by arrivedLock
  bool roomAnswered = false;        // guarded by arrivedLock
  bool roomMade = false;            // guarded by arrivedLock
  bool acceptStopping = false;      // guarded by arrivedLock
  void acceptOnThread();
  void admitArrived();
  void stopAccepting();
#endif

  struct RunningCall {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::mutex callsLock;
  std::list<RunningCall> calls;  // guarded by callsLock
  bool stopping = false;         // guarded by callsLock

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }
  void heard() { lastHeard = std::chrono::steady_clock::now().time_since_epoch().count(); }

#if !defined(_WIN32)
  void acceptNext();
  void pauseAccepting(const beast::error_code& error);
#endif
  void admit(tcp::socket socket);
  bool closeLongestIdle();
  void watchDeadline(std::chrono::steady_clock::time_point when);
  void closeExpired();
  // Runs `task` on a call thread of its own; false when the server is
  // stopping or no thread can be made.
  bool startCall(std::function<void()> task);
  const std::vector<std::uint8_t>* wholeFile(std::string_view path);
};

namespace {

using State = BrowserServer::State;

Response fromPage(unsigned version, bool keepAlive, PageResponse page) {
  Response response{static_cast<http::status>(page.status), version};
  for (const auto& [name, value] : page.headers) response.set(toBeast(name), toBeast(value));
  response.body() = std::move(page.body);
  response.keep_alive(keepAlive);
  response.prepare_payload();
  return response;
}

// Every answer carries the headers of every page answer (pageHeaders).
Response answer(const State& state, unsigned version, bool keepAlive, http::status status, std::string_view contentType,
                std::vector<std::uint8_t> body) {
  PageResponse page;
  page.status = static_cast<int>(status);
  page.headers = pageHeaders(contentType, state.origin());
  page.body = std::move(body);
  return fromPage(version, keepAlive, std::move(page));
}

Response plain(const State& state, unsigned version, bool keepAlive, http::status status, std::string_view text) {
  return answer(state, version, keepAlive, status, "text/plain; charset=utf-8", bytesOf(text));
}

// Whether `query` is the one the start page leads to: only the browser
// that read the start page knows it, so another local client fetching the
// page cannot make the program take the start page away.
bool fromStartPage(const State& state, std::string_view query) {
  constexpr std::string_view key = "opened=";
  return query.substr(0, key.size()) == key && sameSecret(query.substr(key.size()), state.openedToken);
}

Response serveFile(State& state, const Header& request, bool keepAlive, std::string_view path, std::string_view query) {
  const unsigned version = request.version();
  if (path == "/") path = "/index.html";
  if (path == "/index.html" && !state.pageOpened && fromStartPage(state, query)) {
    state.pageOpened = true;
    if (state.config.pageOpened) state.config.pageOpened();
  }
  if (path == bridgeScriptPath && state.config.bridgeInPage) {
    return answer(state, version, keepAlive, http::status::ok, contentTypeFor(".js"),
                  bytesOf(state.config.bridgeScript));
  }
  if (path == pageScriptsPath && state.config.bridgeInPage) {
    std::string scripts;
    for (const std::string& script : state.config.pageScripts) scripts += script + "\n;\n";
    return answer(state, version, keepAlive, http::status::ok, contentTypeFor(".js"), bytesOf(scripts));
  }
  if (path == "/index.html" && state.haveIndexHtml) {
    return answer(state, version, keepAlive, http::status::ok, contentTypeFor(path), bytesOf(state.indexHtml));
  }
  const bool brotli = acceptsBrotli(request);
  if (!brotli) {
    if (const std::vector<std::uint8_t>* whole = state.wholeFile(path)) {
      return answer(state, version, keepAlive, http::status::ok, contentTypeFor(path), *whole);
    }
  }
  return fromPage(version, keepAlive, servePageFile(path, state.config.files, state.origin(), brotli));
}

// The answer to one bridge call, made on the call's own thread.
// A call with content has the bytes as its body and the call in a header.
Response runBridgeCall(State& state, unsigned version, bool keepAlive, const std::string& origin, std::string body,
                       const std::optional<std::string>& contentCall) {
  if (state.config.commands == nullptr) return plain(state, version, keepAlive, http::status::not_found, "no commands");
  std::promise<CallResult> promise;
  std::future<CallResult> outcome = promise.get_future();
  const auto deliver = [&promise](CallResult result) { promise.set_value(std::move(result)); };
  if (contentCall)
    state.bridge->call(origin, *contentCall, deliver, std::move(body));
  else
    state.bridge->call(origin, body, deliver);
  CallResult result = outcome.get();
  if (!result.ok) return plain(state, version, keepAlive, http::status::unprocessable_entity, result.error);
  if (!result.bytesAddress.empty()) {
    // A file's content waits at a one-time address; here it travels as
    // the answer's body instead.
    std::optional<platform::FileBytes> content = state.bridge->takeBytes(result.bytesAddress);
    if (!content) {
      return plain(state, version, keepAlive, http::status::unprocessable_entity,
                   "the file's content is no longer waiting");
    }
    const auto bytes = content->bytes();
    return answer(state, version, keepAlive, http::status::ok, "application/octet-stream",
                  {bytes.begin(), bytes.end()});
  }
  return answer(state, version, keepAlive, http::status::ok, "application/json", bytesOf(result.valueJson));
}

// One client connection, served on the server's thread: headers, then (for
// a bridge call the rules let through) the body, the call, the answer, and
// again while the client keeps the connection.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  enum class Phase { awaitingRequest, readingBody, calling, answering };

  Connection(State& state, tcp::socket socket) : state_(state), socket_(std::move(socket)) {}

  std::list<std::shared_ptr<Connection>>::iterator place;
  Phase phase() const { return phase_; }
  // Whether a request of this connection passed the Host rule and was answered.
  bool served() const { return served_; }
  // When it is closed unless it moves on; the end of time while a call runs.
  std::chrono::steady_clock::time_point deadline() const { return deadline_; }

  void readRequest() {
    phase_ = Phase::awaitingRequest;
    state_.connections.splice(state_.connections.end(), state_.connections, place);
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    // The announced length is judged once the rules have let the request
    // through; until then nothing of the body is read.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    body_.clear();
    expireIn(state_.config.timeouts.header);
    http::async_read_header(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->onHeader(error); });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    socket_.close(ignored);
    state_.connections.erase(place);
  }

 private:
  void expireIn(std::chrono::milliseconds limit) {
    deadline_ = std::chrono::steady_clock::now() + limit;
    state_.watchDeadline(deadline_);
  }
  void noDeadline() { deadline_ = std::chrono::steady_clock::time_point::max(); }

  void onHeader(beast::error_code error) {
    if (closed_) return;
    if (error) return close();
    const Header& request = parser_->get().base();
    version_ = request.version();
    // A name other than the address itself is a page of another site whose
    // name was pointed at loopback: it gets nothing.
    if (request.count(http::field::host) != 1 ||
        field(request, http::field::host) != "127.0.0.1:" + std::to_string(state_.port)) {
      return refuse(plain(state_, version_, false, http::status::forbidden, "unknown host"));
    }
    const std::string_view target(request.target().data(), request.target().size());
    const std::string_view path = target.substr(0, target.find_first_of("?#"));
    std::string_view query = target.substr(path.size());
    query = query.substr(0, query.find('#'));
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    if (request.method() == http::verb::get) {
      if (!parser_->is_done()) {
        return refuse(plain(state_, version_, false, http::status::bad_request, "a GET request carries no body"));
      }
      served_ = true;
      return respond(serveFile(state_, request, parser_->keep_alive(), path, query));
    }
    if (request.method() == http::verb::post && (path == bridgeCallPath || path == bridgeAlivePath)) {
      // Where the page has no bridge, no host command exists.
      if (!state_.config.bridgeInPage) {
        return refuse(plain(state_, version_, false, http::status::not_found, "not found"));
      }
      // A repeated header is refused rather than guessing which one counts.
      if (request.count(http::field::origin) != 1 ||
          !state_.bridge->isPageOrigin(field(request, http::field::origin))) {
        return refuse(
            plain(state_, version_, false, http::status::forbidden, "bridge calls come only from the page itself"));
      }
      if (request.count(toBeast(secretHeader)) != 1 || !sameSecret(field(request, secretHeader), state_.secret)) {
        return refuse(plain(state_, version_, false, http::status::forbidden, "bridge call without the page's secret"));
      }
      const auto announced = parser_->content_length();
      if (announced && *announced > kBridgeBodyLimit) {
        return refuse(plain(state_, version_, false, http::status::payload_too_large, "request body too large"));
      }
      contentCall_.reset();
      if (field(request, http::field::content_type) == "application/octet-stream") {
        if (request.count(toBeast(callHeader)) != 1) {
          return refuse(plain(state_, version_, false, http::status::bad_request,
                              "a call with content names the call in one header"));
        }
        contentCall_ = std::string(field(request, callHeader));
      }
      parser_->body_limit(kBridgeBodyLimit);  // a chunked body stops there
      served_ = true;
      state_.heard();
      isAlive_ = path == bridgeAlivePath;
      origin_ = std::string(field(request, http::field::origin));
      keepAlive_ = parser_->keep_alive();
      phase_ = Phase::readingBody;
      return readBodyPiece();
    }
    Response refused = plain(state_, version_, false, http::status::method_not_allowed, "method not allowed");
    refused.set(http::field::allow, "GET");
    refuse(std::move(refused));
  }

  // The body grows with what arrives, never with what Content-Length says.
  void readBodyPiece() {
    if (parser_->is_done()) return bodyRead();
    piece_.resize(kBodyPiece);
    parser_->get().body().data = piece_.data();
    parser_->get().body().size = piece_.size();
    expireIn(state_.config.timeouts.bodyPiece);
    http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (self->closed_) return;
      if (error == http::error::need_buffer) error = {};
      if (error == http::error::body_limit) {
        return self->refuse(
            plain(self->state_, self->version_, false, http::status::payload_too_large, "request body too large"));
      }
      if (error) return self->close();
      const std::size_t arrived = self->piece_.size() - self->parser_->get().body().size;
      self->body_.append(self->piece_.data(), arrived);
      self->readBodyPiece();
    });
  }

  void bodyRead() {
    piece_ = {};
    if (isAlive_)
      return respond(answer(state_, version_, keepAlive_, http::status::no_content, "text/plain; charset=utf-8", {}));
    phase_ = Phase::calling;
    noDeadline();  // the call may wait on the user
    const bool started = state_.startCall([self = shared_from_this(), body = std::move(body_),
                                           origin = std::move(origin_),
                                           contentCall = std::move(contentCall_)]() mutable {
      State& state = self->state_;
      Response response = runBridgeCall(state, self->version_, self->keepAlive_, origin, std::move(body), contentCall);
      asio::post(state.context, [self = std::move(self), response = std::move(response)]() mutable {
        if (!self->closed_) self->respond(std::move(response));
      });
    });
    if (!started) {
      refuse(
          plain(state_, version_, false, http::status::service_unavailable, "the program cannot take more calls now"));
    }
  }

  void respond(Response response) {
    phase_ = Phase::answering;
    answer_ = std::move(response);
    expireIn(state_.config.timeouts.answer);
    http::async_write(socket_, *answer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (self->closed_) return;
      const bool again = !error && self->answer_->keep_alive();
      self->answer_.reset();
      if (!again) {
        beast::error_code ignored;
        self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
        return self->close();
      }
      self->readRequest();
    });
  }

  // The answer, then the end of the connection, whatever of the request's
  // body was not read.
  void refuse(Response response) {
    response.keep_alive(false);
    respond(std::move(response));
  }

  State& state_;
  tcp::socket socket_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  beast::flat_buffer buffer_{kBodyPiece};
  std::optional<Parser> parser_;
  std::vector<char> piece_;
  std::string body_;
  std::string origin_;
  std::optional<std::string> contentCall_;  // the call's JSON when the body is its content
  std::optional<Response> answer_;
  Phase phase_ = Phase::awaitingRequest;
  unsigned version_ = 11;
  bool keepAlive_ = false;
  bool isAlive_ = false;
  bool closed_ = false;
  bool served_ = false;
};

}  // namespace

#if defined(_WIN32)
void State::acceptOnThread() {
  for (;;) {
    tcp::socket socket(context);
    beast::error_code error;
    acceptor.accept(socket, error);
    std::unique_lock<std::mutex> lock(arrivedLock);
    if (acceptStopping) return;
    if (error) {
      // As pauseAccepting: out of descriptors, the connection idle the
      // longest makes room; any failure waits, so that none spins.
      std::chrono::milliseconds pause{10};
      if (outOfDescriptors(error)) {
        roomAnswered = false;
        asio::post(context, [this] {
          const bool made = closeLongestIdle();
          std::lock_guard<std::mutex> answered(arrivedLock);
          roomAnswered = true;
          roomMade = made;
          acceptWake.notify_all();
        });
        acceptWake.wait(lock, [this] { return roomAnswered || acceptStopping; });
        if (roomMade) continue;
        pause = std::chrono::milliseconds{500};
      }
      acceptWake.wait_for(lock, pause, [this] { return acceptStopping; });
      continue;
    }
    arrived.push_back(std::move(socket));
    if (!admitting) {
      admitting = true;
      asio::post(context, [this] { admitArrived(); });
    }
  }
}

void State::admitArrived() {
  std::vector<tcp::socket> batch;
  {
    std::lock_guard<std::mutex> lock(arrivedLock);
    while (!arrived.empty() && batch.size() < kAdmittedAtOnce) {
      batch.push_back(std::move(arrived.front()));
      arrived.pop_front();
    }
    if (arrived.empty())
      admitting = false;
    else
      asio::post(context, [this] { admitArrived(); });
  }
  for (tcp::socket& socket : batch) admit(std::move(socket));
}

// The blocking accept ends on a connection of the server's own; closing the
// listening socket under it is the last resort.
void State::stopAccepting() {
  if (!acceptThread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(arrivedLock);
    acceptStopping = true;
  }
  acceptWake.notify_all();
  asio::io_context local;
  tcp::socket waker(local);
  beast::error_code error;
  waker.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port), error);
  if (error) acceptor.close(error);
  acceptThread.join();
  // Still under the lock: an admitArrived queued before may be running.
  std::lock_guard<std::mutex> lock(arrivedLock);
  arrived.clear();
}
#else
void State::acceptNext() {
  acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (!acceptor.is_open() || error == asio::error::operation_aborted) return;
    if (error) return pauseAccepting(error);
    admit(std::move(socket));
    acceptNext();
  });
}

// Out of descriptors, the connection idle the longest makes room and the
// accept is tried again; without one to close, accepting waits a while.
// Any other failure waits a little: a failing accept never spins.
void State::pauseAccepting(const beast::error_code& error) {
  std::chrono::milliseconds pause{10};
  if (outOfDescriptors(error)) {
    if (closeLongestIdle()) return acceptNext();
    pause = std::chrono::milliseconds{500};
  }
  acceptPause.expires_after(pause);
  acceptPause.async_wait([this](beast::error_code waited) {
    if (!waited && acceptor.is_open()) acceptNext();
  });
}
#endif

void State::admit(tcp::socket socket) {
  if (connections.size() >= kMostConnections && !closeLongestIdle()) {
    beast::error_code ignored;
    socket.close(ignored);
    return;
  }
#if !defined(_WIN32)
  keepFromChildren(socket.native_handle());
#endif
  auto connection = std::make_shared<Connection>(*this, std::move(socket));
  connection->place = connections.insert(connections.end(), connection);
  connection->readRequest();
}

void State::watchDeadline(std::chrono::steady_clock::time_point when) {
  if (when >= deadlinesAt) return;
  deadlinesAt = when;
  deadlines.expires_at(when);
  deadlines.async_wait([this](beast::error_code error) {
    if (!error) closeExpired();
  });
}

void State::closeExpired() {
  deadlinesAt = std::chrono::steady_clock::time_point::max();
  const auto now = std::chrono::steady_clock::now();
  auto next = std::chrono::steady_clock::time_point::max();
  std::vector<std::shared_ptr<Connection>> expired;
  for (const std::shared_ptr<Connection>& connection : connections) {
    if (connection->deadline() <= now)
      expired.push_back(connection);
    else
      next = std::min(next, connection->deadline());
  }
  for (const std::shared_ptr<Connection>& connection : expired) connection->close();
  if (next != std::chrono::steady_clock::time_point::max()) watchDeadline(next);
}

// Connections that never brought a request the rules let through go first,
// so that the page's own connections outlast a crowd of idle ones.
bool State::closeLongestIdle() {
  for (const bool servedToo : {false, true}) {
    for (const std::shared_ptr<Connection>& connection : connections) {
      if (connection->phase() == Connection::Phase::awaitingRequest && (servedToo || !connection->served())) {
        std::shared_ptr<Connection> keep = connection;  // close() erases it from the list
        keep->close();
        return true;
      }
    }
  }
  return false;
}

bool State::startCall(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(callsLock);
  if (stopping) return false;
  for (auto call = calls.begin(); call != calls.end();) {
    if (call->done) {
      call->thread.join();
      call = calls.erase(call);
    } else {
      ++call;
    }
  }
  RunningCall& call = calls.emplace_back();
  try {
    std::function<void()> run = [&call, task = std::move(task)] {
      task();
      call.done = true;
    };
    call.thread = config.callThread ? config.callThread(std::move(run)) : std::thread(std::move(run));
  } catch (const std::system_error&) {
    calls.pop_back();
    return false;
  }
  return true;
}

const std::vector<std::uint8_t>* State::wholeFile(std::string_view path) {
  for (const EmbeddedFile& file : config.files) {
    if (file.path != path) continue;
    auto known = wholeFiles.find(file.path);
    if (known != wholeFiles.end()) return &known->second;
    std::optional<std::vector<std::uint8_t>> bytes = wholePageFile(file);
    if (!bytes) return nullptr;
    return &wholeFiles.emplace(file.path, std::move(*bytes)).first->second;
  }
  return nullptr;
}

BrowserServer::BrowserServer(BrowserServerConfig config) : state_(std::make_shared<State>()) {
  state_->config = std::move(config);
  state_->secret = makeBridgeSecret();
  state_->openedToken = makeBridgeSecret();
  state_->heard();
  const tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), 0);
  beast::error_code error;
  state_->acceptor.open(loopback.protocol(), error);
#if !defined(_WIN32)
  if (!error) keepFromChildren(state_->acceptor.native_handle());
#endif
  if (!error) state_->acceptor.bind(loopback, error);
  if (!error) state_->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) throw std::runtime_error("cannot listen on 127.0.0.1: " + error.message());
  state_->port = state_->acceptor.local_endpoint().port();
  state_->bridge.emplace(state_->origin(), state_->config.commands, state_->config.handOff);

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
#if defined(_WIN32)
  state_->acceptThread = std::thread([state = state_.get()] { state->acceptOnThread(); });
#else
  // Several accepts wait at once, so that a crowd of connections is worked
  // through sooner and the page waits less behind it.
  for (int waiting = 0; waiting < kWaitingAccepts; ++waiting) state_->acceptNext();

  // Signals go to the thread that waits for them, never to the server's:
  // the serving thread (and the call threads it makes) start with every
  // signal blocked.
  sigset_t every, previous;
  sigfillset(&every);
  pthread_sigmask(SIG_BLOCK, &every, &previous);
#endif
  // The accept thread hands its connections over as work queued now and
  // then: the context runs until stop() whether or not any is queued.
  state_->thread = std::thread([state = state_.get()] {
    const auto keep = asio::make_work_guard(state->context);
    state->context.run();
  });
#if !defined(_WIN32)
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
#endif
}

void BrowserServer::stop() {
  if (!state_->thread.joinable()) return;
#if defined(_WIN32)
  state_->stopAccepting();
#endif
  {
    std::lock_guard<std::mutex> lock(state_->callsLock);
    state_->stopping = true;
  }
  state_->context.stop();
  state_->thread.join();
  // The calls still running use the commands and the bridge: they end
  // before anything of the server goes. Their answers stay queued unsent.
  std::list<State::RunningCall> running;
  {
    std::lock_guard<std::mutex> lock(state_->callsLock);
    running.splice(running.end(), state_->calls);
  }
  for (State::RunningCall& call : running) call.thread.join();
  beast::error_code ignored;
  state_->acceptor.close(ignored);
#if !defined(_WIN32)
  state_->acceptPause.cancel();
#endif
  while (!state_->connections.empty()) {
    std::shared_ptr<Connection> connection = state_->connections.front();
    connection->close();
  }
}

}  // namespace lpr::host

// The loopback HTTP server of the browser shell, on Boost.Beast: one thread
// accepts, each connection is served on a thread of its own (a bridge call
// may wait on a dialog for as long as the user takes).
#include <utility>  // ahead of Boost: mingw-w64's C++20 headers need it first

#include "host/browser/browser_server.hpp"

#include "platform/random.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <future>
#include <optional>
#include <stdexcept>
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

struct BrowserServer::State : std::enable_shared_from_this<BrowserServer::State> {
  BrowserServerConfig config;
  std::string secret;
  asio::io_context context;
  tcp::acceptor acceptor{context};
  std::uint16_t port = 0;
  std::thread thread;
  std::atomic<std::int64_t> lastHeard{0};
  std::string indexHtml;                 // with the host's scripts, decompressed
  std::optional<BridgeEndpoint> bridge;  // once the port, and so the origin, is known
  bool haveIndexHtml = false;

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }
  void heard() { lastHeard = std::chrono::steady_clock::now().time_since_epoch().count(); }
};

namespace {

using Request = http::request<http::string_body>;

// Boost 1.74's Beast has a string view of its own.
beast::string_view toBeast(std::string_view text) { return {text.data(), text.size()}; }
std::string_view fromBeast(beast::string_view text) { return {text.data(), text.size()}; }
std::string_view field(const Request& request, std::string_view name) { return fromBeast(request[toBeast(name)]); }
std::string_view field(const Request& request, http::field name) { return fromBeast(request[name]); }
using Response = http::response<http::vector_body<std::uint8_t>>;

// Every answer carries the headers of every page answer (pageHeaders).
Response fromPage(const Request& request, PageResponse page) {
  Response response{static_cast<http::status>(page.status), request.version()};
  for (const auto& [name, value] : page.headers) response.set(toBeast(name), toBeast(value));
  response.body() = std::move(page.body);
  response.keep_alive(request.keep_alive());
  response.prepare_payload();
  return response;
}

Response answer(const BrowserServer::State& state, const Request& request, http::status status,
                std::string_view contentType, std::vector<std::uint8_t> body) {
  PageResponse page;
  page.status = static_cast<int>(status);
  page.headers = pageHeaders(contentType, state.origin());
  page.body = std::move(body);
  return fromPage(request, std::move(page));
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

Response plain(const BrowserServer::State& state, const Request& request, http::status status, std::string_view text) {
  return answer(state, request, status, "text/plain; charset=utf-8", bytesOf(text));
}

bool acceptsBrotli(const Request& request) {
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

Response serveFile(BrowserServer::State& state, const Request& request, std::string_view path) {
  if (path == "/") path = "/index.html";
  if (path == bridgeScriptPath && state.config.bridgeInPage) {
    return answer(state, request, http::status::ok, contentTypeFor(".js"), bytesOf(state.config.bridgeScript));
  }
  if (path == pageScriptsPath && state.config.bridgeInPage) {
    std::string scripts;
    for (const std::string& script : state.config.pageScripts) scripts += script + "\n;\n";
    return answer(state, request, http::status::ok, contentTypeFor(".js"), bytesOf(scripts));
  }
  if (path == "/index.html" && state.haveIndexHtml) {
    return answer(state, request, http::status::ok, contentTypeFor(path), bytesOf(state.indexHtml));
  }
  return fromPage(request, servePageFile(path, state.config.files, state.origin(), acceptsBrotli(request)));
}

Response runBridgeCall(BrowserServer::State& state, Request& request, std::string_view path) {
  // A repeated header is refused rather than guessing which one counts.
  if (request.count(http::field::origin) != 1 || !state.bridge->isPageOrigin(field(request, http::field::origin))) {
    return plain(state, request, http::status::forbidden, "bridge calls come only from the page itself");
  }
  if (request.count(toBeast(secretHeader)) != 1 || !sameSecret(field(request, secretHeader), state.secret)) {
    return plain(state, request, http::status::forbidden, "bridge call without the page's secret");
  }
  state.heard();
  if (path == bridgeAlivePath) return answer(state, request, http::status::no_content, "text/plain; charset=utf-8", {});
  if (state.config.commands == nullptr) return plain(state, request, http::status::not_found, "no commands");

  std::promise<CallResult> promise;
  std::future<CallResult> outcome = promise.get_future();
  const auto deliver = [&promise](CallResult result) { promise.set_value(std::move(result)); };
  if (field(request, http::field::content_type) == "application/octet-stream") {
    // A call with content: the bytes are the body, the call is in a header.
    if (request.count(toBeast(callHeader)) != 1) {
      return plain(state, request, http::status::bad_request, "a call with content names the call in one header");
    }
    state.bridge->call(field(request, http::field::origin), field(request, callHeader), deliver,
                       std::move(request.body()));
  } else {
    state.bridge->call(field(request, http::field::origin), request.body(), deliver);
  }
  CallResult result = outcome.get();
  if (!result.ok) return plain(state, request, http::status::unprocessable_entity, result.error);
  if (!result.bytesAddress.empty()) {
    // A file's content waits at a one-time address; here it travels as
    // the answer's body instead.
    std::optional<platform::FileBytes> content = state.bridge->takeBytes(result.bytesAddress);
    if (!content)
      return plain(state, request, http::status::unprocessable_entity, "the file's content is no longer waiting");
    const auto bytes = content->bytes();
    return answer(state, request, http::status::ok, "application/octet-stream", {bytes.begin(), bytes.end()});
  }
  return answer(state, request, http::status::ok, "application/json", bytesOf(result.valueJson));
}

Response handle(BrowserServer::State& state, Request& request) {
  // A name other than the address itself is a page of another site whose
  // name was pointed at loopback: it gets nothing.
  if (request.count(http::field::host) != 1 ||
      field(request, http::field::host) != "127.0.0.1:" + std::to_string(state.port)) {
    return plain(state, request, http::status::forbidden, "unknown host");
  }
  std::string_view path(request.target().data(), request.target().size());
  path = path.substr(0, path.find_first_of("?#"));
  if (request.method() == http::verb::get) return serveFile(state, request, path);
  if (request.method() == http::verb::post && (path == bridgeCallPath || path == bridgeAlivePath)) {
    return runBridgeCall(state, request, path);
  }
  Response refused = plain(state, request, http::status::method_not_allowed, "method not allowed");
  refused.set(http::field::allow, "GET");
  return refused;
}

void serveConnection(BrowserServer::State& state, tcp::socket& socket) {
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(std::uint64_t{1} << 30);  // a saved CSV travels in the body
    beast::error_code error;
    http::read(socket, buffer, parser, error);
    if (error) return;
    Request& request = parser.get();
    Response response = handle(state, request);
    http::write(socket, response, error);
    if (error || !response.keep_alive()) break;
  }
  beast::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
}

// The waiting accept holds the state by plain pointer: the state owns the
// context that holds the accept, and the server outlives its thread.
// Each connection keeps the state alive while it is served.
void acceptNext(BrowserServer::State* state) {
  state->acceptor.async_accept([state](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted || !state->acceptor.is_open()) return;
    if (!error) {
      auto connection = std::make_unique<tcp::socket>(std::move(socket));
      std::thread([keep = state->shared_from_this(), connection = std::move(connection)]() mutable {
        serveConnection(*keep, *connection);
        connection.reset();  // the socket goes before the state that holds its context
      }).detach();
    }
    acceptNext(state);
  });
}

}  // namespace

BrowserServer::BrowserServer(BrowserServerConfig config) : state_(std::make_shared<State>()) {
  state_->config = std::move(config);
  state_->secret = makeBridgeSecret();
  state_->heard();
  const tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), 0);
  beast::error_code error;
  state_->acceptor.open(loopback.protocol(), error);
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
std::string BrowserServer::startAddress() const { return origin() + "/index.html#" + state_->secret; }
const std::string& BrowserServer::secret() const { return state_->secret; }

std::chrono::steady_clock::time_point BrowserServer::lastHeardFrom() const {
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(state_->lastHeard.load()));
}

void BrowserServer::start() {
  if (state_->thread.joinable()) return;
  acceptNext(state_.get());
  state_->thread = std::thread([state = state_.get()] { state->context.run(); });
}

void BrowserServer::stop() {
  if (!state_->thread.joinable()) return;
  state_->context.stop();
  state_->thread.join();
  beast::error_code ignored;
  state_->acceptor.close(ignored);
}

}  // namespace lpr::host

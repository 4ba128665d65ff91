// One client connection: its headers judged by the rules, then for a bridge
// call its body in pieces, the call on a thread of its own and the answer,
// and again while the client keeps it; each step has its deadline.
#include "host/browser/server_connection.hpp"

#include "host/browser/server_answers.hpp"
#include "host/browser/server_request_rules.hpp"
#include "host/browser/server_state.hpp"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace lpr::host {
namespace {

constexpr std::size_t kHeaderLimit = 16 << 10;
constexpr std::size_t kBodyPiece = 64 << 10;

}  // namespace

using State = BrowserServer::State;

// Served on the serving thread: headers, then (for a bridge call the rules
// let through) the body, the call, the answer, and again while the client
// keeps the connection.
class ClientConnection : public std::enable_shared_from_this<ClientConnection> {
 public:
  enum class Phase { awaitingRequest, readingBody, calling, answering };

  ClientConnection(State& state, tcp::socket socket) : state_(state), socket_(std::move(socket)) {}

  Connections::Place place;
  Phase phase() const { return phase_; }
  // Whether a request of this connection passed the Host rule and was answered.
  bool served() const { return served_; }
  // When it is closed unless it moves on; the end of time while a call runs.
  std::chrono::steady_clock::time_point deadline() const { return deadline_; }

  void readRequest() {
    phase_ = Phase::awaitingRequest;
    state_.connections.waiting(place);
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
    state_.connections.closed(place);
  }

 private:
  void expireIn(std::chrono::milliseconds limit) {
    deadline_ = std::chrono::steady_clock::now() + limit;
    state_.connections.watchDeadline(deadline_);
  }
  void noDeadline() { deadline_ = std::chrono::steady_clock::time_point::max(); }

  void onHeader(beast::error_code error) {
    if (closed_) return;
    if (error) return close();
    const Header& request = parser_->get().base();
    version_ = request.version();
    const RequestRules rules{state_.port, state_.config.bridgeInPage, &*state_.bridge, state_.secret};
    RequestVerdict verdict = judgeRequest(*parser_, rules);
    if (const auto* refused = std::get_if<RefusedRequest>(&verdict)) {
      Response refusal = plain(state_, version_, false, refused->status, refused->reason);
      if (!refused->allow.empty()) refusal.set(http::field::allow, toBeast(refused->allow));
      return refuse(std::move(refusal));
    }
    if (const auto* file = std::get_if<FileRequest>(&verdict)) {
      served_ = true;
      return respond(serveFile(state_, request, parser_->keep_alive(), file->path, file->query));
    }
    BridgeRequest& call = std::get<BridgeRequest>(verdict);
    contentCall_ = std::move(call.contentCall);
    parser_->body_limit(kBridgeBodyLimit);  // a chunked body stops there
    served_ = true;
    state_.heard();
    isAlive_ = call.alive;
    origin_ = std::move(call.origin);
    keepAlive_ = parser_->keep_alive();
    phase_ = Phase::readingBody;
    readBodyPiece();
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
    const bool started = state_.calls.start([self = shared_from_this(), body = std::move(body_),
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

Connections::Connections(State& state) : state_(state), deadlines_(state.context) {}

void Connections::admit(tcp::socket socket) {
  if (open_.size() >= kMostConnections && !closeLongestIdle()) {
    beast::error_code ignored;
    socket.close(ignored);
    return;
  }
  auto connection = std::make_shared<ClientConnection>(state_, std::move(socket));
  connection->place = open_.insert(open_.end(), connection);
  connection->readRequest();
}

bool Connections::closeLongestIdle() {
  for (const bool servedToo : {false, true}) {
    for (const std::shared_ptr<ClientConnection>& connection : open_) {
      if (connection->phase() == ClientConnection::Phase::awaitingRequest && (servedToo || !connection->served())) {
        std::shared_ptr<ClientConnection> keep = connection;  // close() erases it from the list
        keep->close();
        return true;
      }
    }
  }
  return false;
}

void Connections::closeAll() {
  while (!open_.empty()) {
    std::shared_ptr<ClientConnection> connection = open_.front();
    connection->close();
  }
}

void Connections::waiting(Place place) { open_.splice(open_.end(), open_, place); }
void Connections::closed(Place place) { open_.erase(place); }

void Connections::watchDeadline(std::chrono::steady_clock::time_point when) {
  if (when >= deadlinesAt_) return;
  deadlinesAt_ = when;
  deadlines_.expires_at(when);
  deadlines_.async_wait([this](beast::error_code error) {
    if (!error) closeExpired();
  });
}

void Connections::closeExpired() {
  deadlinesAt_ = std::chrono::steady_clock::time_point::max();
  const auto now = std::chrono::steady_clock::now();
  auto next = std::chrono::steady_clock::time_point::max();
  std::vector<std::shared_ptr<ClientConnection>> expired;
  for (const std::shared_ptr<ClientConnection>& connection : open_) {
    if (connection->deadline() <= now)
      expired.push_back(connection);
    else
      next = std::min(next, connection->deadline());
  }
  for (const std::shared_ptr<ClientConnection>& connection : expired) connection->close();
  if (next != std::chrono::steady_clock::time_point::max()) watchDeadline(next);
}

}  // namespace lpr::host

// The rules the browser server judges every request by, on its headers
// alone: who may ask (Host, Origin, secret), for what (a file by GET, the
// bridge by POST) and with how large a body, before a byte of it is read.
#pragma once

#include "host/browser/server_http.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lpr::host {

class BridgeEndpoint;

// What the rules are judged against: this run's port, secret and bridge.
struct RequestRules {
  std::uint16_t port = 0;
  bool bridgeInPage = true;
  const BridgeEndpoint* bridge = nullptr;
  std::string_view secret;
};

// A request that broke a rule: answered with `status` and `reason`, then
// its connection closed.
struct RefusedRequest {
  http::status status;
  std::string_view reason;
  std::string_view allow;  // the Allow header, when not empty
};

// A file asked for by GET, its target split at the query.
struct FileRequest {
  std::string_view path;
  std::string_view query;
};

// A bridge call (or the page's sign of life) whose body may now be read.
struct BridgeRequest {
  bool alive = false;  // the sign of life, answered without a call
  std::string origin;
  std::optional<std::string> contentCall;  // the call's JSON when the body is its content
};

using RequestVerdict = std::variant<RefusedRequest, FileRequest, BridgeRequest>;

// The verdict on the request whose headers `parser` holds. A file's path
// and query point into the parser's request.
RequestVerdict judgeRequest(const Parser& parser, const RequestRules& rules);

}  // namespace lpr::host

// The order of the rules is part of them: the Host first (a foreign name
// gets nothing, not even a 404), then the method and path, then for the
// bridge its Origin, secret and announced length.
#include "host/browser/server_request_rules.hpp"

#include "host/bridge/bridge_endpoint.hpp"
#include "host/browser/bridge_secret.hpp"
#include "host/browser/browser_server.hpp"

namespace lpr::host {

RequestVerdict judgeRequest(const Parser& parser, const RequestRules& rules) {
  const Header& request = parser.get().base();
  // A name other than the address itself is a page of another site whose
  // name was pointed at loopback: it gets nothing.
  if (request.count(http::field::host) != 1 ||
      field(request, http::field::host) != "127.0.0.1:" + std::to_string(rules.port)) {
    return RefusedRequest{http::status::forbidden, "unknown host", {}};
  }
  const std::string_view target(request.target().data(), request.target().size());
  const std::string_view path = target.substr(0, target.find_first_of("?#"));
  std::string_view query = target.substr(path.size());
  query = query.substr(0, query.find('#'));
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  if (request.method() == http::verb::get) {
    if (!parser.is_done()) return RefusedRequest{http::status::bad_request, "a GET request carries no body", {}};
    return FileRequest{path, query};
  }
  if (request.method() == http::verb::post && (path == bridgeCallPath || path == bridgeAlivePath)) {
    // Where the page has no bridge, no host command exists.
    if (!rules.bridgeInPage) return RefusedRequest{http::status::not_found, "not found", {}};
    // A repeated header is refused rather than guessing which one counts.
    if (request.count(http::field::origin) != 1 || !rules.bridge->isPageOrigin(field(request, http::field::origin))) {
      return RefusedRequest{http::status::forbidden, "bridge calls come only from the page itself", {}};
    }
    if (request.count(toBeast(secretHeader)) != 1 || !sameSecret(field(request, secretHeader), rules.secret)) {
      return RefusedRequest{http::status::forbidden, "bridge call without the page's secret", {}};
    }
    const auto announced = parser.content_length();
    if (announced && *announced > kBridgeBodyLimit) {
      return RefusedRequest{http::status::payload_too_large, "request body too large", {}};
    }
    BridgeRequest call;
    if (field(request, http::field::content_type) == "application/octet-stream") {
      if (request.count(toBeast(callHeader)) != 1) {
        return RefusedRequest{http::status::bad_request, "a call with content names the call in one header", {}};
      }
      call.contentCall = std::string(field(request, callHeader));
    }
    call.alive = path == bridgeAlivePath;
    call.origin = std::string(field(request, http::field::origin));
    return call;
  }
  return RefusedRequest{http::status::method_not_allowed, "method not allowed", "GET"};
}

}  // namespace lpr::host

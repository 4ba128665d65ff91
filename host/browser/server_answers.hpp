// What the browser server answers a request the rules let through: the
// page's files (compressed or whole, index.html with the host's scripts)
// and the outcome of a bridge call; every answer with the page's headers.
#pragma once

#include "host/browser/browser_server.hpp"
#include "host/browser/server_http.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lpr::host {

// An answer with the headers of every page answer (pageHeaders).
Response answer(const BrowserServer::State& state, unsigned version, bool keepAlive, http::status status,
                std::string_view contentType, std::vector<std::uint8_t> body);
// An answer of plain text: a refusal's reason, or a call's failure.
Response plain(const BrowserServer::State& state, unsigned version, bool keepAlive, http::status status,
               std::string_view text);

// The file at `path`; the first index.html asked for with the start page's
// query is reported to the configuration's `pageOpened`.
Response serveFile(BrowserServer::State& state, const Header& request, bool keepAlive, std::string_view path,
                   std::string_view query);

// The answer to one bridge call, made on the call's own thread. A call with
// content has the bytes as its body and the call in `contentCall`.
Response runBridgeCall(BrowserServer::State& state, unsigned version, bool keepAlive, const std::string& origin,
                       std::string body, const std::optional<std::string>& contentCall);

}  // namespace lpr::host

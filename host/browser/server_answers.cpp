// The answers are made on the serving thread, but for a bridge call's, made
// on the call's thread from the bridge alone: nothing of the page as served
// is touched there.
#include "host/browser/server_answers.hpp"

#include "host/browser/bridge_secret.hpp"
#include "host/browser/server_state.hpp"

#include <future>

namespace lpr::host {
namespace {

using State = BrowserServer::State;

// The version comes first because keep_alive() words the Connection field by it, and the body
// precedes prepare_payload(), which takes Content-Length from the body's size.
Response fromPage(unsigned version, bool keepAlive, PageResponse page) {
  Response response{static_cast<http::status>(page.status), version};
  // set() replaces a field of the same name, so if a name is repeated in the page's headers the
  // last value stands.
  for (const auto& [name, value] : page.headers) response.set(toBeast(name), toBeast(value));
  response.body() = std::move(page.body);
  response.keep_alive(keepAlive);
  response.prepare_payload();
  return response;
}

// Looks for "br" as a token of its own in Accept-Encoding. In "gzip, br" it is found at 6, after a
// space and at the end of the text, so it counts; in "brotli" the character after it is 'o', so
// the search goes on from there.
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

// Whether `query` is the one the start page leads to: only the browser
// that read the start page knows it, so another local client fetching the
// page cannot make the program take the start page away.
bool fromStartPage(const State& state, std::string_view query) {
  constexpr std::string_view key = "opened=";
  // The prefix is compared first: only a query at least as long as the key reaches the second
  // substr, which would throw on a shorter one.
  return query.substr(0, key.size()) == key && sameSecret(query.substr(key.size()), state.openedToken);
}

// Unpacks a file at its first request and keeps the result in the state, so later requests reuse
// it. Null when the path is not in the configuration or the file cannot be unpacked. It changes
// the state without a lock, so it belongs on the serving thread.
const std::vector<std::uint8_t>* wholeFile(State& state, std::string_view path) {
  for (const EmbeddedFile& file : state.config.files) {
    if (file.path != path) continue;
    auto known = state.wholeFiles.find(file.path);
    if (known != state.wholeFiles.end()) return &known->second;
    std::optional<std::vector<std::uint8_t>> bytes = wholePageFile(file);
    // A failure is not remembered: the next request for the file tries again.
    if (!bytes) return nullptr;
    return &state.wholeFiles.emplace(file.path, std::move(*bytes)).first->second;
  }
  return nullptr;
}

}  // namespace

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

Response serveFile(State& state, const Header& request, bool keepAlive, std::string_view path, std::string_view query) {
  const unsigned version = request.version();
  // Rewritten before the comparisons below, so that "/" also reports the page opened and gets the
  // host's index.html.
  if (path == "/") path = "/index.html";
  if (path == "/index.html" && !state.pageOpened && fromStartPage(state, query)) {
    // Set ahead of the callback, so a reload with the same query does not report again.
    state.pageOpened = true;
    if (state.config.pageOpened) state.config.pageOpened();
  }
  if (path == bridgeScriptPath && state.config.bridgeInPage) {
    return answer(state, version, keepAlive, http::status::ok, contentTypeFor(".js"),
                  bytesOf(state.config.bridgeScript));
  }
  if (path == pageScriptsPath && state.config.bridgeInPage) {
    std::string scripts;
    // The separator ends each script: the newline closes a trailing line comment, and the
    // semicolon keeps "a()" followed by "(b)()" from being read as one expression.
    for (const std::string& script : state.config.pageScripts) scripts += script + "\n;\n";
    return answer(state, version, keepAlive, http::status::ok, contentTypeFor(".js"), bytesOf(scripts));
  }
  if (path == "/index.html" && state.haveIndexHtml) {
    return answer(state, version, keepAlive, http::status::ok, contentTypeFor(path), bytesOf(state.indexHtml));
  }
  const bool brotli = acceptsBrotli(request);
  // With no whole copy to give, the request falls through to servePageFile, which is told that
  // brotli is not accepted.
  if (!brotli) {
    if (const std::vector<std::uint8_t>* whole = wholeFile(state, path)) {
      return answer(state, version, keepAlive, http::status::ok, contentTypeFor(path), *whole);
    }
  }
  return fromPage(version, keepAlive, servePageFile(path, state.config.files, state.origin(), brotli));
}

Response runBridgeCall(State& state, unsigned version, bool keepAlive, const std::string& origin, std::string body,
                       const std::optional<std::string>& contentCall) {
  if (state.config.commands == nullptr) return plain(state, version, keepAlive, http::status::not_found, "no commands");
  // The promise lives on this stack and `deliver` refers to it, so the thread must stay here until
  // the result is in. `deliver` has to be called once: a second set_value throws, and without any
  // the wait below never ends.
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

}  // namespace lpr::host

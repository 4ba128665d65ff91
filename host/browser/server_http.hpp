// The Boost.Beast names the browser server's files share: its request
// parser (headers first, a body in pieces), its answers, and the field
// look-ups between the standard string view and Beast's own.
#pragma once

#include <utility>  // ahead of Boost: mingw-w64's C++20 headers need it first

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace lpr::host {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

using Parser = http::request_parser<http::buffer_body>;
using Header = http::request_header<>;
using Response = http::response<http::vector_body<std::uint8_t>>;

// Boost 1.74's Beast has a string view of its own.
inline beast::string_view toBeast(std::string_view text) { return {text.data(), text.size()}; }
inline std::string_view fromBeast(beast::string_view text) { return {text.data(), text.size()}; }
inline std::string_view field(const Header& request, std::string_view name) {
  return fromBeast(request[toBeast(name)]);
}
inline std::string_view field(const Header& request, http::field name) { return fromBeast(request[name]); }
inline std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace lpr::host

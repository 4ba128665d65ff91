// The page's files as compiled into the program (Brotli-compressed), and the
// serving of one request for them under the program's own origin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lpr::host {

struct EmbeddedFile {
  std::string_view path;  // "/index.html", "/assets/…"
  std::span<const std::uint8_t> compressed;
  std::size_t size;  // once decompressed
};

// Generated at build time from the built page folder.
std::span<const EmbeddedFile> embeddedPageFiles();
// The 16 × 16 window icon, PNG.
std::span<const std::uint8_t> embeddedWindowIcon();

// The page's origin: a scheme of the program's own, treated as secure.
inline constexpr std::string_view pageScheme = "lpr";
inline constexpr std::string_view pageHost = "app";
inline constexpr std::string_view pageOrigin = "lpr://app";
inline constexpr std::string_view pageStartAddress = "lpr://app/index.html";

// Whether `address` lies under `origin` ("scheme://host[:port]"): the origin
// followed by a path. "lpr://app.other/" and "lpr://app:1/" are not under
// "lpr://app".
inline bool isUnderOrigin(std::string_view address, std::string_view origin) {
  return address.size() > origin.size() && address.substr(0, origin.size()) == origin && address[origin.size()] == '/';
}

// Only the program's own origin; WebAssembly compilation is the one
// relaxation the page needs.
inline constexpr std::string_view pageContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
    "img-src 'self' data:; font-src 'self'; connect-src 'self'; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

struct PageResponse {
  int status = 200;
  std::string reason;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

// The answer to a request for `address` under the page's origin: the file,
// decompressed, with its content type and security headers, or 404.
PageResponse servePageRequest(std::string_view address, std::span<const EmbeddedFile> files);

// The headers every answer under the page's origin carries: the content
// type, the content security policy and the same-origin rules.
std::vector<std::pair<std::string, std::string>> pageHeaders(std::string_view contentType);

// The content type an extension gives ("text/css" for "/assets/a.css").
std::string_view contentTypeFor(std::string_view path);

}  // namespace lpr::host

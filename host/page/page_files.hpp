// The page's files as compiled into the program (Brotli-compressed), and the
// serving of one request for them under the program's own origin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
  // The bytes as they are, kept beside the compressed ones where the
  // program has no Brotli decoder (the Windows program); empty elsewhere.
  std::span<const std::uint8_t> whole = {};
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

// The page file at `path` ("/" meaning "/index.html") as the answer of a
// server at `origin`, with pageHeaders: decompressed, or as stored with
// Content-Encoding br when the client takes Brotli. 404 for a path outside
// the table; 406 where the client takes no Brotli and the file can be had
// neither whole nor decompressed.
PageResponse servePageFile(std::string_view path, std::span<const EmbeddedFile> files, std::string_view origin,
                           bool clientTakesBrotli);

// The answer to a request for `address` under the program's own origin
// (pageOrigin), whose path may be percent-encoded: servePageFile,
// decompressed.
PageResponse servePageRequest(std::string_view address, std::span<const EmbeddedFile> files);

// The file's bytes, decompressed; nothing when they do not decompress or
// this program has no Brotli decoder (the Windows program).
std::optional<std::vector<std::uint8_t>> decompressedPageFile(const EmbeddedFile& file);

// The file's bytes uncompressed, for a client that takes no Brotli: the
// copy kept whole, else decompressed; nothing when neither is possible.
std::optional<std::vector<std::uint8_t>> wholePageFile(const EmbeddedFile& file);

// The headers every answer of a server at `origin` carries, whichever
// shell serves the page: the content type, the content security policy,
// the same-origin rules, no caching, no referrer.
std::vector<std::pair<std::string, std::string>> pageHeaders(std::string_view contentType, std::string_view origin);

// The content type an extension gives ("text/css" for "/assets/a.css").
std::string_view contentTypeFor(std::string_view path);

}  // namespace lpr::host

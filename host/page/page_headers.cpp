// The content type of each page file, by its extension, and the headers
// every answer under the page's origin carries (shared by every shell that
// serves the page).
#include "host/page/page_files.hpp"

#include <utility>

namespace lpr::host {

// Picks a content type from the last extension in a path, and builds the header list that page
// files and plain error answers both carry. Neither function keeps state. servePageFile passes the
// type from the first into the second, so the header and the contentType field of an answer agree.
std::string_view contentTypeFor(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain; charset=utf-8"},
  };
  // A dot counts only after the last slash: in `/assets.d/noextension` the dot is at 7 and the
  // slash at 9, so the path has no extension.
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string extension(path.substr(dot));
    // Only A to Z are lowered, by hand, so `.WASM` finds `.wasm` whatever the locale is.
    for (char& letter : extension) {
      if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    }
    for (const auto& [suffix, type] : types) {
      if (suffix == extension) return type;
    }
  }
  return "application/octet-stream";
}

std::vector<std::pair<std::string, std::string>> pageHeaders(std::string_view contentType, std::string_view origin) {
  // With `nosniff` the browser holds to the type given here, so a wrong entry in the table above
  // can keep a script or style sheet from loading.
  return {
      {"Content-Type", std::string(contentType)},
      {"Content-Security-Policy", std::string(pageContentSecurityPolicy)},
      {"Access-Control-Allow-Origin", std::string(origin)},
      {"Cross-Origin-Resource-Policy", "same-origin"},
      {"X-Content-Type-Options", "nosniff"},
      {"Cache-Control", "no-store"},
      {"Referrer-Policy", "no-referrer"},
  };
}

}  // namespace lpr::host

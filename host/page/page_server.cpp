// Serving the embedded page files: address to table entry, Brotli to bytes,
// with the headers of page_headers.cpp.
#include "host/page/page_files.hpp"

#include <brotli/decode.h>

namespace lpr::host {
namespace {

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

std::string percentDecode(std::string_view text) {
  std::string out;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] == '%' && index + 2 < text.size()) {
      int high = hexValue(text[index + 1]);
      int low = hexValue(text[index + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        index += 2;
        continue;
      }
    }
    out += text[index];
  }
  return out;
}

PageResponse notFound() {
  PageResponse response;
  response.status = 404;
  response.reason = "Not Found";
  response.contentType = "text/plain; charset=utf-8";
  response.headers = {{"Content-Type", response.contentType},
                      {"Content-Security-Policy", std::string(pageContentSecurityPolicy)}};
  return response;
}

}  // namespace

PageResponse servePageRequest(std::string_view address, std::span<const EmbeddedFile> files) {
  std::string prefix = std::string(pageOrigin) + "/";
  if (address.substr(0, prefix.size()) != prefix) return notFound();
  std::string_view rest = address.substr(prefix.size() - 1);
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path = percentDecode(rest);
  if (path == "/") path = "/index.html";

  for (const EmbeddedFile& file : files) {
    if (file.path != path) continue;
    PageResponse response;
    response.reason = "OK";
    response.body.resize(file.size);
    std::size_t decodedSize = file.size;
    if (file.size > 0 && (BrotliDecoderDecompress(file.compressed.size(), file.compressed.data(), &decodedSize,
                                                  response.body.data()) != BROTLI_DECODER_RESULT_SUCCESS ||
                          decodedSize != file.size)) {
      return notFound();
    }
    response.contentType = contentTypeFor(path);
    response.headers = pageHeaders(response.contentType);
    return response;
  }
  return notFound();
}

}  // namespace lpr::host

// Serving the embedded page files, for every shell: path to table entry,
// Brotli to bytes or passed on as stored, with the headers of
// page_headers.cpp.
#include "host/page/page_files.hpp"

#if __has_include(<brotli/decode.h>)
#include <brotli/decode.h>
// Set only where the Brotli header is found; without it decompressedPageFile gives nothing.
#define LPR_HAVE_BROTLI_DECODER 1
#endif

namespace lpr::host {
namespace {

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// Decodes once, left to right: "%2e" gives 2 * 16 + 14 = 46, a dot, and "%2525" gives "%25". A
// malformed escape stays as written.
std::string percentDecode(std::string_view text) {
  std::string out;
  for (std::size_t index = 0; index < text.size(); ++index) {
    // Both digits must lie inside the text: in "a%4" the sign is at 1, and 1 + 2 is not below 3,
    // so it is copied.
    if (text[index] == '%' && index + 2 < text.size()) {
      int high = hexValue(text[index + 1]);
      int low = hexValue(text[index + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step passes the percent sign.
        index += 2;
        continue;
      }
    }
    out += text[index];
  }
  return out;
}

// Error answers carry the same pageHeaders as files do, so the content policy covers them too.
PageResponse plainAnswer(int status, std::string reason, std::string_view text, std::string_view origin) {
  PageResponse response;
  response.status = status;
  response.reason = std::move(reason);
  response.contentType = "text/plain; charset=utf-8";
  response.headers = pageHeaders(response.contentType, origin);
  response.body.assign(text.begin(), text.end());
  return response;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decompressedPageFile(const EmbeddedFile& file) {
#if defined(LPR_HAVE_BROTLI_DECODER)
  std::vector<std::uint8_t> out(file.size);
  std::size_t decodedSize = file.size;
  // `decodedSize` goes in as the room in `out` and comes back as the bytes written. Output that is
  // longer or shorter than the table's size counts as failure, so no partly filled buffer is
  // returned.
  if (file.size > 0 && (BrotliDecoderDecompress(file.compressed.size(), file.compressed.data(), &decodedSize,
                                                out.data()) != BROTLI_DECODER_RESULT_SUCCESS ||
                        decodedSize != file.size)) {
    return std::nullopt;
  }
  return out;
#else
  (void)file;
  return std::nullopt;
#endif
}

std::optional<std::vector<std::uint8_t>> wholePageFile(const EmbeddedFile& file) {
  // An empty `whole` can also mean that no copy was kept, so the size settles an empty file first,
  // without needing a decoder.
  if (file.size == 0) return std::vector<std::uint8_t>();
  if (!file.whole.empty()) return std::vector<std::uint8_t>(file.whole.begin(), file.whole.end());
  return decompressedPageFile(file);
}

// Paths are compared exactly, with no resolving of dots or folders: "/../index.html" matches no
// entry and gets 404.
PageResponse servePageFile(std::string_view path, std::span<const EmbeddedFile> files, std::string_view origin,
                           bool clientTakesBrotli) {
  if (path == "/") path = "/index.html";
  for (const EmbeddedFile& file : files) {
    if (file.path != path) continue;
    PageResponse response;
    response.reason = "OK";
    response.contentType = contentTypeFor(path);
    response.headers = pageHeaders(response.contentType, origin);
    // The stored bytes go out untouched, so this branch works without a decoder. Vary tells caches
    // that the body depends on the request's Accept-Encoding.
    if (clientTakesBrotli) {
      response.body.assign(file.compressed.begin(), file.compressed.end());
      response.headers.emplace_back("Content-Encoding", "br");
      response.headers.emplace_back("Vary", "Accept-Encoding");
      return response;
    }
    auto bytes = wholePageFile(file);
    if (!bytes) return plainAnswer(406, "Not Acceptable", "the page's files are served Brotli-compressed only", origin);
    response.body = std::move(*bytes);
    return response;
  }
  return plainAnswer(404, "Not Found", "not found", origin);
}

PageResponse servePageRequest(std::string_view address, std::span<const EmbeddedFile> files) {
  std::string prefix = std::string(pageOrigin) + "/";
  if (address.substr(0, prefix.size()) != prefix) return servePageFile({}, {}, pageOrigin, false);
  std::string_view rest = address.substr(prefix.size() - 1);
  // Cut before decoding, so an encoded "%3F" or "%23" stays part of the path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  return servePageFile(percentDecode(rest), files, pageOrigin, false);
}

}  // namespace lpr::host

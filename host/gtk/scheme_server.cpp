// The GTK shell's server of the program's own scheme: the page's files from
// memory, a file's content waiting at a one-time address, an open file
// handed to the program's part in the web process (web_process_extension.cpp)
// when it asks, else read and served here, and the bridge's calls that send
// content as bytes (which a script message cannot carry).
#include "host/gtk/gtk_shell.hpp"

#include "host/web_process/web_process_messages.hpp"
#include "import/largest_import_file.hpp"

#include <gio/gunixfdlist.h>
#include <libsoup/soup.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lpr::host {
namespace {

// Answers a request of the scheme with `bytes` (taken over) and the headers
// of every answer. The content type also goes as a header: fetch() and
// WebAssembly.instantiateStreaming read it only from there.
void finishWithBytes(WebKitURISchemeRequest* request, GBytes* bytes, int status, const char* reason,
                     const char* contentType, const std::vector<std::pair<std::string, std::string>>& headerList) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
  webkit_uri_scheme_response_set_content_type(response, contentType);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headerList) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void GtkShell::servePageFile(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  const char* address = webkit_uri_scheme_request_get_uri(request);
  if (std::string_view(address).substr(0, std::string_view(address).find_first_of("?#")) == contentCallAddress) {
    return shell->runContentCall(request);
  }
  if (auto bytes = shell->bridge_.takeBytes(address)) return shell->serveBytes(request, std::move(*bytes));
  if (auto file = shell->fileHandOff_.take(address)) return shell->serveFile(request, std::move(*file));
  PageResponse page = servePageRequest(address, embeddedPageFiles());
  auto* body = new std::vector<std::uint8_t>(std::move(page.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
  finishWithBytes(request, bytes, page.status, page.reason.c_str(), page.contentType.c_str(), page.headers);
}

// A file's content handed to the page: the bytes as read, without a copy.
void GtkShell::serveBytes(WebKitURISchemeRequest* request, platform::FileBytes content) {
  auto* held = new platform::FileBytes(std::move(content));
  GBytes* bytes = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer data) { delete static_cast<platform::FileBytes*>(data); }, held);
  finishWithBytes(request, bytes, 200, "OK", "application/octet-stream",
                  pageHeaders("application/octet-stream", pageOrigin));
}

// A file the page takes through the program's part in the web process: the
// open file itself goes over, so the content is never copied here.
gboolean GtkShell::onUserMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (g_strcmp0(webkit_user_message_get_name(message), takeFileMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  std::optional<platform::OpenFile> file;
  const char* pageAddress = webkit_web_view_get_uri(view);
  if (pageAddress != nullptr && shell->bridge_.isPageAddress(pageAddress) && parameters != nullptr &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
    file = shell->fileHandOff_.take(g_variant_get_string(parameters, nullptr));
  }
  GUnixFDList* files = g_unix_fd_list_new();
  if (!file || g_unix_fd_list_append(files, file->descriptor(), nullptr) < 0) {
    webkit_user_message_send_reply(message, webkit_user_message_new(noFileMessage, nullptr));
  } else {
    webkit_user_message_send_reply(
        message, webkit_user_message_new_with_fd_list(openFileMessage, g_variant_new_uint64(file->size()), files));
  }
  g_object_unref(files);
  return TRUE;
}

// A waiting file fetched by its address, as the page does when the
// program's part in the web process is missing: read off the main loop.
void GtkShell::serveFile(WebKitURISchemeRequest* request, platform::OpenFile file) {
  auto held = std::make_shared<platform::OpenFile>(std::move(file));
  g_object_ref(request);
  runInBackground<platform::FileBytes>([held] { return platform::readWholeFile(*held, kLargestPageImportFile); },
                                       [this](std::function<void()> task) { postToMainLoop(std::move(task)); },
                                       [this, request](platform::Result<platform::FileBytes> read) {
                                         if (read) {
                                           serveBytes(request, std::move(read.value()));
                                         } else {
                                           GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED,
                                                                               read.error().describe().c_str());
                                           webkit_uri_scheme_request_finish_error(request, error);
                                           g_error_free(error);
                                         }
                                         g_object_unref(request);
                                       });
}

namespace {

// The answer to a call with content, as the message handler's would be: the
// reply envelope, as JSON text.
void finishWithEnvelope(WebKitURISchemeRequest* request, const std::string& envelope) {
  finishWithBytes(request, g_bytes_new(envelope.data(), envelope.size()), 200, "OK", "application/json",
                  pageHeaders("application/json", pageOrigin));
}

// A call's content on its way in: the request's body, read in pieces off
// the main loop's back straight into the text the command takes.
struct BodyReading {
  GInputStream* body;
  std::function<void(std::optional<CallContent>)> run;
  CallContent content;
  std::size_t filled = 0;
};
constexpr std::size_t kBodyPieceBytes = std::size_t{1} << 20;

void readNextPiece(BodyReading* reading);

void onPieceRead(GObject* body, GAsyncResult* result, gpointer data) {
  auto* reading = static_cast<BodyReading*>(data);
  GError* error = nullptr;
  const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(body), result, &error);
  if (got > 0) {
    reading->filled += static_cast<std::size_t>(got);
    return readNextPiece(reading);
  }
  std::unique_ptr<BodyReading> done(reading);
  g_object_unref(done->body);
  if (got < 0) {
    g_error_free(error);
    return done->run(std::nullopt);
  }
  done->content.resize(done->filled);
  done->run(std::move(done->content));
}

void readNextPiece(BodyReading* reading) {
  reading->content.resize(reading->filled + kBodyPieceBytes);
  g_input_stream_read_async(reading->body, reading->content.data() + reading->filled, kBodyPieceBytes,
                            G_PRIORITY_DEFAULT, nullptr, onPieceRead, reading);
}

}  // namespace

// A call with content: the page's main frame, given the secret by the host's
// own world, POSTs the content with the call's JSON text in a header; the
// answer is the same envelope a script message gets.
void GtkShell::runContentCall(WebKitURISchemeRequest* request) {
  g_object_ref(request);
  Reply answer = [request](CallResult result) {
    finishWithEnvelope(request, BridgeEndpoint::envelope(result));
    g_object_unref(request);
  };
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* secret = headers != nullptr ? soup_message_headers_get_one(headers, "X-Lpr-Secret") : nullptr;
  const char* callText = headers != nullptr ? soup_message_headers_get_one(headers, "X-Lpr-Call") : nullptr;
  if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0 || secret == nullptr ||
      contentCallSecret_.empty() || secret != contentCallSecret_) {
    return answer(CallResult::failure("host calls are only accepted from the program's own page"));
  }
  const char* pageAddress = webkit_web_view_get_uri(view_);
  std::string callerOrigin(BridgeEndpoint::originOf(pageAddress != nullptr ? pageAddress : ""));
  std::optional<std::string> message;
  if (callText != nullptr) message.emplace(callText);
  auto run = [this, callerOrigin, message, answer](std::optional<CallContent> content) {
    if (!content) return answer(CallResult::failure("the content did not reach the program whole"));
    bridge_.call(callerOrigin, message ? std::optional<std::string_view>(*message) : std::nullopt, answer,
                 std::move(content));
  };
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (body == nullptr) return run(CallContent());
  readNextPiece(new BodyReading{body, std::move(run), CallContent(), 0});
}

}  // namespace lpr::host

// The GTK shell's server of the program's own scheme: the page's files from
// memory, a file's content waiting at a one-time address, and an open file
// handed to the program's part in the web process (web_process_extension.cpp)
// when it asks, else read and served here.
#include "host/gtk/gtk_shell.hpp"

#include "host/web_process/web_process_messages.hpp"

#include <gio/gunixfdlist.h>
#include <libsoup/soup.h>

namespace lpr::host {

void GtkShell::servePageFile(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  const char* address = webkit_uri_scheme_request_get_uri(request);
  if (auto bytes = shell->bridge_.takeBytes(address)) return shell->serveBytes(request, std::move(*bytes));
  if (auto file = shell->fileHandOff_.take(address)) return shell->serveFile(request, std::move(*file));
  PageResponse page = servePageRequest(address, embeddedPageFiles());
  auto* body = new std::vector<std::uint8_t>(std::move(page.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(page.status), page.reason.c_str());
  webkit_uri_scheme_response_set_content_type(response, page.contentType.c_str());
  // The content type also goes as a header: fetch() and
  // WebAssembly.instantiateStreaming read it only from there.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : page.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// A file's content handed to the page: the bytes as read, without a copy.
void GtkShell::serveBytes(WebKitURISchemeRequest* request, platform::FileBytes content) {
  auto* held = new platform::FileBytes(std::move(content));
  GBytes* bytes = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer data) { delete static_cast<platform::FileBytes*>(data); }, held);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : pageHeaders("application/octet-stream", pageOrigin)) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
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
  runInBackground<platform::FileBytes>([held] { return platform::readWholeFile(*held); },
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

}  // namespace lpr::host

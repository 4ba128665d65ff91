// The program's part inside WebKit's web process, loaded from the program's
// own folder: it gives the page's own world, in the main frame of the
// program's page only, one function that takes a file's content from the
// program in pieces (web_process_messages.hpp) straight into one Uint8Array.
// The page then holds the content once, and it arrives in a few messages
// rather than the thousands of small ones a fetch of the address takes.
#include "host/page_files.hpp"
#include "host/web_process_messages.hpp"

#include <webkit2/webkit-web-extension.h>

#include <cmath>
#include <cstring>
#include <string>

namespace lpr::host {
namespace {

// One content on its way into the page.
struct Taking {
  WebKitWebPage* page;
  std::string address;
  std::size_t size;
  std::size_t filled = 0;
  JSCValue* array;
  JSCValue* done;
  JSCValue* failed;

  ~Taking() {
    g_object_unref(page);
    g_object_unref(array);
    g_object_unref(done);
    g_object_unref(failed);
  }
};

void call(JSCValue* function, JSCValue* argument) {
  JSCValue* result = argument != nullptr ? jsc_value_function_call(function, JSC_TYPE_VALUE, argument, G_TYPE_NONE)
                                         : jsc_value_function_call(function, G_TYPE_NONE);
  if (result != nullptr) g_object_unref(result);
}

void askForPiece(Taking* taking);

// Each piece is copied into place as it comes; the page is answered once,
// when the content is whole, or told it is not.
void onPiece(GObject* source, GAsyncResult* result, gpointer data) {
  auto* taking = static_cast<Taking*>(data);
  WebKitUserMessage* answer = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  bool whole = false;
  bool more = false;
  if (answer != nullptr && std::strcmp(webkit_user_message_get_name(answer), bytePieceMessage) == 0) {
    GVariant* parameters = webkit_user_message_get_parameters(answer);
    if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
      gsize length = 0;
      const void* piece = g_variant_get_fixed_array(parameters, &length, 1);
      if (length <= taking->size - taking->filled) {
        gsize capacity = 0;
        auto* into = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(taking->array, &capacity));
        if (length > 0) std::memcpy(into + taking->filled, piece, length);
        taking->filled += length;
        whole = taking->filled == taking->size;
        more = !whole && length > 0;
      }
    }
  }
  if (answer != nullptr) g_object_unref(answer);
  if (more) return askForPiece(taking);
  if (whole) {
    call(taking->done, taking->array);
  } else {
    call(taking->failed, nullptr);
  }
  delete taking;
}

void askForPiece(Taking* taking) {
  WebKitUserMessage* message = webkit_user_message_new(
      takeBytesMessage, g_variant_new("(st)", taking->address.c_str(), static_cast<guint64>(taking->filled)));
  webkit_web_page_send_message_to_view(taking->page, message, nullptr, onPiece, taking);
}

// lprTakeHostBytes(address, size, done, failed)
void takeHostBytes(const char* address, double size, JSCValue* done, JSCValue* failed, gpointer page) {
  if (address == nullptr || !jsc_value_is_function(done) || !jsc_value_is_function(failed)) return;
  // A typed array's length, as JavaScriptCore allows it.
  if (!(size >= 0 && size <= 4294967295.0) || std::floor(size) != size) return call(failed, nullptr);
  JSCContext* context = jsc_value_get_context(done);
  JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, static_cast<gsize>(size));
  if (array == nullptr || jsc_context_get_exception(context) != nullptr) {
    jsc_context_clear_exception(context);
    if (array != nullptr) g_object_unref(array);
    return call(failed, nullptr);
  }
  auto* taking = new Taking{WEBKIT_WEB_PAGE(g_object_ref(page)),
                            address,
                            static_cast<std::size_t>(size),
                            0,
                            array,
                            JSC_VALUE(g_object_ref(done)),
                            JSC_VALUE(g_object_ref(failed))};
  askForPiece(taking);
}

bool hasPageOrigin(const char* address) {
  if (address == nullptr) return false;
  std::string prefix = std::string(pageOrigin) + "/";
  return std::strncmp(address, prefix.c_str(), prefix.size()) == 0;
}

void onWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame) || !hasPageOrigin(webkit_frame_get_uri(frame))) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function =
      jsc_value_new_function(context, takeBytesFunction, G_CALLBACK(takeHostBytes), page, nullptr, G_TYPE_NONE, 4,
                             G_TYPE_STRING, G_TYPE_DOUBLE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  jsc_context_set_value(context, takeBytesFunction, function);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace
}  // namespace lpr::host

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(lpr::host::onWindowObjectCleared), nullptr);
}

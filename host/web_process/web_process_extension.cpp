// The program's part inside WebKit's web process, loaded from the program's
// own folder: it gives the page's own world, in the main frame of the
// program's page only, one function that takes a file waiting at a one-time
// address (FileHandOff). The program answers with the open file itself,
// which is read here straight into one Uint8Array, off the main loop: the
// content crosses no process boundary and the page holds it once.
#include "host/bridge/origin.hpp"
#include "host/page/page_files.hpp"
#include "host/web_process/web_process_messages.hpp"

#include <gio/gunixfdlist.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace lpr::host {
namespace {

// One file on its way into the page.
struct Taking {
  WebKitWebPage* page;
  std::size_t size;
  JSCValue* array;
  JSCValue* done;
  JSCValue* failed;
  int file = -1;
  std::uint8_t* into = nullptr;  // the array's elements

  ~Taking() {
    if (file >= 0) ::close(file);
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

void finish(Taking* taking, bool whole) {
  if (whole) {
    call(taking->done, taking->array);
  } else {
    call(taking->failed, nullptr);
  }
  delete taking;
}

// The whole file into `into`: `size` bytes, and the file must end there.
// A file that shrank, or grew, since it was opened is not whole.
bool readWhole(int file, std::uint8_t* into, std::size_t size) {
  std::size_t filled = 0;
  for (;;) {
    std::uint8_t beyond = 0;
    const bool atEnd = filled == size;
    const ssize_t got = atEnd ? ::pread(file, &beyond, 1, static_cast<off_t>(filled))
                              : ::pread(file, into + filled, size - filled, static_cast<off_t>(filled));
    if (got < 0 && errno == EINTR) continue;
    if (atEnd) return got == 0;
    if (got <= 0) return false;
    filled += static_cast<std::size_t>(got);
  }
}

void readOnWorker(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* taking = static_cast<Taking*>(data);
  g_task_return_boolean(task, readWhole(taking->file, taking->into, taking->size));
}

void onRead(GObject*, GAsyncResult* result, gpointer data) {
  finish(static_cast<Taking*>(data), g_task_propagate_boolean(G_TASK(result), nullptr));
}

void onFile(GObject* source, GAsyncResult* result, gpointer data) {
  auto* taking = static_cast<Taking*>(data);
  WebKitUserMessage* answer = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  if (answer != nullptr && std::strcmp(webkit_user_message_get_name(answer), openFileMessage) == 0) {
    GVariant* parameters = webkit_user_message_get_parameters(answer);
    GUnixFDList* files = webkit_user_message_get_fd_list(answer);
    if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE_UINT64) && files != nullptr &&
        g_unix_fd_list_get_length(files) == 1 && g_variant_get_uint64(parameters) == taking->size) {
      taking->file = g_unix_fd_list_get(files, 0, nullptr);
    }
  }
  if (answer != nullptr) g_object_unref(answer);
  if (taking->file < 0) return finish(taking, false);
  gsize length = 0;
  taking->into = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(taking->array, &length));
  if (taking->size < readOnWorkerFrom) return finish(taking, readWhole(taking->file, taking->into, taking->size));
  // The main loop stays free for the page meanwhile; nothing here calls
  // JavaScriptCore until the read has ended.
  GTask* task = g_task_new(nullptr, nullptr, onRead, taking);
  g_task_set_task_data(task, taking, nullptr);
  g_task_run_in_thread(task, readOnWorker);
  g_object_unref(task);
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
  auto* taking = new Taking{WEBKIT_WEB_PAGE(g_object_ref(page)), static_cast<std::size_t>(size), array,
                            JSC_VALUE(g_object_ref(done)), JSC_VALUE(g_object_ref(failed))};
  WebKitUserMessage* message = webkit_user_message_new(takeFileMessage, g_variant_new_string(address));
  webkit_web_page_send_message_to_view(taking->page, message, nullptr, onFile, taking);
}

bool hasPageOrigin(const char* address) { return address != nullptr && isUnderOrigin(address, pageOrigin); }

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

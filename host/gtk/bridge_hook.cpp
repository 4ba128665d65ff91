// The GTK shell's end of the bridge: the host's scripts placed in the page,
// and the script message handler, in the host's own script world, that
// carries each call to the commands and its answer back.
#include "host/gtk/gtk_shell.hpp"

#include "host/bridge/one_time_hand_off.hpp"
#include "host/page/page_scripts.hpp"

namespace lpr::host {
namespace {

constexpr const char* bridgeHandlerName = "lprHost";
// The script world of the host's own: only there does the bridge's message
// handler exist, so no frame inside the page and no other world reaches it.
constexpr const char* hostWorldName = "lpr-host";

}  // namespace

void GtkShell::setUpPageContent(WebKitUserContentManager* manager) {
  std::string originPattern = std::string(pageOrigin) + "/*";
  const char* allowList[] = {originPattern.c_str(), nullptr};
  contentCallSecret_ = newOneTimeAddress("");
  const std::string bridge =
      "const contentCallSecret = \"" + contentCallSecret_ + "\";\n" + std::string(bridgeHostWorldScript());
  WebKitUserScript* hostWorld =
      webkit_user_script_new_for_world(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, hostWorldName, allowList, nullptr);
  webkit_user_content_manager_add_script(manager, hostWorld);
  webkit_user_script_unref(hostWorld);
  std::vector<std::string> scripts;
  scripts.emplace_back(bridgePageScript());
  scripts.insert(scripts.end(), config_.pageScripts.begin(), config_.pageScripts.end());
  for (const std::string& source : scripts) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  }
  std::string signal = std::string("script-message-with-reply-received::") + bridgeHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(onBridgeMessage), this);
  compat::registerReplyHandler(manager, bridgeHandlerName, hostWorldName);
}

gboolean GtkShell::onBridgeMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  JSCContext* context = jsc_value_get_context(message);
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  // The endpoint runs this once for the call.
  Reply answer = [reply, context](CallResult result) {
    std::string envelope = BridgeEndpoint::envelope(result);
    result = {};
    // JSON escapes every NUL, so the envelope is a C string.
    JSCValue* value = jsc_value_new_string(context, envelope.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  };
  // Navigation away from the page's origin is refused; the endpoint refuses
  // calls made in the moment in between.
  const char* pageAddress = webkit_web_view_get_uri(shell->view_);
  const std::string_view callerOrigin = BridgeEndpoint::originOf(pageAddress != nullptr ? pageAddress : "");
  g_autofree char* text = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
  shell->bridge_.call(callerOrigin, text != nullptr ? std::optional<std::string_view>(text) : std::nullopt,
                      std::move(answer));
  return TRUE;
}

}  // namespace lpr::host

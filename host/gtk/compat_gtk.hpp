// GTK 3 and WebKitGTK version differences, kept in one place for the GTK shell.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or later is needed (script message handlers with reply)"
#endif

namespace lpr::host::compat {

// Runs a script in the page's own world, ignoring its result.
inline void runPageScript(WebKitWebView* view, std::string_view script) {
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// Registers `name` as window.webkit.messageHandlers[name] whose postMessage
// returns a promise settled by the host's reply, in the script world named
// `world` only: the page's own world and its frames never see it.
inline void registerReplyHandler(WebKitUserContentManager* manager, const char* name, const char* world) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name, world);
}

// Case-insensitive glob for an extension: "xlsx" gives "*.[xX][lL][sS][xX]",
// since GTK 3's file filter patterns match case and all.
inline std::string caseInsensitiveExtensionPattern(std::string_view extension) {
  std::string pattern = "*.";
  for (char letter : extension) {
    if (g_ascii_isalpha(letter)) {
      pattern += '[';
      pattern += g_ascii_tolower(letter);
      pattern += g_ascii_toupper(letter);
      pattern += ']';
    } else if (letter == '*' || letter == '?' || letter == '[') {
      pattern += '[';
      pattern += letter;
      pattern += ']';
    } else {
      pattern += letter;
    }
  }
  return pattern;
}

}  // namespace lpr::host::compat

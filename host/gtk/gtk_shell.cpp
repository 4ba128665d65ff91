// The shell on Linux: a GTK 3 window holding a WebKitGTK web view. The page
// is served from memory under the program's own secure scheme
// (scheme_server.cpp), the bridge is a script message handler with reply in
// the host's own script world (bridge_hook.cpp), and nothing leaves that
// origin. Here: the window, what may load in it, and the main loop.
#include "host/gtk/gtk_shell.hpp"

#include "host/bridge/external_address.hpp"
#include "host/browser/shell_browser.hpp"

namespace lpr::host {
namespace {

// The folder of the program's part in the web process, beside the program
// as the build and the installation place them; empty when it is missing.
std::string webProcessFolder() {
  g_autofree char* program = g_file_read_link("/proc/self/exe", nullptr);
  if (program == nullptr) return {};
  g_autofree char* folder = g_path_get_dirname(program);
  g_autofree char* found = g_build_filename(folder, LPR_WEB_PROCESS_FROM_BIN, nullptr);
  return g_file_test(found, G_FILE_TEST_IS_DIR) ? found : std::string();
}

}  // namespace

GtkShell::~GtkShell() {
  cancelPendingLeave();
  gdk_event_handler_set(
      +[](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr, nullptr);
  if (pageAnswerProbe_ != nullptr) g_cancellable_cancel(pageAnswerProbe_);
  g_clear_object(&pageAnswerProbe_);
  if (unansweredTimer_ != 0) g_source_remove(unansweredTimer_);
  if (context_ != nullptr) g_object_unref(context_);
}

bool GtkShell::create(std::string& error) {
  g_set_prgname(config_.applicationId.c_str());
  g_set_application_name(config_.window.title.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    error = "cannot open the display";
    return false;
  }
  // WebKit's own automation set-up (as made by its WebDriver) is the only
  // way the window can be driven from outside; the program adds none.
  automation_ = g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;

  // Ephemeral: no cache, cookies or storage are kept between runs.
  context_ = webkit_web_context_new_ephemeral();
  if (std::string folder = webProcessFolder(); !folder.empty()) {
    webkit_web_context_set_web_extensions_directory(context_, folder.c_str());
    webProcessPart_ = true;
  }
  webkit_web_context_register_uri_scheme(context_, std::string(pageScheme).c_str(), servePageFile, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(pageScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(pageScheme).c_str());
  if (automation_) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(onAutomationStarted), this);
  }
  createWindow();
  return true;
}

void GtkShell::createWindow() {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  setUpPageContent(manager);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", manager,
                                       "is-controlled-by-automation", automation_, nullptr));
  g_object_unref(manager);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
  g_signal_connect(view_, "close", G_CALLBACK(onViewClose), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(onUserMessage), this);
  g_signal_connect(view_, "drag-motion", G_CALLBACK(onDragMotion), this);
  g_signal_connect(view_, "drag-leave", G_CALLBACK(onDragLeave), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(onDragDrop), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(onDragDataReceived), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, config_.window.title.c_str());
  gtk_window_set_role(window, config_.window.label.c_str());
  // Room for a title bar under the work area's top: the size set is the window's inside.
  constexpr int titleBarAllowance = 40;
  WindowSize size{config_.window.width, config_.window.height};
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display == nullptr ? nullptr : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && display != nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor != nullptr) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    if (area.width > 0 && area.height > 0) {
      size = startSizeWithin(config_.window, area.width, area.height, 0, titleBarAllowance);
    }
  }
  gtk_window_set_default_size(window, size.width, size.height);
  GdkGeometry limits{};
  limits.min_width = config_.window.minimumWidth;
  limits.min_height = config_.window.minimumHeight;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, TRUE);

  if (!config_.windowIconPng.empty()) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader != nullptr) {
      if (gdk_pixbuf_loader_write(loader, config_.windowIconPng.data(), config_.windowIconPng.size(), nullptr) &&
          gdk_pixbuf_loader_close(loader, nullptr)) {
        gtk_window_set_icon(window, gdk_pixbuf_loader_get_pixbuf(loader));
      }
      g_object_unref(loader);
    }
  }

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Closing asks the page first (close_guard.cpp); the window goes after.
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
  gdk_event_handler_set(onGdkEvent, this, nullptr);
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
}

int GtkShell::run() {
  webkit_web_view_load_uri(view_, std::string(pageStartAddress).c_str());
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  gtk_main();
  return 0;
}

gboolean GtkShell::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && address != nullptr &&
      shell->bridge_.isPageAddress(address)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Everything else stays out of the window. A link the user clicked to an
  // outside address goes to the system's default application instead.
  bool clickedLink = webkit_navigation_action_is_user_gesture(action) &&
                     webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (clickedLink && address != nullptr && isExternalAddress(address)) shell->openExternal(address);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* GtkShell::onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void GtkShell::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, g_get_application_name());
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer shell) -> WebKitWebView* {
                     return static_cast<GtkShell*>(shell)->view_;
                   }),
                   self);
}

void GtkShell::postToMainLoop(std::function<void()> task) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkShell::openExternal(const std::string& address) {
  if (!isExternalAddress(address)) return;
  gtk_show_uri_on_window(GTK_WINDOW(window_), address.c_str(), GDK_CURRENT_TIME, nullptr);
}

// With its part in the web process, the page takes files opened for it.
OfferFile GtkShell::fileOffer(ByteHandOff& handOff) {
  return webProcessPart_ ? offerOpenFile(fileHandOff_) : offerFileBytes(handOff);
}

std::unique_ptr<Shell> createShell(ShellConfig config, std::string& error) {
  // No display (a server without a desktop): the page goes to a browser.
  g_set_prgname(config.applicationId.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return createBrowserShell(std::move(config), error);
  auto shell = std::make_unique<GtkShell>(std::move(config));
  if (!shell->create(error)) return nullptr;
  return shell;
}

}  // namespace lpr::host

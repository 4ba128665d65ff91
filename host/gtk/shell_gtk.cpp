// The shell on Linux: a GTK 3 window holding a WebKitGTK web view. The page
// is served from memory under the program's own secure scheme, the bridge is
// a script message handler with reply in the host's own script world, and
// nothing leaves that origin. A file's content reaches the page through the
// program's part in the web process (web_process_extension.cpp) when it is
// there, else through a fetch of its one-time address.
#include "host/gtk/compat_gtk.hpp"
#include "host/web_process/file_hand_off.hpp"
#include "host/page/page_calls.hpp"
#include "host/page/page_scripts.hpp"
#include "host/shell.hpp"
#include "host/browser/shell_browser.hpp"
#include "host/web_process/web_process_messages.hpp"

#include <gio/gunixfdlist.h>
#include <libsoup/soup.h>

#include <cstring>

namespace lpr::host {
namespace {

// Builds and runs a GTK window whose web view loads a page from memory and exchanges calls, files
// and drags with the host. createShell picks this shell or the browser one; create() then sets up
// the web context before the view, which takes it at construction, and run() loads the page and
// blocks in the main loop. From there control arrives through signal handlers that get the shell
// as a raw pointer. Background work comes back through postToMainLoop, and results reach the page
// as scripts, bridge replies or responses on its own scheme.
constexpr const char* bridgeHandlerName = "lprHost";
// The script world of the host's own: only there does the bridge's message
// handler exist, so no frame inside the page and no other world reaches it.
constexpr const char* hostWorldName = "lpr-host";

// Compares the address with the origin plus a slash. Without that slash, a longer host name that
// merely begins with the page's origin would pass too. An address shorter than the prefix just
// fails, since substr cuts at the end of the text.
bool hasPageOrigin(const char* address) {
  if (address == nullptr) return false;
  std::string_view text(address);
  std::string prefix = std::string(pageOrigin) + "/";
  return text.substr(0, prefix.size()) == prefix;
}

// Lets through just the schemes that make sense for the system's default applications. The
// comparison ignores case, so "HTTPS" passes, while "file" or a text without a scheme does not.
bool isExternalScheme(const char* address) {
  if (address == nullptr) return false;
  g_autofree char* scheme = g_uri_parse_scheme(address);
  if (scheme == nullptr) return false;
  for (const char* allowed : {"http", "https", "mailto", "tel"}) {
    if (g_ascii_strcasecmp(scheme, allowed) == 0) return true;
  }
  return false;
}

// Gives UTF-8 text for a name in the system's filename encoding. When the exact conversion fails,
// GLib's display name stands in, with replacement characters for the bytes it cannot convert, so
// the result is valid UTF-8 either way.
std::string filenameToText(const char* filename) {
  g_autofree char* text = g_filename_to_utf8(filename, -1, nullptr, nullptr, nullptr);
  if (text != nullptr) return text;
  g_autofree char* shown = g_filename_display_name(filename);
  return shown;
}

// The folder of the program's part in the web process, beside the program
// as the build and the installation place them; empty when it is missing.
std::string webProcessFolder() {
  // The link names the running binary itself, so the folder is found whatever the working
  // directory is or however the program was started.
  g_autofree char* program = g_file_read_link("/proc/self/exe", nullptr);
  if (program == nullptr) return {};
  g_autofree char* folder = g_path_get_dirname(program);
  g_autofree char* found = g_build_filename(folder, LPR_WEB_PROCESS_FROM_BIN, nullptr);
  // The chosen value becomes a std::string before the automatic pointers free their memory.
  return g_file_test(found, G_FILE_TEST_IS_DIR) ? found : std::string();
}

// Adds one chooser filter for each entry, in the given order. The extensions of an entry are
// alternatives, matched in upper or lower case.
void addFilters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& filter : filters) {
    GtkFileFilter* gtkFilter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtkFilter, filter.name.c_str());
    for (const std::string& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtkFilter, compat::caseInsensitiveExtensionPattern(extension).c_str());
    }
    // The chooser takes over the filter's floating reference, so there is no unref.
    gtk_file_chooser_add_filter(chooser, gtkFilter);
  }
}

// Owns the web context and keeps plain pointers to the widgets. Signal handlers, the scheme
// callback and idle tasks hold its address, so the object must stay where it was made and outlive
// them. The drag handlers share the fields from fileDragInside_ on.
class GtkShell final : public Shell {
 public:
  // The script runner captures the shell rather than the view, which does not exist yet.
  // pageCalls_ can therefore be used only once createWindow has set view_.
  explicit GtkShell(ShellConfig config)
      : config_(std::move(config)),
        pageCalls_([this](const std::string& script) { compat::runPageScript(view_, script); }) {}
  ~GtkShell() override;

  bool create(std::string& error);
  void showOpenDialog(const OpenDialogRequest& request, OpenDialogDone done) override;
  void showSaveDialog(const SaveDialogRequest& request, SaveDialogDone done) override;
  void openExternal(const std::string& address) override;
  void postToMainLoop(std::function<void()> task) override;
  void addOwnCommands(CommandTable& commands) override;
  int run() override;

 private:
  ShellConfig config_;
  // Files opened for the page, taken by the program's part in the web
  // process when it is there (webProcessPart_).
  FileHandOff fileHandOff_;
  // Set in create() when the folder is found; addOwnCommands reads it later to decide which way
  // files travel.
  bool webProcessPart_ = false;
  PageCalls pageCalls_;
  // Fixed in create() before the view is built, because the view takes it as a construction
  // property.
  bool automation_ = false;
  // The shell's own reference, released in the destructor; null until create() gets that far.
  WebKitWebContext* context_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;

  // A file dragged in from another program, handed to the page by hand.
  bool fileDragInside_ = false;
  // True between asking for a drop's data and receiving it.
  bool awaitingDropData_ = false;
  // Last known pointer position, kept because neither the leave signal nor the delayed leave call
  // has one of its own.
  int dragX_ = 0;
  int dragY_ = 0;
  // Id of the idle source that will report a leave, or 0 when none waits.
  guint pendingLeave_ = 0;

  void createWindow();
  void setUpPageContent(WebKitUserContentManager* manager);

  static void servePageFile(WebKitURISchemeRequest* request, gpointer self);
  void serveBytes(WebKitURISchemeRequest* request, platform::FileBytes bytes);
  void serveFile(WebKitURISchemeRequest* request, platform::OpenFile file);
  static gboolean onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);
  static gboolean onBridgeMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);

  bool isFileDragFromOutside(GdkDragContext* context) const;
  static gboolean onDragMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer self);
  static void onDragLeave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer self);
  static gboolean onDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer self);
  static void onDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                                 guint info, guint time, gpointer self);
  void cancelPendingLeave();
  void handDropToPage(GtkSelectionData* data, PagePoint point);
};

// The waiting idle source holds a raw pointer to this shell, so it must be removed before the
// object goes.
GtkShell::~GtkShell() {
  cancelPendingLeave();
  if (context_ != nullptr) g_object_unref(context_);
}

// Prepares everything up to a window that is not yet shown or loaded. It fails only when no
// display opens, and then leaves context_, window_ and view_ null. The context's settings come
// before createWindow, since the view starts from them.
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
    // The folder has to be known before the first web process starts, and that is not before the
    // view exists.
    webkit_web_context_set_web_extensions_directory(context_, folder.c_str());
    webProcessPart_ = true;
  }
  // WebKit gets the bare shell pointer for later requests, with no destroy callback. The temporary
  // string supplies the closing NUL and lives until the call ends.
  webkit_web_context_register_uri_scheme(context_, std::string(pageScheme).c_str(), servePageFile, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  // Makes WebKit treat the scheme like a secure one, so the page does not count as insecure
  // content.
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(pageScheme).c_str());
  // Lets requests that follow the cross-origin rules, such as those of fetch(), use this scheme.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(pageScheme).c_str());
  // Must be in place before the view is created as controlled by automation.
  if (automation_) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(onAutomationStarted), this);
  }
  createWindow();
  return true;
}

// Fills the content manager before the view is built, so both sides of the bridge are there for
// the first document. One script goes into the host's own world; the page-side bridge script and
// the configured page scripts go into the page's world. All of them run in the top frame alone, at
// document start, and on the page's origin.
void GtkShell::setUpPageContent(WebKitUserContentManager* manager) {
  std::string originPattern = std::string(pageOrigin) + "/*";
  // The list ends with a null pointer and borrows originPattern's text, so that string must live
  // through the loop below.
  const char* allowList[] = {originPattern.c_str(), nullptr};
  const std::string bridge(bridgeHostWorldScript());
  WebKitUserScript* hostWorld =
      webkit_user_script_new_for_world(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, hostWorldName, allowList, nullptr);
  webkit_user_content_manager_add_script(manager, hostWorld);
  webkit_user_script_unref(hostWorld);
  std::vector<std::string> scripts;
  // The bridge comes first, ahead of the configured scripts, which can then count on it being
  // there.
  scripts.emplace_back(bridgePageScript());
  scripts.insert(scripts.end(), config_.pageScripts.begin(), config_.pageScripts.end());
  for (const std::string& source : scripts) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  }
  // The handler name is the signal's detail, so onBridgeMessage hears messages for this one
  // handler and no other.
  std::string signal = std::string("script-message-with-reply-received::") + bridgeHandlerName;
  // Connected before the handler is registered, so that no message can arrive without a listener.
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(onBridgeMessage), this);
  compat::registerReplyHandler(manager, bridgeHandlerName, hostWorldName);
}

void GtkShell::createWindow() {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  setUpPageContent(manager);
  // The context, the manager and the automation flag can be given only at construction, hence
  // g_object_new with properties instead of a plain constructor and setters.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", manager,
                                       "is-controlled-by-automation", automation_, nullptr));
  // The view holds its own reference from here on.
  g_object_unref(manager);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(onUserMessage), this);
  // These handlers run before WebKit's default ones on the same widget, which is how file drags
  // can be taken away from it.
  g_signal_connect(view_, "drag-motion", G_CALLBACK(onDragMotion), this);
  g_signal_connect(view_, "drag-leave", G_CALLBACK(onDragLeave), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(onDragDrop), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(onDragDataReceived), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, config_.window.title.c_str());
  gtk_window_set_role(window, config_.window.label.c_str());
  gtk_window_set_default_size(window, config_.window.width, config_.window.height);
  GdkGeometry limits{};
  limits.min_width = config_.window.minimumWidth;
  limits.min_height = config_.window.minimumHeight;
  // The flag names the minimum size alone, so the zeros in the other fields of limits are not
  // read.
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, TRUE);

  if (!config_.windowIconPng.empty()) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader != nullptr) {
      // The image is complete only after the close has succeeded. A broken icon is skipped, and
      // the window opens without it.
      if (gdk_pixbuf_loader_write(loader, config_.windowIconPng.data(), config_.windowIconPng.size(), nullptr) &&
          gdk_pixbuf_loader_close(loader, nullptr)) {
        gtk_window_set_icon(window, gdk_pixbuf_loader_get_pixbuf(loader));
      }
      // The window keeps its own reference to the image, so the loader can go.
      g_object_unref(loader);
    }
  }

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Closing the window ends the main loop, and with it run().
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
}

// Needs a successful create() first. It blocks until the window is destroyed and then returns 0.
int GtkShell::run() {
  webkit_web_view_load_uri(view_, std::string(pageStartAddress).c_str());
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  gtk_main();
  return 0;
}

// Answers each request on the page's scheme from three sources in turn: bytes waiting at the
// address, an open file waiting there, and the embedded page files. The last one has an answer for
// whatever is left, so the waiting content has to be tried first.
void GtkShell::servePageFile(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  const char* address = webkit_uri_scheme_request_get_uri(request);
  if (shell->config_.handOff != nullptr) {
    if (auto bytes = shell->config_.handOff->take(address)) return shell->serveBytes(request, std::move(*bytes));
  }
  if (auto file = shell->fileHandOff_.take(address)) return shell->serveFile(request, std::move(*file));
  PageResponse page = servePageRequest(address, embeddedPageFiles());
  // The body moves to the heap so that WebKit can read it after this method returns. The GBytes
  // points into the vector without a copy and deletes it with its last reference.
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
  // The response takes ownership of the headers, so they are not released below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Drops this method's references; WebKit holds its own for as long as it reads.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// A file's content handed to the page: the bytes as read, without a copy.
void GtkShell::serveBytes(WebKitURISchemeRequest* request, platform::FileBytes content) {
  // Same ownership as in servePageFile: the content lives until the last reference to the GBytes
  // is gone.
  auto* held = new platform::FileBytes(std::move(content));
  GBytes* bytes = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer data) { delete static_cast<platform::FileBytes*>(data); }, held);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // The kind of file is not known here, so the content goes out as plain bytes.
  webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : pageHeaders("application/octet-stream")) {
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
  // Other messages are left to WebKit's default handling.
  if (g_strcmp0(webkit_user_message_get_name(message), takeFileMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  std::optional<platform::OpenFile> file;
  // The origin and the parameter's type are checked before take is called, so a message from
  // elsewhere cannot claim a waiting file.
  if (hasPageOrigin(webkit_web_view_get_uri(view)) && parameters != nullptr &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
    file = shell->fileHandOff_.take(g_variant_get_string(parameters, nullptr));
  }
  GUnixFDList* files = g_unix_fd_list_new();
  // The list duplicates the descriptor, so the one in file may close when this method ends. A
  // missing file and a failed duplication get the same answer.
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
  // Shared ownership keeps the file open until the read is over and lets the closure be copied, as
  // std::function requires.
  auto held = std::make_shared<platform::OpenFile>(std::move(file));
  // The request is finished long after the scheme callback has returned, so it needs a reference
  // until the last step below.
  g_object_ref(request);
  runInBackground<platform::FileBytes>([held] { return platform::readWholeFile(*held); },
                                       [this](std::function<void()> task) { postToMainLoop(std::move(task)); },
                                       [this, request](platform::Result<platform::FileBytes> read) {
                                         // This step goes through postToMainLoop, since WebKit's
                                         // objects may be used on the main thread only.
                                         if (read) {
                                           serveBytes(request, std::move(read.value()));
                                         } else {
                                           GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED,
                                                                               read.error().describe().c_str());
                                           // WebKit copies the error, so this one is freed here.
                                           webkit_uri_scheme_request_finish_error(request, error);
                                           g_error_free(error);
                                         }
                                         // Balances the reference taken before the read, on
                                         // success and on failure alike.
                                         g_object_unref(request);
                                       });
}

// Has an effect only after create() has looked for the web process part. Without that part the
// command is not added, because nothing in the web process could take the open file.
void GtkShell::addOwnCommands(CommandTable& commands) {
  if (!webProcessPart_) return;
  addOpenFileCommand(commands, fileHandOff_, [this](std::function<void()> task) { postToMainLoop(std::move(task)); });
}

// Turns one call from the host world into one reply. The reply object and its script context are
// kept alive, because a command may answer after this handler has returned. Refusals go through
// the same answer function, so they release those references too.
gboolean GtkShell::onBridgeMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  JSCContext* context = jsc_value_get_context(message);
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  // Answers exactly once; later calls of the same reply do nothing.
  auto answered = std::make_shared<bool>(false);
  // Copies of this function share the answered flag, so whichever copy is called first settles the
  // page's promise.
  Reply answer = [reply, context, answered](CallResult result) {
    // The first call releases reply and context, so a second one would touch objects that may be
    // gone.
    if (*answered) return;
    *answered = true;
    std::string envelope = encodeReply(result);
    // Frees the result before the envelope is copied into a script string, which keeps a large
    // answer from being held once more than needed.
    result = {};
    // JSON escapes every NUL, so the envelope is a C string.
    JSCValue* value = jsc_value_new_string(context, envelope.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  };
  // The page's own origin is the only one that may call; navigation away
  // from it is refused, and this guards the moment in between.
  if (!hasPageOrigin(webkit_web_view_get_uri(shell->view_))) {
    answer(CallResult::failure("host calls are only accepted from the program's own page"));
  } else if (!jsc_value_is_string(message)) {
    answer(CallResult::failure("malformed host call: expected a JSON text"));
  } else {
    g_autofree char* text = jsc_value_to_string(message);
    shell->config_.commands->dispatch(text, answer);
  }
  // Tells WebKit that the reply is taken care of, even if it comes later.
  return TRUE;
}

// Decides what the window may load: navigation within the page's origin goes ahead, and other
// navigation is dropped. Calls for a new window are dropped as well, even for the page's own
// addresses, because only the plain navigation type passes the first test.
gboolean GtkShell::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // Responses keep WebKit's default handling. They also carry another class of decision, for which
  // the cast below would be invalid.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && hasPageOrigin(address)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Everything else stays out of the window. A link the user clicked to an
  // outside address goes to the system's default application instead.
  bool clickedLink = webkit_navigation_action_is_user_gesture(action) &&
                     webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  // The user's click is required, so a script cannot open outside programs by changing the address
  // on its own.
  if (clickedLink && isExternalScheme(address)) shell->openExternal(address);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Returning no view refuses the new window that a script or link asks for.
GtkWidget* GtkShell::onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Shows alerts and confirmations as GTK boxes under the program's own title. It blocks in a nested
// main loop, so idle tasks and other signals can run while the box is open.
gboolean GtkShell::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // Under automation the driver answers the page's prompts itself.
  if (shell->automation_) return FALSE;
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // Returning FALSE leaves the remaining kinds, such as text prompts, to WebKit's own dialog.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  // The "%s" keeps percent signs in the page's message from being read as format directives.
  GtkWidget* box = gtk_message_dialog_new(
      GTK_WINDOW(shell->window_), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
      webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), shell->config_.window.title.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  // An alert has no answer to give back. For a confirmation, anything but OK, closing the box
  // included, means no.
  if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  return TRUE;
}

// Introduces the program to the driver and then hands it the existing view when it asks for one,
// so tests act on the real window instead of an empty second one.
void GtkShell::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, g_get_application_name());
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  // The session keeps its own reference to the information.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer shell) -> WebKitWebView* {
                     return static_cast<GtkShell*>(shell)->view_;
                   }),
                   self);
}

// Shows the system's open dialog and returns at once; done is called later, from the main loop,
// with the chosen paths or with no value after a cancel.
void GtkShell::showOpenDialog(const OpenDialogRequest& request, OpenDialogDone done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(request.title.c_str(), GTK_WINDOW(window_),
                                                              GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), request.multiple);
  // Restricts the choice to local files, since the result is given as filenames and a remote
  // location may have none.
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  addFilters(GTK_FILE_CHOOSER(chooser), request.filters);
  // The caller's function must outlive this method, so it moves to the heap, and the response
  // handler becomes its owner.
  auto* callback = new OpenDialogDone(std::move(done));
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                     // Takes the function back, so it is deleted when the handler ends.
                     std::unique_ptr<OpenDialogDone> finish(static_cast<OpenDialogDone*>(data));
                     std::optional<std::vector<std::string>> paths;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       // Gives the optional a list even before the first name is added, which
                       // tells acceptance apart from a cancel.
                       paths.emplace();
                       GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
                       for (GSList* item = names; item != nullptr; item = item->next) {
                         paths->push_back(filenameToText(static_cast<char*>(item->data)));
                       }
                       // Both the list and the names in it belong to the caller; the texts have
                       // been copied above.
                       g_slist_free_full(names, g_free);
                     }
                     // GTK does not own a native chooser, so this releases the reference from its
                     // creation. It happens before the callback, which may open another dialog.
                     g_object_unref(dialog);
                     (*finish)(std::move(paths));
                   }),
                   callback);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Works like showOpenDialog, but for a single path and with a suggested folder and name. GTK asks
// before an existing file is chosen.
void GtkShell::showSaveDialog(const SaveDialogRequest& request, SaveDialogDone done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(request.title.c_str(), GTK_WINDOW(window_),
                                                              GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  addFilters(GTK_FILE_CHOOSER(chooser), request.filters);
  if (!request.defaultPath.empty()) {
    g_autofree char* folder = g_path_get_dirname(request.defaultPath.c_str());
    g_autofree char* name = g_path_get_basename(request.defaultPath.c_str());
    // The path "/data/plan.xlsx" splits into "/data" and "plan.xlsx". A bare "plan.xlsx" gives the
    // folder ".", which is passed over so that the chooser picks the folder.
    if (std::strcmp(folder, ".") != 0) {
      // The folder must be in the system's filename encoding, whereas the suggested name below is
      // expected as UTF-8 and goes in as it is.
      g_autofree char* filename = g_filename_from_utf8(folder, -1, nullptr, nullptr, nullptr);
      if (filename != nullptr) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), filename);
    }
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name);
  }
  auto* callback = new SaveDialogDone(std::move(done));
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                     std::unique_ptr<SaveDialogDone> finish(static_cast<SaveDialogDone*>(data));
                     std::optional<std::string> path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       g_autofree char* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
                       if (filename != nullptr) path = filenameToText(filename);
                     }
                     g_object_unref(dialog);
                     (*finish)(std::move(path));
                   }),
                   callback);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Runs a task once on the main loop and may be called from any thread. Default priority puts it
// level with ordinary events, so a busy interface does not hold it back as it would a plain idle
// task.
void GtkShell::postToMainLoop(std::function<void()> task) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Ends the source after one run, and the destroy callback below then deletes the task.
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Checks the scheme itself because it is public and can be reached without onDecidePolicy. Other
// addresses are dropped silently, and so is a failure to start the application.
void GtkShell::openExternal(const std::string& address) {
  if (!isExternalScheme(address.c_str())) return;
  gtk_show_uri_on_window(GTK_WINDOW(window_), address.c_str(), GDK_CURRENT_TIME, nullptr);
}

// Drops from other programs. WebKitGTK hands the page no files in a drop, so
// the shell takes file drags itself and replays them in the page as ordinary
// drag events, carrying the first dropped file's content.

bool GtkShell::isFileDragFromOutside(GdkDragContext* context) const {
  // GTK knows the source widget only for drags that began in this program, and those stay with
  // WebKit.
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  GdkAtom uriList = gdk_atom_intern_static_string("text/uri-list");
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr; target = target->next) {
    // Atoms are interned, so the same type name gives the same atom and comparing the values is
    // enough.
    if (GDK_POINTER_TO_ATOM(target->data) == uriList) return true;
  }
  return false;
}

// Safe to call when nothing waits. The id is reset at once, because removing a source twice is an
// error in GLib.
void GtkShell::cancelPendingLeave() {
  if (pendingLeave_ != 0) {
    g_source_remove(pendingLeave_);
    pendingLeave_ = 0;
  }
}

gboolean GtkShell::onDragMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // Returning FALSE lets WebKit handle drags within the page and drags without files.
  if (!shell->isFileDragFromOutside(context)) return FALSE;
  // A motion shows that the pointer is still here, so an earlier leave no longer holds.
  shell->cancelPendingLeave();
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  // If a leave was just cancelled, fileDragInside_ is still true and the page does not see a
  // second enter.
  bool entering = !shell->fileDragInside_;
  shell->fileDragInside_ = true;
  shell->dragX_ = x;
  shell->dragY_ = y;
  shell->pageCalls_.dragOver({x, y}, entering);
  return TRUE;
}

void GtkShell::onDragLeave(GtkWidget* widget, GdkDragContext*, guint, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // The flag is set for file drags only, so leaves of other drags go on to WebKit.
  if (!shell->fileDragInside_) return;
  // The signal returns nothing, so stopping it by name is the way to keep WebKit's default handler
  // from running as well.
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK also reports a leave right before a drop; the drop cancels this.
  shell->cancelPendingLeave();
  shell->pendingLeave_ = g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* owner = static_cast<GtkShell*>(data);
        // The source is removed when this returns, so its id must not be left for
        // cancelPendingLeave.
        owner->pendingLeave_ = 0;
        owner->fileDragInside_ = false;
        owner->pageCalls_.dragLeave({owner->dragX_, owner->dragY_});
        return G_SOURCE_REMOVE;
      },
      shell);
}

gboolean GtkShell::onDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (!shell->isFileDragFromOutside(context)) return FALSE;
  shell->cancelPendingLeave();
  // The drop ends the visit without a leave for the page, and the next drag starts with a fresh
  // enter.
  shell->fileDragInside_ = false;
  shell->awaitingDropData_ = true;
  shell->dragX_ = x;
  shell->dragY_ = y;
  // The data comes later through onDragDataReceived, so the position is stored for use there.
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void GtkShell::onDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                                  guint time, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // WebKit asks for drag data on the same widget too; without the flag, its answers would be taken
  // for this drop.
  if (!shell->awaitingDropData_) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  shell->awaitingDropData_ = false;
  shell->handDropToPage(data, {shell->dragX_, shell->dragY_});
  // Ends the drag for the source program: successful, and with nothing to delete there, since the
  // file was copied.
  gtk_drag_finish(context, TRUE, FALSE, time);
}

// Picks the first dropped URI that is a local file and passes its path, shown name and type to the
// page call. When there is no such file, or no hand-off to carry its content, the page still gets
// a drop, but an empty one.
void GtkShell::handDropToPage(GtkSelectionData* data, PagePoint point) {
  g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
  g_autofree char* filename = nullptr;
  // The list may be null when the data holds no URIs. Conversion fails for web links, so a link
  // followed by a.csv and b.csv gives a.csv.
  for (char** uri = uris; uri != nullptr && *uri != nullptr && filename == nullptr; ++uri) {
    filename = g_filename_from_uri(*uri, nullptr, nullptr);
  }
  // Nothing dropped is a file: the page sees a drop without files.
  if (filename == nullptr) return pageCalls_.dropNothing(point);
  g_autofree char* baseName = g_filename_display_basename(filename);
  // The guess uses the name alone; the file is not opened for it.
  g_autofree char* guessed = g_content_type_guess(filename, nullptr, 0, nullptr);
  g_autofree char* mimeType = guessed != nullptr ? g_content_type_get_mime_type(guessed) : nullptr;
  // The generic binary type is what an unknown name yields, so it is passed on as an empty type.
  std::string type = mimeType != nullptr && std::strcmp(mimeType, "application/octet-stream") != 0 ? mimeType : "";
  if (config_.handOff == nullptr) return pageCalls_.dropNothing(point);
  pageCalls_.dropFileAt(point, filename, baseName, std::move(type), *config_.handOff,
                        [this](std::function<void()> task) { postToMainLoop(std::move(task)); });
}

}  // namespace

// Returns a shell ready for run(), or null with the reason in error when create() fails. Asking
// GTK for a display first leaves config untouched for the browser shell.
std::unique_ptr<Shell> createShell(ShellConfig config, std::string& error) {
  // No display (a server without a desktop): the page goes to a browser.
  g_set_prgname(config.applicationId.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return createBrowserShell(std::move(config), error);
  auto shell = std::make_unique<GtkShell>(std::move(config));
  if (!shell->create(error)) return nullptr;
  return shell;
}

}  // namespace lpr::host

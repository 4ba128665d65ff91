// The GTK shell's class, shared by the files of host/gtk/ (window, scheme
// server, bridge hook, dialogs, drag replay); nothing outside this folder
// includes it: the program reaches the shell through createShell (shell.hpp).
#pragma once

#include "host/bridge/bridge_endpoint.hpp"
#include "host/gtk/compat_gtk.hpp"
#include "host/page/page_calls.hpp"
#include "host/page/page_files.hpp"
#include "host/shell.hpp"
#include "host/web_process/file_hand_off.hpp"

namespace lpr::host {

// Where the page sends a call with content (a file's new content): a POST of
// the bytes to the page's own scheme, the call in a header.
inline constexpr std::string_view contentCallAddress = "lpr://app/.host/call";

class GtkShell final : public Shell {
 public:
  explicit GtkShell(ShellConfig config)
      : config_(std::move(config)),
        bridge_(std::string(pageOrigin), config_.commands, config_.handOff),
        pageCalls_([this](const std::string& script) { compat::runPageScript(view_, script); }) {}
  ~GtkShell() override;

  bool create(std::string& error);
  void showOpenDialog(const OpenDialogRequest& request, OpenDialogDone done) override;
  void showSaveDialog(const SaveDialogRequest& request, SaveDialogDone done) override;
  void openExternal(const std::string& address) override;
  void postToMainLoop(std::function<void()> task) override;
  OfferFile fileOffer(ByteHandOff& handOff) override;
  int run() override;

 private:
  ShellConfig config_;
  BridgeEndpoint bridge_;
  // Files opened for the page, taken by the program's part in the web
  // process when it is there (webProcessPart_).
  FileHandOff fileHandOff_;
  bool webProcessPart_ = false;
  PageCalls pageCalls_;
  // Made at start and known only to the host's own script world, which
  // hands it to the page's main frame: a call with content must carry it.
  std::string contentCallSecret_;
  bool automation_ = false;
  WebKitWebContext* context_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;

  // A file dragged in from another program, handed to the page by hand.
  bool fileDragInside_ = false;
  bool awaitingDropData_ = false;
  int dragX_ = 0;
  int dragY_ = 0;
  guint pendingLeave_ = 0;

  void createWindow();
  void setUpPageContent(WebKitUserContentManager* manager);

  static void servePageFile(WebKitURISchemeRequest* request, gpointer self);
  void serveBytes(WebKitURISchemeRequest* request, platform::FileBytes bytes);
  void serveFile(WebKitURISchemeRequest* request, platform::OpenFile file);
  void runContentCall(WebKitURISchemeRequest* request);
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

}  // namespace lpr::host

// The GTK shell's class, shared by the files of host/gtk/ (window, scheme
// server, bridge hook, dialogs, close guard, drag replay); nothing outside this folder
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

  // Closing the window once the page has had its say (close_guard.cpp).
  bool closeAttempt_ = false;  // the page was asked and the attempt is not over
  bool insideTryClose_ = false;
  bool closedWithoutAsking_ = false;  // WebKit closed within try-close, asking no page
  bool pageAsked_ = false;            // the page's leave question came in this attempt
  bool pageAnswered_ = false;         // the web process is done with this attempt
  bool stayChosen_ = false;           // the user chose to stay in this attempt
  bool closing_ = false;              // the window is going
  bool promptOpen_ = false;           // one of the page's own prompts waits for the user
  bool closeAfterPrompt_ = false;
  GtkWidget* leaveBox_ = nullptr;
  WebKitScriptDialog* leaveDialog_ = nullptr;  // the page's question the box answers
  GCancellable* pageAnswerProbe_ = nullptr;
  guint unansweredTimer_ = 0;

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

  static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static void onGdkEvent(GdkEvent* event, gpointer self);
  static void onViewClose(WebKitWebView*, gpointer self);
  static void onPageAnswered(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean onPageUnanswered(gpointer self);
  static void onLeaveBoxResponse(GtkDialog* box, gint response, gpointer self);
  void requestClose();
  void pageAnswered();
  // Takes the page's leave question when a close attempt raised it.
  bool answerLeaveQuestion(WebKitScriptDialog* dialog);
  void showLeaveBox(const char* question);
  // Asks the page to export, and closes the window once it has saved.
  void exportThenClose();
  void promptAnswered();
  void closeWindow();
  void endCloseAttempt();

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

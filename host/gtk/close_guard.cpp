// Closing the window: the page's leave guard is asked first, through WebKit's
// try-close, and its question is answered in a native box; the window goes
// only once the page has answered without asking, or the user chose to leave
// (or to export first, and the export was saved).
//
// WebKit's own "close" is no proof that the page agreed: WebKit closes a page
// that has not answered a try-close within 50 ms, whatever the page would have
// said, which a busy page or a loaded machine easily misses. So after asking,
// the shell sends the page a script of its own; the web process answers it
// only after the try-close (and any leave question it raised), so its answer
// with no question before it means that the page had nothing to lose. A page
// that does not answer at all gets the question asked natively after a while.
#include "host/gtk/gtk_shell.hpp"

namespace lpr::host {
namespace {

constexpr const char* leaveQuestion = "Hay cambios sin exportar. ¿Salir sin exportarlos?";
constexpr const char* unansweredQuestion =
    "Quorel LPR no responde. Si hay cambios sin exportar, se perderán. ¿Salir de todos modos?";
constexpr const char* stayLabel = "_Cancelar";
constexpr const char* leaveLabel = "_Salir sin exportar";
constexpr const char* exportLabel = "_Exportar y salir";
constexpr int leaveResponse = 1;
constexpr int exportResponse = 2;
// The page's export for "Exportar y salir" (MainScreen): true once the CSV is
// saved and the window may go; a page without it stays open.
constexpr const char* exportAndLeaveScript =
    "return typeof window.__lprExportAndLeave === 'function' ? await window.__lprExportAndLeave() : false;";
// How long the page may take to answer before the shell asks by itself.
constexpr guint unansweredSeconds = 3;

}  // namespace

gboolean GtkShell::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkShell*>(self)->requestClose();
  return TRUE;  // the window goes only through closeWindow
}

// While a modal box holds the grab, GTK drops a close request for the window
// under it without a word; the shell takes it here instead.
void GtkShell::onGdkEvent(GdkEvent* event, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (event->type == GDK_DELETE && shell->window_ != nullptr && gtk_grab_get_current() != nullptr &&
      event->any.window == gtk_widget_get_window(shell->window_)) {
    shell->requestClose();
    return;
  }
  gtk_main_do_event(event);
}

void GtkShell::requestClose() {
  if (closing_) return;
  if (leaveBox_ != nullptr) {
    gtk_window_present(GTK_WINDOW(leaveBox_));
    return;
  }
  if (closeAttempt_) {
    // Still silent since the user chose to stay: ask again at once.
    if (stayChosen_ && !pageAsked_ && !pageAnswered_) {
      stayChosen_ = false;
      showLeaveBox(unansweredQuestion);
    }
    return;  // otherwise the page is still answering the last request
  }
  // The page waits for the answer to its own prompt; ask it once that is given.
  if (promptOpen_) {
    closeAfterPrompt_ = true;
    return;
  }
  closeAttempt_ = true;
  pageAsked_ = false;
  stayChosen_ = false;
  pageAnswered_ = false;
  closedWithoutAsking_ = false;
  insideTryClose_ = true;
  webkit_web_view_try_close(view_);
  insideTryClose_ = false;
  if (closedWithoutAsking_) {
    closeWindow();  // no page process, or a page without leave handling
    return;
  }
  pageAnswerProbe_ = g_cancellable_new();
  webkit_web_view_evaluate_javascript(view_, "0", -1, nullptr, nullptr, pageAnswerProbe_, onPageAnswered, this);
  unansweredTimer_ = g_timeout_add_seconds(unansweredSeconds, onPageUnanswered, this);
}

// Emitted by WebKit within try-close when it closes without asking the page;
// later, also when its 50 ms ran out, which the shell does not take as an answer.
void GtkShell::onViewClose(WebKitWebView*, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (shell->insideTryClose_) shell->closedWithoutAsking_ = true;
}

void GtkShell::onPageAnswered(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) g_object_unref(value);
  bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error != nullptr) g_error_free(error);
  if (cancelled) return;  // the window went meanwhile
  // Any other failure (the web process gone, no document yet) is an answer too.
  static_cast<GtkShell*>(self)->pageAnswered();
}

void GtkShell::pageAnswered() {
  pageAnswered_ = true;
  g_clear_object(&pageAnswerProbe_);
  if (unansweredTimer_ != 0) g_source_remove(unansweredTimer_);
  unansweredTimer_ = 0;
  if (leaveBox_ != nullptr) {
    // The user is answering the page's question: that answer decides.
    if (leaveDialog_ != nullptr) return;
    // The box asked because the page was silent; the page has now answered
    // without a question, so it had nothing to lose.
    closeWindow();
    return;
  }
  if (pageAsked_ || stayChosen_) {
    closeAttempt_ = false;  // the user chose to stay
    return;
  }
  closeWindow();
}

gboolean GtkShell::onPageUnanswered(gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  shell->unansweredTimer_ = 0;
  if (shell->leaveBox_ == nullptr) shell->showLeaveBox(unansweredQuestion);
  return G_SOURCE_REMOVE;
}

bool GtkShell::answerLeaveQuestion(WebKitScriptDialog* dialog) {
  if (!closeAttempt_ || closing_) return false;
  if (stayChosen_) {
    // A late question of an attempt the user already turned down.
    webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    return true;
  }
  pageAsked_ = true;
  if (unansweredTimer_ != 0) g_source_remove(unansweredTimer_);
  unansweredTimer_ = 0;
  leaveDialog_ = webkit_script_dialog_ref(dialog);
  if (leaveBox_ != nullptr) {
    // The box asked while the page was silent; it now asks the page's question.
    g_object_set(leaveBox_, "text", leaveQuestion, nullptr);
    gtk_dialog_add_button(GTK_DIALOG(leaveBox_), exportLabel, exportResponse);
    gtk_window_present(GTK_WINDOW(leaveBox_));
  } else {
    showLeaveBox(leaveQuestion);
  }
  return true;
}

void GtkShell::showLeaveBox(const char* question) {
  leaveBox_ = gtk_message_dialog_new(GTK_WINDOW(window_),
                                     static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                     GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question);
  gtk_window_set_title(GTK_WINDOW(leaveBox_), config_.window.title.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(leaveBox_), stayLabel, GTK_RESPONSE_CANCEL, leaveLabel, leaveResponse, nullptr);
  // Exporting needs a page that answers: only the page's own question offers it.
  if (question == leaveQuestion) gtk_dialog_add_button(GTK_DIALOG(leaveBox_), exportLabel, exportResponse);
  // Staying is the safe answer, so it is the one Enter gives.
  gtk_dialog_set_default_response(GTK_DIALOG(leaveBox_), GTK_RESPONSE_CANCEL);
  g_signal_connect(leaveBox_, "response", G_CALLBACK(onLeaveBoxResponse), this);
  gtk_window_present(GTK_WINDOW(leaveBox_));
}

void GtkShell::onLeaveBoxResponse(GtkDialog* box, gint response, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  bool leave = response == leaveResponse;
  shell->leaveBox_ = nullptr;
  gtk_widget_destroy(GTK_WIDGET(box));
  if (shell->leaveDialog_ != nullptr) {
    webkit_script_dialog_confirm_set_confirmed(shell->leaveDialog_, leave);
    webkit_script_dialog_close(shell->leaveDialog_);
    webkit_script_dialog_unref(shell->leaveDialog_);
    shell->leaveDialog_ = nullptr;
  }
  if (leave) {
    shell->closeWindow();
    return;
  }
  shell->stayChosen_ = true;
  // The attempt ends once the page has answered; until then a late question
  // from it is turned down.
  if (shell->pageAnswered_) shell->closeAttempt_ = false;
  // "Exportar y salir": the page stays while it exports, and the window goes
  // only once the file is saved (a cancelled or failed save keeps it).
  if (response == exportResponse) shell->exportThenClose();
}

void GtkShell::exportThenClose() {
  webkit_web_view_call_async_javascript_function(
      view_, exportAndLeaveScript, -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        const bool saved = value != nullptr && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        if (value != nullptr) g_object_unref(value);
        if (error != nullptr) g_error_free(error);
        if (saved) static_cast<GtkShell*>(self)->closeWindow();
      },
      this);
}

void GtkShell::promptAnswered() {
  if (!closeAfterPrompt_) return;
  closeAfterPrompt_ = false;
  // After the page has its answer and goes on.
  postToMainLoop([this] { requestClose(); });
}

void GtkShell::closeWindow() {
  if (closing_) return;
  closing_ = true;
  endCloseAttempt();
  gtk_widget_destroy(window_);  // its "destroy" ends the main loop
  window_ = nullptr;
}

void GtkShell::endCloseAttempt() {
  if (pageAnswerProbe_ != nullptr) g_cancellable_cancel(pageAnswerProbe_);
  g_clear_object(&pageAnswerProbe_);
  if (unansweredTimer_ != 0) g_source_remove(unansweredTimer_);
  unansweredTimer_ = 0;
  if (leaveDialog_ != nullptr) {
    webkit_script_dialog_confirm_set_confirmed(leaveDialog_, TRUE);
    webkit_script_dialog_close(leaveDialog_);
    webkit_script_dialog_unref(leaveDialog_);
    leaveDialog_ = nullptr;
  }
  if (leaveBox_ != nullptr) gtk_widget_destroy(leaveBox_);
  leaveBox_ = nullptr;
  closeAttempt_ = false;
}

}  // namespace lpr::host

// The GTK shell's dialogs: the system's open and save dialogs for the
// page's file commands, and the page's own alerts and confirmations (the
// question of leaving is close_guard.cpp's). Their buttons are named here,
// in Spanish, as the page is, whatever the system's language; replacing a
// file is asked here too, with staying as the answer Enter gives.
#include "host/gtk/gtk_shell.hpp"

#include <cstring>

namespace lpr::host {
namespace {

// GLib hands file names over in the file system's own encoding, which need not be UTF-8, while the
// shell's strings are text. The exact conversion is tried first; the display name is the fallback
// because it always yields valid UTF-8, so the string is never built from a null pointer. The
// return value is copied before g_autofree frees the buffer.
std::string filenameToText(const char* filename) {
  g_autofree char* text = g_filename_to_utf8(filename, -1, nullptr, nullptr, nullptr);
  if (text != nullptr) return text;
  g_autofree char* shown = g_filename_display_name(filename);
  return shown;
}

// The underscore marks the letter that works with Alt, as in the other labels; it is not shown as
// such.
constexpr const char* cancelLabel = "_Cancelar";

// "Ya existe …": true when the user chose to replace the file.
bool confirmReplace(GtkWindow* parent, const std::string& title, const char* filename) {
  g_autofree char* name = g_filename_display_basename(filename);
  // The name goes in as an argument of the format, so a percent sign in it is shown as it is.
  GtkWidget* box =
      gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "Ya existe un archivo llamado «%s».", name);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "¿Reemplazarlo por el CSV exportado?");
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(box), cancelLabel, GTK_RESPONSE_CANCEL, "_Reemplazar", GTK_RESPONSE_ACCEPT,
                         nullptr);
  // A slip of Enter must not lose a file.
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
  // This runs a nested main loop until an answer comes. Escape or closing the box gives another
  // response than ACCEPT, so it counts as not replacing.
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  return response == GTK_RESPONSE_ACCEPT;
}

// Each filter becomes one choice in the dialog, matching a file that fits at least one of its
// patterns: "csv" is added as "*.[cC][sS][vV]".
void addFilters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& filter : filters) {
    GtkFileFilter* gtkFilter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtkFilter, filter.name.c_str());
    for (const std::string& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtkFilter, compat::caseInsensitiveExtensionPattern(extension).c_str());
    }
    // The chooser takes over the new filter's floating reference, so nothing is released here.
    gtk_file_chooser_add_filter(chooser, gtkFilter);
  }
}

}  // namespace

// TRUE tells WebKit that the dialog was dealt with here; FALSE leaves it to WebKit's own handling.
// The leave question is tested before automation, so it reaches answerLeaveQuestion in a driven
// window too.
gboolean GtkShell::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // The leave question of closing the window, which no driver asks for.
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return shell->answerLeaveQuestion(dialog);
  // Under automation the driver answers the page's prompts itself.
  if (shell->automation_) return FALSE;
  // Text prompts end here, since the box below has no entry field.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  GtkWidget* box = gtk_message_dialog_new(
      GTK_WINDOW(shell->window_), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
      webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), shell->config_.window.title.c_str());
  if (confirm) gtk_dialog_add_button(GTK_DIALOG(box), cancelLabel, GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(box), "_Aceptar", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  // Other events still run inside gtk_dialog_run, so the flag must be up before it and down before
  // promptAnswered.
  shell->promptOpen_ = true;
  int response = gtk_dialog_run(GTK_DIALOG(box));
  shell->promptOpen_ = false;
  gtk_widget_destroy(box);
  // Only a confirmation takes an answer. Closing the box without a button leaves it unconfirmed.
  if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  shell->promptAnswered();
  return TRUE;
}

// Returns at once; `done` runs later from the main loop, with the chosen paths, or with no value
// when the user cancels.
void GtkShell::showOpenDialog(const OpenDialogRequest& request, OpenDialogDone done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(request.title.c_str(), GTK_WINDOW(window_),
                                                              GTK_FILE_CHOOSER_ACTION_OPEN, "_Abrir", cancelLabel);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), request.multiple);
  // Only local files can be given as the paths read below.
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  addFilters(GTK_FILE_CHOOSER(chooser), request.filters);
  // The callback must outlive this function, so it goes to the heap and the response handler
  // deletes it.
  auto* callback = new OpenDialogDone(std::move(done));
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                     std::unique_ptr<OpenDialogDone> finish(static_cast<OpenDialogDone*>(data));
                     std::optional<std::vector<std::string>> paths;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       paths.emplace();
                       // The list and its strings belong to the caller: each name is copied as
                       // text, then both are freed.
                       GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
                       for (GSList* item = names; item != nullptr; item = item->next) {
                         paths->push_back(filenameToText(static_cast<char*>(item->data)));
                       }
                       g_slist_free_full(names, g_free);
                     }
                     // Drops the reference made by gtk_file_chooser_native_new, which nothing else
                     // here holds, before the callback runs.
                     g_object_unref(dialog);
                     (*finish)(std::move(paths));
                   }),
                   callback);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Works like showOpenDialog, except that one dialog may give several responses: each refused
// replacement shows it again, and `done` runs only after the last.
void GtkShell::showSaveDialog(const SaveDialogRequest& request, SaveDialogDone done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(request.title.c_str(), GTK_WINDOW(window_),
                                                              GTK_FILE_CHOOSER_ACTION_SAVE, "_Guardar", cancelLabel);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // GTK's own question would be in the system's language, with replacing as its default.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), FALSE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  addFilters(GTK_FILE_CHOOSER(chooser), request.filters);
  if (!request.defaultPath.empty()) {
    g_autofree char* folder = g_path_get_dirname(request.defaultPath.c_str());
    g_autofree char* name = g_path_get_basename(request.defaultPath.c_str());
    // "/home/ana/lista.csv" gives the folder "/home/ana" and the name "lista.csv"; a bare
    // "lista.csv" gives ".", and the starting folder is left to GTK.
    if (std::strcmp(folder, ".") != 0) {
      // The folder is wanted in the file system's encoding, the suggested name in UTF-8, so only
      // the folder is converted. If that fails, the name is still suggested.
      g_autofree char* filename = g_filename_from_utf8(folder, -1, nullptr, nullptr, nullptr);
      if (filename != nullptr) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), filename);
    }
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name);
  }
  struct Pending {
    GtkShell* shell;
    SaveDialogDone done;
  };
  auto* callback = new Pending{this, std::move(done)};
  g_signal_connect(
      chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
        // Kept as a plain pointer for now: owning it here would delete it on the early return,
        // while the dialog still needs it.
        auto* pending = static_cast<Pending*>(data);
        std::optional<std::string> path;
        if (response == GTK_RESPONSE_ACCEPT) {
          g_autofree char* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
          if (filename != nullptr && g_file_test(filename, G_FILE_TEST_EXISTS) &&
              !confirmReplace(GTK_WINDOW(pending->shell->window_), pending->shell->config_.window.title, filename)) {
            // Not replaced: back to the dialog, to choose another name.
            gtk_native_dialog_show(dialog);
            // The chooser and `pending` both stay alive for the next response.
            return;
          }
          // Accepting without a local file name leaves `path` empty, which the caller gets just
          // like a cancel.
          if (filename != nullptr) path = filenameToText(filename);
        }
        // From here the answer is final, so ownership is taken and `pending` is deleted once
        // `done` has run.
        std::unique_ptr<Pending> finish(pending);
        g_object_unref(dialog);
        finish->done(std::move(path));
      }),
      callback);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace lpr::host

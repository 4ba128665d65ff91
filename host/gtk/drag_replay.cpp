// Drops from other programs. WebKitGTK hands the page no files in a drop, so
// the shell takes file drags itself and replays them in the page as ordinary
// drag events, carrying the first dropped file's content.
#include "host/gtk/gtk_shell.hpp"

#include <cstring>

namespace lpr::host {

// Follows a file drag over the web view from first motion to drop and passes each stage to the
// page through pageCalls_. A drag counts when it starts in another program and offers a URI list;
// other drags return to WebKit's own handlers. Motion marks the drag as inside, a leave waits for
// an idle turn so that a drop can cancel it, and a drop asks for the URI list, which arrives in a
// later signal and ends in handDropToPage. The handlers share the drag flags and the last
// position.
bool GtkShell::isFileDragFromOutside(GdkDragContext* context) const {
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  GdkAtom uriList = gdk_atom_intern_static_string("text/uri-list");
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uriList) return true;
  }
  return false;
}

void GtkShell::cancelPendingLeave() {
  if (pendingLeave_ != 0) {
    g_source_remove(pendingLeave_);
    // Zero stands for no waiting leave, so a second call does not remove the same source again.
    pendingLeave_ = 0;
  }
}

gboolean GtkShell::onDragMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (!shell->isFileDragFromOutside(context)) return FALSE;
  shell->cancelPendingLeave();
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  // True for the first motion of a visit, and again only after a leave has gone through or a drop
  // has ended it.
  bool entering = !shell->fileDragInside_;
  shell->fileDragInside_ = true;
  shell->dragX_ = x;
  shell->dragY_ = y;
  shell->pageCalls_.dragOver({x, y}, entering);
  return TRUE;
}

void GtkShell::onDragLeave(GtkWidget* widget, GdkDragContext*, guint, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (!shell->fileDragInside_) return;
  // This signal has no return value to stop it with, so WebKit's default handler has to be kept
  // out by name.
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK also reports a leave right before a drop; the drop cancels this.
  shell->cancelPendingLeave();
  shell->pendingLeave_ = g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* owner = static_cast<GtkShell*>(data);
        // The source ends with this call, so its id must be forgotten before anything can try to
        // remove it.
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
  shell->fileDragInside_ = false;
  // Marks the next data signal as the answer to the request below rather than to one made by
  // WebKit.
  shell->awaitingDropData_ = true;
  shell->dragX_ = x;
  shell->dragY_ = y;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void GtkShell::onDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                                  guint time, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (!shell->awaitingDropData_) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  shell->awaitingDropData_ = false;
  shell->handDropToPage(data, {shell->dragX_, shell->dragY_});
  // Reports success without asking the source to delete its data, so the drop is a copy.
  gtk_drag_finish(context, TRUE, FALSE, time);
}

void GtkShell::handDropToPage(GtkSelectionData* data, PagePoint point) {
  g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
  g_autofree char* filename = nullptr;
  // Stops at the first URI that names a local file: for a web link, a.csv and b.csv, the page gets
  // a.csv.
  for (char** uri = uris; uri != nullptr && *uri != nullptr && filename == nullptr; ++uri) {
    filename = g_filename_from_uri(*uri, nullptr, nullptr);
  }
  // Nothing dropped is a file: the page sees a drop without files.
  if (filename == nullptr) return pageCalls_.dropNothing(point);
  g_autofree char* baseName = g_filename_display_basename(filename);
  g_autofree char* guessed = g_content_type_guess(filename, nullptr, 0, nullptr);
  g_autofree char* mimeType = guessed != nullptr ? g_content_type_get_mime_type(guessed) : nullptr;
  // The generic binary type means that the name told nothing, so the page gets an empty type.
  std::string type = mimeType != nullptr && std::strcmp(mimeType, "application/octet-stream") != 0 ? mimeType : "";
  if (config_.handOff == nullptr) return pageCalls_.dropNothing(point);
  pageCalls_.dropFileAt(point, filename, baseName, std::move(type), *config_.handOff,
                        [this](std::function<void()> task) { postToMainLoop(std::move(task)); });
}

}  // namespace lpr::host

// A small X client that acts as a file manager would when a file is dragged
// out of it: a window at a fixed place offering the given files as
// text/uri-list. The window tests drag from it onto the program's window
// with xdotool, since xdotool cannot start a file drag by itself.
// Usage: lpr-drag-source X Y FILE...   (exits when the drag ends)
#include <gtk/gtk.h>
#include <cstdlib>

static char** uris;

static void onDragDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  gtk_selection_data_set_uris(data, uris);
}

static void onDragEnd(GtkWidget*, GdkDragContext*, gpointer) {
  g_timeout_add(
      300,
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 4) {
    g_printerr("usage: lpr-drag-source X Y FILE...\n");
    return 2;
  }
  uris = g_new0(char*, static_cast<gsize>(argc) - 2);
  for (int index = 3; index < argc; ++index) {
    GFile* file = g_file_new_for_commandline_arg(argv[index]);
    uris[index - 3] = g_file_get_uri(file);
    g_object_unref(file);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "lpr-drag-source");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 120);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(area), gtk_label_new("drag me"));
  gtk_container_add(GTK_CONTAINER(window), area);
  GtkTargetEntry target = {const_cast<char*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
  g_signal_connect(area, "drag-data-get", G_CALLBACK(onDragDataGet), nullptr);
  g_signal_connect(area, "drag-end", G_CALLBACK(onDragEnd), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

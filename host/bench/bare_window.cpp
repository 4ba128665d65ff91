// The comparison peer for the start-up benchmark: a bare GTK window with a
// WebKitGTK web view loading one static page from a file, nothing else.
// Usage: lpr-bare-window FILE.html   (drivable by WebKit's WebDriver when its
// automation environment is present, like the program itself)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

WebKitWebView* view;

WebKitWebView* onCreateWebView(WebKitAutomationSession*, gpointer) { return view; }

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateWebView), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) {
    g_printerr("usage: lpr-bare-window FILE.html\n");
    return 2;
  }
  bool automation = g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
  WebKitWebContext* context = webkit_web_context_get_default();
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted), nullptr);
  }
  view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare WebKitGTK window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GFile* page = g_file_new_for_commandline_arg(argv[1]);
  char* address = g_file_get_uri(page);
  webkit_web_view_load_uri(view, address);
  g_free(address);
  g_object_unref(page);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

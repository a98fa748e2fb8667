// The yardstick of the startup benchmark: the smallest program that shows a
// page in WebKitGTK, written the way a naive app would write it. One window,
// one web view with the engine's default settings and default website data
// manager, nothing tuned.
//
//     build/bench/minimal_webkit http://127.0.0.1:8077/client
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s URL\n", argv[0]);
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1286, 768);
  gtk_window_set_title(GTK_WINDOW(window), "minimal_webkit");
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

// The yardstick of the benchmarks: the smallest program that shows a page in
// WebKitGTK, written the way a naive app would write it. One window, one web
// view with the engine's default settings and default website data manager,
// nothing tuned.
//
//     build/bench/minimal_webkit [--launcher-settings] [--size WxH]
//                                [--then URL [--then-size WxH]] URL
//
// --launcher-settings gives the engine the settings the launcher gives it
// (the same compositing choice for the machine, the same variables and view
// settings), so that a comparison shows what the launcher's own code costs.
// --then loads a second page when the process gets SIGUSR1, at the top left
// corner of the screen at --then-size (default: the whole first monitor, as
// a maximised window on a desktop without panels): the game after the login
// page, at the size of the launcher's play window.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/webkit/Compositing.h"

namespace {

struct Options {
  bool launcherSettings = false;
  int width = 1286, height = 768;
  const char* url = nullptr;
  const char* then = nullptr;
  int thenWidth = 0, thenHeight = 0;
};

struct Window {
  GtkWindow* window;
  WebKitWebView* view;
  const Options* options;
};

bool ParseSize(const char* text, int& width, int& height) {
  return text && std::sscanf(text, "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (std::strcmp(arg, "--launcher-settings") == 0) {
      options.launcherSettings = true;
    } else if (std::strcmp(arg, "--size") == 0) {
      if (!ParseSize(value, options.width, options.height)) return false;
      ++i;
    } else if (std::strcmp(arg, "--then-size") == 0) {
      if (!ParseSize(value, options.thenWidth, options.thenHeight)) return false;
      ++i;
    } else if (std::strcmp(arg, "--then") == 0) {
      if (!value) return false;
      options.then = value;
      ++i;
    } else if (arg[0] == '-' || options.url) {
      return false;
    } else {
      options.url = arg;
    }
  }
  return options.url != nullptr;
}

// What the launcher sets up before its engine starts (the engine's
// variables in platform/webkit/WebKitEngine.cpp, GDK_GL in the GTK
// presenter); setenv without overwriting, as the launcher leaves what the
// user set.
void UseLauncherVariables() {
  using platform::webkit::Compositing;
  const Compositing compositing = platform::webkit::ChooseCompositing(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"),
                                                                      platform::webkit::FindRenderer());
  if (compositing == Compositing::kSoftware) {
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  }
  const std::string node = platform::webkit::FirstRenderNode();
  setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", node.empty() ? "/dev/null" : node.c_str(), 0);
  setenv("GDK_GL", "disable", 0);
}

// The launcher's view settings (NewViewSettings in platform/webkit/WebContext.cpp).
WebKitSettings* LauncherViewSettings() {
  return webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "enable-page-cache", FALSE, "enable-back-forward-navigation-gestures", FALSE,
      "javascript-can-open-windows-automatically", FALSE, "hardware-acceleration-policy",
      platform::webkit::CompositingDisabled(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"))
          ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
          : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS,
      nullptr);
}

gboolean LoadSecondPage(gpointer data) {
  auto* w = static_cast<Window*>(data);
  int width = w->options->thenWidth, height = w->options->thenHeight;
  if (width <= 0) {
    GdkRectangle screen{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(gtk_widget_get_display(GTK_WIDGET(w->window)), 0), &screen);
    width = screen.width;
    height = screen.height;
  }
  gtk_window_move(w->window, 0, 0);
  gtk_window_resize(w->window, width, height);
  webkit_web_view_load_uri(w->view, w->options->then);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--launcher-settings] [--size WxH] [--then URL [--then-size WxH]] URL\n",
                 argv[0]);
    return 2;
  }
  if (options.launcherSettings) UseLauncherVariables();
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), options.width, options.height);
  gtk_window_set_title(GTK_WINDOW(window), "minimal_webkit");
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = nullptr;
  if (options.launcherSettings) {
    WebKitSettings* settings = LauncherViewSettings();
    view = webkit_web_view_new_with_settings(settings);
    g_object_unref(settings);
  } else {
    view = webkit_web_view_new();
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options.url);

  Window w{GTK_WINDOW(window), WEBKIT_WEB_VIEW(view), &options};
  if (options.then) g_unix_signal_add(SIGUSR1, LoadSecondPage, &w);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

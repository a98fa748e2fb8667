#include "platform/webkit/WebContext.h"

#include "platform/webkit/Compositing.h"
#include "platform/webkit/EnginePaths.h"
#include "platform/webkit/WebView.h"

#include <cstdlib>
#include <utility>

namespace platform::webkit {

WebContext& WebContext::Shared() {
  static WebContext* shared = new WebContext;
  return *shared;
}

WebContext::WebContext() {
  // Cookies and the cache are the player's own: they are kept only in
  // folders that the account alone can read, and without such folders
  // nothing is kept on disk at all.
  const bool persistent = MakeEngineFolders();
  WebKitWebsiteDataManager* manager = nullptr;
  if (persistent) {
    const std::string data = EngineDataDirectory().string();
    const std::string cache = EngineCacheDirectory().string();
    manager = webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                              cache.c_str(), nullptr);
  } else {
    manager = webkit_website_data_manager_new_ephemeral();
  }
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);

  // The game keeps its player logged in across runs, as a desktop browser
  // would, and its pages come from the disk cache on the next start.
  if (persistent)
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context_),
                                                 CookieStorePath().c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_WEB_BROWSER);

  g_signal_connect(context_, "download-started", G_CALLBACK(OnDownloadStarted), this);
}

void WebContext::StartProcesses() {
  if (spare_) return;
  // WebKitGTK 2.50 zooms the page of a view made after its first process
  // started by the monitor's physical resolution over 96 where it has not
  // read the desktop's font resolution: at GDK_SCALE=2 the login page took a
  // quarter of the overlay, and on XWayland (weston 10) too. Each view undoes
  // that once its page is measured; the login page is drawn right from its
  // first picture only as the first view, so on such a display the first
  // view starts the process itself.
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_monitor(display, 0) : nullptr;
  if (monitor && gdk_monitor_get_scale_factor(monitor) != 1) return;
  if (g_getenv("WAYLAND_DISPLAY")) return;
  WebKitSettings* settings = NewViewSettings();
  spare_ = WEBKIT_WEB_VIEW(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings, nullptr)));
  g_object_unref(settings);
  webkit_web_view_load_uri(spare_, "about:blank");
}

void WebContext::ReleaseSpareView() {
  if (!spare_) return;
  g_object_unref(std::exchange(spare_, nullptr));
}

WebKitSettings* NewViewSettings() {
  // The game needs no inspector and no back-forward page cache; each of them
  // costs memory in a process that keeps a hidden login page and the game
  // page alive. Compositing follows the engine's variable, which the
  // launcher sets where the machine has only a software renderer: there the
  // demo game took 0.70 times the memory and 0.66 times the processor time
  // without it.
  // Pages open windows only for a user's click or key, as the Windows engine
  // blocks the pop-ups no user asked for: a page calling window.open in a
  // loop would bury the desktop in windows and take gigabytes of memory.
  return webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "enable-page-cache", FALSE, "enable-back-forward-navigation-gestures", FALSE,
      "javascript-can-open-windows-automatically", FALSE, "hardware-acceleration-policy",
      CompositingDisabled(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE")) ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                                                           : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS,
      nullptr);
}

void WebContext::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebView* view = WebView::FromWebKitView(webkit_download_get_web_view(download));
  if (view) view->DownloadStarted(download);
}

}  // namespace platform::webkit

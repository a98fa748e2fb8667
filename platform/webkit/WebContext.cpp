#include "platform/webkit/WebContext.h"

#include "platform/webkit/EnginePaths.h"
#include "platform/webkit/WebView.h"

namespace platform::webkit {

WebContext& WebContext::Shared() {
  static WebContext* shared = new WebContext;
  return *shared;
}

WebContext::WebContext() {
  const std::string data = EngineDataDirectory().string();
  const std::string cache = EngineCacheDirectory().string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);

  // The game keeps its player logged in across runs, as a desktop browser
  // would, and its pages come from the disk cache on the next start.
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context_),
                                               CookieStorePath().c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_WEB_BROWSER);

  g_signal_connect(context_, "download-started", G_CALLBACK(OnDownloadStarted), this);
}

void WebContext::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebView* view = WebView::FromWebKitView(webkit_download_get_web_view(download));
  if (view) view->DownloadStarted(download);
}

}  // namespace platform::webkit

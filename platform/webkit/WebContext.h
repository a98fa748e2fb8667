// The one WebKit context of the process: every browser view, hidden or shown,
// and every window a page opens share its web and network processes, its
// cookie store and its disk cache.
#pragma once

#include <webkit2/webkit2.h>

namespace platform::webkit {

// The settings of every browser view.
WebKitSettings* NewViewSettings();

class WebContext {
 public:
  // Made at first use; it lives as long as the process.
  static WebContext& Shared();

  WebKitWebContext* Context() const { return context_; }

  // Starts the web and network processes with a blank page in a spare view,
  // so that they come up while the program builds its first window rather
  // than after it.
  void StartProcesses();
  // The spare view while it lives: the first browser view shares its web
  // process and then lets it go (ReleaseSpareView).
  WebKitWebView* SpareView() const { return spare_; }
  void ReleaseSpareView();

  WebContext(const WebContext&) = delete;
  WebContext& operator=(const WebContext&) = delete;

 private:
  WebContext();

  static void OnDownloadStarted(WebKitWebContext* context, WebKitDownload* download, gpointer self);

  WebKitWebContext* context_ = nullptr;
  WebKitWebView* spare_ = nullptr;
};

}  // namespace platform::webkit

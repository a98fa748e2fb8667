// The one WebKit context of the process: every browser view, hidden or shown,
// and every window a page opens share its web and network processes, its
// cookie store and its disk cache.
#pragma once

#include <webkit2/webkit2.h>

namespace platform::webkit {

class WebContext {
 public:
  // Made at first use; it lives as long as the process.
  static WebContext& Shared();

  WebKitWebContext* Context() const { return context_; }

  WebContext(const WebContext&) = delete;
  WebContext& operator=(const WebContext&) = delete;

 private:
  WebContext();

  static void OnDownloadStarted(WebKitWebContext* context, WebKitDownload* download, gpointer self);

  WebKitWebContext* context_ = nullptr;
};

}  // namespace platform::webkit

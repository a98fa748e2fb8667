// A window a page opened (a link with a new target, window.open) that the
// host let the engine open itself: a plain top-level GTK window with its own
// view, outside the launcher's windows, sharing the opener's web process. It
// deletes itself when its window is destroyed.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "platform/webkit/WebView.h"

namespace platform::webkit {

class PopupWindow final : private WebViewClient {
 public:
  // How many of these windows may be open at once, whatever their pages do
  // (a click handler may call window.open a thousand times).
  static constexpr int kMaxOpen = 4;

  // Whether another window may open now.
  static bool CanOpen();
  // The view of a new window for a page of opener, which WebKit loads and
  // asks to show when the page is ready; null when kMaxOpen windows are
  // open already.
  static WebView* Open(WebView& opener);

  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

 private:
  explicit PopupWindow(WebView& opener);
  ~PopupWindow();

  void TitleChanged() override;
  WebView* NewWindowRequested(WebView& opener, const std::string& url, bool userGesture) override;
  void ReadyToShow() override;
  void CloseRequested() override;

  static void OnDestroy(GtkWidget*, gpointer self);

  GtkWidget* window_ = nullptr;
  std::unique_ptr<WebView> view_;
};

}  // namespace platform::webkit

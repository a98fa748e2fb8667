// One WebKitWebView of the shared context, with every signal the engine
// listens to connected in one place and turned into calls of a client. It
// also recognises what WebKit does not report itself: which navigations are
// a frame's, when a frame's document starts and finishes, and the page's
// uncaught script errors (through a script injected into every frame).
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <string>

#include "platform/webkit/RecoveryBudget.h"

namespace platform::webkit {

class WebView;

struct NavigationRequest {
  std::string url;
  // The navigation is a frame's, as far as the view can tell: WebKit does not
  // say which frame a navigation belongs to.
  bool frame = false;
  bool redirect = false;
  bool userGesture = false;
};

struct ScriptError {
  std::string message;
  std::string url;
  long line = 0;
  long column = 0;
};

// What a view reports, on the UI thread, from inside WebKit's signals. A
// client may destroy the view from inside any of these calls.
class WebViewClient {
 public:
  // A navigation of the page or of one of its frames that the page started
  // (the view's own Load and Reload are not asked about): false stops it.
  virtual bool NavigationRequested(const NavigationRequest&) { return true; }
  // The response of a page or frame load arrived: false drops it.
  virtual bool ResponseReceived(const std::string& /*url*/, unsigned /*httpStatus*/, bool /*frame*/) { return true; }
  virtual void LoadCommitted(const std::string& /*url*/) {}
  virtual void TitleChanged() {}
  virtual void LoadFinished(const std::string& /*url*/) {}
  // A load failed for another reason than being stopped or replaced: true
  // keeps WebKit's error page away.
  virtual bool LoadFailed(const std::string& /*url*/, const GError* /*error*/) { return false; }
  virtual void FrameDocumentStarted(const std::string& /*url*/) {}
  virtual void FrameDocumentLoaded(const std::string& /*url*/) {}
  virtual void ScriptErrorRaised(const ScriptError&) {}
  // The page asks for a new window: a new view related to opener, which the
  // client shows, or null to refuse.
  virtual WebView* NewWindowRequested(WebView& /*opener*/, const std::string& /*url*/, bool /*userGesture*/) {
    return nullptr;
  }
  virtual void ReadyToShow() {}
  virtual void CloseRequested() {}
  // hitContext holds WebKitHitTestResultContext bits; x, y are screen
  // pixels. true: no menu.
  virtual bool ContextMenuRequested(unsigned /*hitContext*/, int /*x*/, int /*y*/) { return false; }
  // true: the download is cancelled.
  virtual bool DownloadRequested(const std::string& /*url*/) { return false; }
  virtual void HistoryChanged(bool /*canGoBack*/, bool /*canGoForward*/) {}
  virtual void LinkHovered(const std::string& /*url*/) {}
  virtual void ProgressChanged(double /*fraction*/) {}
  // The web process ended, taking the page with it. Unless the client loads
  // something else, the view loads the page again in a new process, at once
  // when it is on the screen, else when it is shown (within RecoveryBudget).
  virtual void WebProcessTerminated() {}

 protected:
  ~WebViewClient() = default;
};

class WebView {
 public:
  // A view of the shared context that shares the web process of related (a
  // window a page opened) or, without it, of the oldest view alive whose
  // process still runs.
  static std::unique_ptr<WebView> Create(WebViewClient& client, WebView* related = nullptr);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // The view registered for a WebKit view, if any.
  static WebView* FromWebKitView(WebKitWebView* view);

  GtkWidget* Widget() const { return GTK_WIDGET(view_); }
  // Loads url as the top-level page; the navigation is not asked about.
  void Load(const std::string& url);
  // Reloads the top-level page; after the web process ended, loads the last
  // page (or the one it was loading) again in a new one.
  void Reload();
  // Runs script in the top-level document, in the engine's own script world.
  void RunScript(const std::string& script);
  std::string Uri() const;
  std::string Title() const;
  // The top-level pages of this view show no scroll bars of their own
  // (they still scroll by wheel, keys and script; inner scrolling areas
  // keep theirs).
  void SetScrollbarsHidden(bool hidden);
  bool CanGoBack() const;
  bool CanGoForward() const;
  void Focus();

  // From the context: a download this view started.
  void DownloadStarted(WebKitDownload* download);

 private:
  struct Intent {
    std::string url;
    bool frame;
  };

  WebView(WebViewClient& client, WebKitWebView* view, WebKitUserContentManager* content);
  void Connect();
  bool IsFrameNavigation(WebKitNavigationAction* action, const std::string& url);
  void ScriptMessage(JSCValue* message);
  // Sets the zoom level so that the top page, cssWidth CSS pixels wide,
  // is as wide as the view.
  void KeepCssPixelsAtViewPixels(long cssWidth);
  // Loads the page a lost web process took with it again, if that is still
  // to be done and the budget allows.
  void Recover();

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer self);
  static void OnNotifyTitle(GObject*, GParamSpec*, gpointer self);
  static void OnNotifyEstimatedLoadProgress(GObject*, GParamSpec*, gpointer self);
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void OnReadyToShow(WebKitWebView*, gpointer self);
  static void OnClose(WebKitWebView*, gpointer self);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer self);
  static void OnMouseTargetChanged(WebKitWebView*, WebKitHitTestResult*, guint modifiers, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static void OnMap(GtkWidget*, gpointer self);
  static void OnBackForwardListChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer removed,
                                       gpointer self);
  static void OnScriptMessageReceived(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);

  WebViewClient& client_;
  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  // Cleared when the view is destroyed, so that a signal handler whose
  // client destroyed the view returns without touching it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Top-level navigations asked for through Load and Reload whose decision
  // has not come yet, oldest first.
  std::deque<std::string> expectedLoads_;
  bool expectedReload_ = false;
  // A top-level load between its start and its commit (redirects belong to
  // it), and a committed top-level document that is still loading.
  bool provisional_ = false;
  bool documentLoading_ = false;
  bool failedBeforeCommit_ = false;
  bool terminated_ = false;
  // The page of a lost process waits to be loaded again.
  bool recoveryPending_ = false;
  RecoveryBudget recoveries_;
  WebKitUserStyleSheet* noScrollbars_ = nullptr;
  // The last committed top-level page, and the one being loaded.
  std::string lastUri_;
  std::string loadingUri_;
  // The title the top-level document reported, until WebKit reports one.
  std::string pageTitle_;
  // Link clicks and form submissions the pages reported, newest last.
  std::deque<Intent> intents_;
};

}  // namespace platform::webkit

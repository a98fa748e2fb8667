// The web browser object of CLSID_WebBrowser on WebKitGTK: one WebView shown
// in the browser's child window. WebKit's signals become the events of the
// connected sinks and the questions to the host's UI handler.
#pragma once

#include <memory>
#include <string>

#include "platform/browser/BrowserObject.h"
#include "platform/webkit/HtmlDocument.h"
#include "platform/webkit/WebView.h"

namespace platform::webkit {

class WebKitBrowser final : public browser::BrowserObject, private WebViewClient, private DocumentHost {
 public:
  WebKitBrowser() = default;

  // The class factory registered for CLSID_WebBrowser.
  static HRESULT Create(REFIID iid, void** object);

 private:
  ~WebKitBrowser() override;

  // ---- BrowserObject ----------------------------------------------------------------------
  void Load(const std::u16string& url) override;
  HRESULT Reload() override;
  browser::BrowserDocument* Document() const override { return document_; }
  void WindowCreated(HWND window) override;
  void WindowClosing(HWND window) override;
  void WindowFocused() override;
  void Shutdown() override;

  void EnsureView();
  void FlushNavigateComplete();

  // ---- WebViewClient ------------------------------------------------------------------
  bool NavigationRequested(const NavigationRequest& request) override;
  bool ResponseReceived(const std::string& url, unsigned httpStatus, bool frame) override;
  void LoadCommitted(const std::string& url) override;
  void TitleChanged() override;
  void LoadFinished(const std::string& url) override;
  bool LoadFailed(const std::string& url, const GError* error) override;
  void FrameDocumentStarted(const std::string& url) override;
  void FrameDocumentLoaded(const std::string& url) override;
  void ScriptErrorRaised(const ScriptError& error) override;
  WebView* NewWindowRequested(WebView& opener, const std::string& url, bool userGesture) override;
  bool ContextMenuRequested(unsigned hitContext, int x, int y) override;
  bool DownloadRequested(const std::string& url) override;
  void HistoryChanged(bool canGoBack, bool canGoForward) override;
  void LinkHovered(const std::string& url) override;
  void ProgressChanged(double fraction) override;
  void WebProcessTerminated() override;

  // ---- DocumentHost ---------------------------------------------------------------------
  std::u16string DocumentTitle() override;
  void RunDocumentScript(const std::string& script) override;
  IHTMLEventObj* CurrentEvent() override;

  std::unique_ptr<WebView> view_;
  HtmlDocument* document_ = nullptr;
  IHTMLEventObj* currentEvent_ = nullptr;
  // The top-level NavigateComplete2 waits from the commit until the title
  // is known (see LoadCommitted).
  bool navigateCompletePending_ = false;
  std::u16string committedUrl_;
  bool canGoBack_ = false;
  bool canGoForward_ = false;
  std::u16string statusText_;
};

}  // namespace platform::webkit

// The web browser object of CLSID_WebBrowser on WebKitGTK: the interfaces of
// platform/webbrowser.h over one WebView shown in a child window of the
// host's window. WebKit's signals become the DWebBrowserEvents2 events of
// the connected sinks and the questions to the host's UI handler.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/webbrowser.h"
#include "platform/webkit/ComObject.h"
#include "platform/webkit/HtmlDocument.h"
#include "platform/webkit/WebView.h"

namespace platform::webkit {

class WebKitBrowser final
    : public ComObject<IOleControl, IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject, IPersistStreamInit,
                       IObjectWithSite, IConnectionPointContainer, IWebBrowser2>,
      private WebViewClient,
      private DocumentHost {
 public:
  WebKitBrowser();
  WebKitBrowser(const WebKitBrowser&) = delete;
  WebKitBrowser& operator=(const WebKitBrowser&) = delete;

  // The class factory registered for CLSID_WebBrowser.
  static HRESULT Create(REFIID iid, void** object);

  // ---- IUnknown ------------------------------------------------------------------
  HRESULT QueryInterface(REFIID iid, void** object) override;

  // ---- IOleObject ------------------------------------------------------------------
  HRESULT SetClientSite(IOleClientSite* site) override;
  HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) override;
  HRESULT Close(DWORD saveOption) override;
  HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent, LPCRECT position) override;
  HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;

  // ---- IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject ---------------------------
  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT InPlaceDeactivate() override;
  HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override;
  // WebKit handles its own keys: nothing is an accelerator of the engine.
  HRESULT TranslateAccelerator(LPMSG msg) override;

  // ---- IPersistStreamInit, IObjectWithSite ---------------------------------------------
  HRESULT InitNew() override;
  HRESULT SetSite(IUnknown* site) override;

  // ---- IConnectionPointContainer --------------------------------------------------------
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // ---- IWebBrowser2 ----------------------------------------------------------------------
  HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                    VARIANT* headers) override;
  HRESULT Refresh() override;
  HRESULT get_Document(IDispatch** document) override;

  // From the window procedure of the engine's window.
  void WindowFocused();
  void WindowDestroyed();

 private:
  class EventPoint;
  class FrameDispatch;
  class KeepAlive;

  ~WebKitBrowser() override;

  void EnsureView();
  void Teardown();
  IDispatch* Frame(bool frame);
  // The host's UI handler, with a reference: the one the current document
  // was given, else what the client site offers.
  IDocHostUIHandler* UIHandler();

  // Events, in the argument order of DWebBrowserEvents2.
  void Fire(DISPID id, std::vector<VARIANTARG>& reversedArgs);
  bool FireBeforeNavigate2(IDispatch* frame, const std::u16string& url);
  void FireUrlEvent(DISPID id, IDispatch* frame, const std::u16string& url);
  bool FireNavigateError(IDispatch* frame, const std::u16string& url, LONG status);
  void FlushNavigateComplete();
  void AskHostInfo();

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

  std::unique_ptr<EventPoint> eventPoint_;
  std::vector<std::pair<DWORD, IDispatch*>> sinks_;
  DWORD nextCookie_ = 1;
  IOleClientSite* clientSite_ = nullptr;
  IUnknown* site_ = nullptr;
  HWND hwnd_ = nullptr;
  std::unique_ptr<WebView> view_;
  HtmlDocument* document_ = nullptr;
  FrameDispatch* frame_ = nullptr;
  IHTMLEventObj* currentEvent_ = nullptr;
  bool closed_ = false;
  // The top-level NavigateComplete2 waits from the commit until the title
  // is known (see LoadCommitted).
  bool navigateCompletePending_ = false;
  std::u16string committedUrl_;
  bool canGoBack_ = false;
  bool canGoForward_ = false;
  std::u16string statusText_;
};

}  // namespace platform::webkit

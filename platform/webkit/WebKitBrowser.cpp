#include "platform/webkit/WebKitBrowser.h"

#include <cmath>

#include "platform/core/KeepAlive.h"
#include "platform/gtk/GtkPresenter.h"
#include "platform/utf.h"
#include "platform/webkit/PopupWindow.h"
#include "platform/webkit/ScriptErrorEvent.h"

namespace platform::webkit {

namespace {

using core::KeepAlive;

// Menu kinds of IDocHostUIHandler::ShowContextMenu.
constexpr DWORD CONTEXT_MENU_DEFAULT = 0;
constexpr DWORD CONTEXT_MENU_IMAGE = 1;
constexpr DWORD CONTEXT_MENU_CONTROL = 2;
constexpr DWORD CONTEXT_MENU_TEXTSELECT = 4;
constexpr DWORD CONTEXT_MENU_ANCHOR = 5;

// Commands of CommandStateChange.
constexpr LONG CSC_NAVIGATEFORWARD = 1;
constexpr LONG CSC_NAVIGATEBACK = 2;

// NewWindow3 flags.
constexpr LONG NWMF_USERINITIATED = 0x2;

// NavigateError status codes for failures that have no HTTP status.
constexpr LONG INET_E_CANNOT_CONNECT = static_cast<LONG>(0x800C0004);
constexpr LONG INET_E_RESOURCE_NOT_FOUND = static_cast<LONG>(0x800C0005);
constexpr LONG INET_E_DOWNLOAD_FAILURE = static_cast<LONG>(0x800C0008);
constexpr LONG INET_E_UNKNOWN_PROTOCOL = static_cast<LONG>(0x800C000D);

std::u16string Utf16(const std::string& text) { return Utf8ToUtf16(text); }

LONG StatusOf(const GError* error) {
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_TRANSPORT:
        return INET_E_CANNOT_CONNECT;
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
        return INET_E_UNKNOWN_PROTOCOL;
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
        return INET_E_RESOURCE_NOT_FOUND;
      default:
        return INET_E_DOWNLOAD_FAILURE;
    }
  }
  if (error->domain == G_RESOLVER_ERROR) return INET_E_RESOURCE_NOT_FOUND;
  if (error->domain == G_IO_ERROR &&
      (error->code == G_IO_ERROR_CONNECTION_REFUSED || error->code == G_IO_ERROR_HOST_UNREACHABLE ||
       error->code == G_IO_ERROR_NETWORK_UNREACHABLE || error->code == G_IO_ERROR_TIMED_OUT))
    return INET_E_CANNOT_CONNECT;
  return INET_E_DOWNLOAD_FAILURE;
}

DWORD MenuKind(unsigned context) {
  if (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_EDITABLE) return CONTEXT_MENU_CONTROL;
  if (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_LINK) return CONTEXT_MENU_ANCHOR;
  if (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_IMAGE) return CONTEXT_MENU_IMAGE;
  if (context & WEBKIT_HIT_TEST_RESULT_CONTEXT_SELECTION) return CONTEXT_MENU_TEXTSELECT;
  return CONTEXT_MENU_DEFAULT;
}

}  // namespace

// ---- creation and teardown ------------------------------------------------------------------

WebKitBrowser::~WebKitBrowser() { Teardown(); }

HRESULT WebKitBrowser::Create(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  auto* browser = new WebKitBrowser;
  const HRESULT hr = browser->QueryInterface(iid, object);
  browser->Release();
  return hr;
}

void WebKitBrowser::EnsureView() {
  if (!view_ && !IsClosed()) view_ = WebView::Create(*this);
}

void WebKitBrowser::WindowCreated(HWND window) {
  EnsureView();
  gtk::AttachChildWidget(window, view_->Widget());
}

// The presenter lets go of the view before its window goes.
void WebKitBrowser::WindowClosing(HWND window) { gtk::DetachChildWidget(window); }

void WebKitBrowser::WindowFocused() {
  if (view_) view_->Focus();
}

void WebKitBrowser::Shutdown() {
  if (document_) {
    document_->Detach();
    document_->Release();
    document_ = nullptr;
  }
  navigateCompletePending_ = false;
  view_.reset();
}

// ---- loading ----------------------------------------------------------------------------------

void WebKitBrowser::Load(const std::u16string& url) {
  EnsureView();
  view_->Load(Utf16ToUtf8(url));
}

HRESULT WebKitBrowser::Reload() {
  if (!view_) return E_FAIL;
  view_->Reload();
  return S_OK;
}

void WebKitBrowser::FlushNavigateComplete() {
  if (!navigateCompletePending_) return;
  navigateCompletePending_ = false;
  RaiseNavigateComplete2(committedUrl_);
}

// ---- WebViewClient ----------------------------------------------------------------------------

bool WebKitBrowser::NavigationRequested(const NavigationRequest& request) {
  const KeepAlive keep(this);
  // A frame navigates inside a page whose document is there already.
  if (request.frame) FlushNavigateComplete();
  return !RaiseBeforeNavigate2(Utf16(request.url), request.frame) && !IsClosed();
}

bool WebKitBrowser::ResponseReceived(const std::string& url, unsigned httpStatus, bool frame) {
  const KeepAlive keep(this);
  return !RaiseNavigateError(Utf16(url), static_cast<LONG>(httpStatus), frame) && !IsClosed();
}

void WebKitBrowser::LoadCommitted(const std::string& url) {
  const KeepAlive keep(this);
  if (document_) {
    document_->Detach();
    document_->Release();
  }
  document_ = new HtmlDocument(this);
  committedUrl_ = Utf16(url);
  DOCHOSTUIINFO info{};
  info.cbSize = sizeof info;
  if (SUCCEEDED(AskHostInfo(&info)) && view_) view_->SetScrollbarsHidden((info.dwFlags & DOCHOSTUIFLAG_SCROLL_NO) != 0);
  // A document's title is read at NavigateComplete2, and WebKit commits a
  // document before it has read its title: the event waits for the title,
  // a frame's document or the end of the load, whichever comes first.
  navigateCompletePending_ = true;
  if (!DocumentTitle().empty()) FlushNavigateComplete();
}

void WebKitBrowser::TitleChanged() {
  const KeepAlive keep(this);
  if (!DocumentTitle().empty()) FlushNavigateComplete();
}

void WebKitBrowser::LoadFinished(const std::string& url) {
  const KeepAlive keep(this);
  FlushNavigateComplete();
  RaiseDocumentComplete(Utf16(url));
}

bool WebKitBrowser::LoadFailed(const std::string& url, const GError* error) {
  const KeepAlive keep(this);
  return RaiseNavigateError(Utf16(url), StatusOf(error));
}

void WebKitBrowser::FrameDocumentStarted(const std::string& url) {
  const KeepAlive keep(this);
  FlushNavigateComplete();
  RaiseNavigateComplete2(Utf16(url), true);
}

void WebKitBrowser::FrameDocumentLoaded(const std::string& url) {
  const KeepAlive keep(this);
  RaiseDocumentComplete(Utf16(url), true);
}

void WebKitBrowser::ScriptErrorRaised(const ScriptError& error) {
  const KeepAlive keep(this);
  if (!document_ || currentEvent_) return;
  // The host reads the error from the document's window while it is asked;
  // whatever it answers, the page's scripts go on (WebKit never stops them).
  currentEvent_ = new ScriptErrorEvent(error.line, error.column, Utf16(error.message), Utf16(error.url));
  VARIANT out;
  VariantInit(&out);
  RaiseScriptError(&out);
  VariantClear(&out);
  currentEvent_->Release();
  currentEvent_ = nullptr;
}

WebView* WebKitBrowser::NewWindowRequested(WebView& opener, const std::string& url, bool userGesture) {
  // With as many windows of its own open as it allows, the engine refuses
  // the request before the host is asked.
  if (!PopupWindow::CanOpen()) return nullptr;
  const KeepAlive keep(this);
  const NewWindowAnswer answer =
      RaiseNewWindow3(Utf16(url), view_ ? Utf16(view_->Uri()) : std::u16string(), userGesture ? NWMF_USERINITIATED : 0);
  if (answer.dispatch) {
    // The host named the browser that should show the page instead.
    IWebBrowser2* other = nullptr;
    if (!answer.cancel &&
        SUCCEEDED(answer.dispatch->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&other))) && other) {
      VARIANT target;
      VariantInit(&target);
      target.vt = VT_BSTR;
      target.bstrVal = SysAllocString(Utf16(url).c_str());
      other->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
      VariantClear(&target);
      other->Release();
    }
    answer.dispatch->Release();
    return nullptr;
  }
  if (answer.cancel || IsClosed()) return nullptr;
  return PopupWindow::Open(opener);
}

bool WebKitBrowser::ContextMenuRequested(unsigned hitContext, int x, int y) {
  const KeepAlive keep(this);
  return AskContextMenu(MenuKind(hitContext), POINT{x, y}) == S_OK;
}

bool WebKitBrowser::DownloadRequested(const std::string& url) {
  const KeepAlive keep(this);
  return StartDownload(Utf16(url)) == S_OK;
}

void WebKitBrowser::HistoryChanged(bool canGoBack, bool canGoForward) {
  const KeepAlive keep(this);
  if (canGoForward != canGoForward_) {
    canGoForward_ = canGoForward;
    RaiseCommandStateChange(CSC_NAVIGATEFORWARD, canGoForward);
  }
  if (canGoBack != canGoBack_ && !IsClosed()) {
    canGoBack_ = canGoBack;
    RaiseCommandStateChange(CSC_NAVIGATEBACK, canGoBack);
  }
}

void WebKitBrowser::LinkHovered(const std::string& url) {
  const KeepAlive keep(this);
  const std::u16string text = Utf16(url);
  if (text == statusText_) return;
  statusText_ = text;
  RaiseStatusTextChange(text);
}

void WebKitBrowser::ProgressChanged(double fraction) {
  const KeepAlive keep(this);
  constexpr LONG kMax = 100;
  RaiseProgressChange(static_cast<LONG>(std::lround(fraction * kMax)), kMax);
}

void WebKitBrowser::WebProcessTerminated() {
  // The view and its window stay; the view loads the page again in a new
  // web process (as Refresh does), and the new document is reported as any
  // other.
  navigateCompletePending_ = false;
}

// ---- DocumentHost -------------------------------------------------------------------------------

std::u16string WebKitBrowser::DocumentTitle() { return view_ ? Utf16(view_->Title()) : std::u16string(); }

void WebKitBrowser::RunDocumentScript(const std::string& script) {
  if (view_) view_->RunScript(script);
}

IHTMLEventObj* WebKitBrowser::CurrentEvent() {
  if (currentEvent_) currentEvent_->AddRef();
  return currentEvent_;
}

}  // namespace platform::webkit

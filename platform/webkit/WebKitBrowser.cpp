#include "platform/webkit/WebKitBrowser.h"

#include <cmath>

#include "platform/gtk/GtkPresenter.h"
#include "platform/utf.h"
#include "platform/webkit/PopupWindow.h"
#include "platform/webkit/ScriptErrorEvent.h"
#include "platform/win32.h"

namespace platform::webkit {

namespace {

constexpr const WCHAR* kWindowClass = u"WebKitBrowserWindow";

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

template <typename T>
T* Query(IUnknown* from, REFIID iid) {
  void* object = nullptr;
  if (!from || FAILED(from->QueryInterface(iid, &object))) return nullptr;
  return static_cast<T*>(object);
}

std::u16string Utf16(const std::string& text) { return Utf8ToUtf16(text); }

// The URL a caller of Navigate2 passed: a string, or a reference to one.
std::u16string UrlArgument(const VARIANT* url) {
  if (!url) return {};
  if (url->vt == VT_BSTR && url->bstrVal) return std::u16string(url->bstrVal, SysStringLen(url->bstrVal));
  if (url->vt == (VT_BYREF | VT_BSTR) && url->pbstrVal && *url->pbstrVal)
    return std::u16string(*url->pbstrVal, SysStringLen(*url->pbstrVal));
  if (url->vt == (VT_BYREF | VT_VARIANT)) return UrlArgument(url->pvarVal);
  return {};
}

VARIANT Empty() {
  VARIANT v;
  VariantInit(&v);
  return v;
}

VARIANT Bstr(const std::u16string& text) {
  VARIANT v = Empty();
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return v;
}

VARIANT Long(LONG value) {
  VARIANT v = Empty();
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT Bool(bool value) {
  VARIANT v = Empty();
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT Dispatch(IDispatch* dispatch) {
  VARIANT v = Empty();
  v.vt = VT_DISPATCH;
  v.pdispVal = dispatch;
  return v;
}

VARIANT RefVariant(VARIANT* target) {
  VARIANT v = Empty();
  v.vt = VT_BYREF | VT_VARIANT;
  v.pvarVal = target;
  return v;
}

VARIANT RefBool(VARIANT_BOOL* target) {
  VARIANT v = Empty();
  v.vt = VT_BYREF | VT_BOOL;
  v.pboolVal = target;
  return v;
}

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

LRESULT BrowserWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* browser = reinterpret_cast<WebKitBrowser*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (browser) {
    if (message == WM_SETFOCUS) browser->WindowFocused();
    if (message == WM_DESTROY) browser->WindowDestroyed();
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = BrowserWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    return RegisterClassW(&wc) != 0;
  }();
  return registered;
}

}  // namespace

// ---- helper objects ---------------------------------------------------------------------

// The connection point of DWebBrowserEvents2; it lives inside its browser
// and counts references for it.
class WebKitBrowser::EventPoint final : public IConnectionPoint {
 public:
  explicit EventPoint(WebKitBrowser* owner) : owner_(owner) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
    *object = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }

  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    auto* dispatch = Query<IDispatch>(sink, DIID_DWebBrowserEvents2);
    if (!dispatch) dispatch = Query<IDispatch>(sink, IID_IDispatch);
    if (!dispatch) return CONNECT_E_CANNOTCONNECT;
    *cookie = owner_->nextCookie_++;
    owner_->sinks_.emplace_back(*cookie, dispatch);
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    auto& sinks = owner_->sinks_;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
      if (it->first != cookie) continue;
      IDispatch* sink = it->second;
      sinks.erase(it);
      sink->Release();
      return S_OK;
    }
    return CONNECT_E_NOCONNECTION;
  }

 private:
  WebKitBrowser* owner_;
};

// What events name as the navigating frame when it is one of the page's
// frames: WebKit does not tell the frames apart, so they share one object.
class WebKitBrowser::FrameDispatch final : public ComObject<IDispatch> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch) return Hand<IDispatch>(this, object);
    return E_NOINTERFACE;
  }

 private:
  ~FrameDispatch() override = default;
};

// Holds a reference across a call into the host, which may release the
// browser from inside its handler.
class WebKitBrowser::KeepAlive {
 public:
  explicit KeepAlive(WebKitBrowser* browser) : browser_(browser) { browser_->AddRef(); }
  ~KeepAlive() { browser_->Release(); }
  KeepAlive(const KeepAlive&) = delete;
  KeepAlive& operator=(const KeepAlive&) = delete;

 private:
  WebKitBrowser* browser_;
};

// ---- creation and teardown ------------------------------------------------------------------

WebKitBrowser::WebKitBrowser() : eventPoint_(std::make_unique<EventPoint>(this)), frame_(new FrameDispatch) {}

WebKitBrowser::~WebKitBrowser() {
  Teardown();
  if (clientSite_) clientSite_->Release();
  if (site_) site_->Release();
  frame_->Release();
}

HRESULT WebKitBrowser::Create(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  auto* browser = new WebKitBrowser;
  const HRESULT hr = browser->QueryInterface(iid, object);
  browser->Release();
  return hr;
}

void WebKitBrowser::EnsureView() {
  if (!view_ && !closed_) view_ = WebView::Create(*this);
}

void WebKitBrowser::Teardown() {
  for (auto& [cookie, sink] : sinks_) sink->Release();
  sinks_.clear();
  if (document_) {
    document_->Detach();
    document_->Release();
    document_ = nullptr;
  }
  navigateCompletePending_ = false;
  // The presenter lets go of the view before the view goes.
  if (hwnd_) gtk::DetachChildWidget(hwnd_);
  view_.reset();
  if (hwnd_ && IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  hwnd_ = nullptr;
}

void WebKitBrowser::WindowFocused() {
  if (view_) view_->Focus();
}

void WebKitBrowser::WindowDestroyed() {
  // The parent went and took this window with it; the presenter has let go
  // of the view.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  hwnd_ = nullptr;
}

// ---- IUnknown -----------------------------------------------------------------------------

HRESULT WebKitBrowser::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IOleObject) return Hand<IOleObject>(this, object);
  if (iid == IID_IOleControl) return Hand<IOleControl>(this, object);
  if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) return Hand<IOleInPlaceObject>(this, object);
  if (iid == IID_IOleInPlaceActiveObject) return Hand<IOleInPlaceActiveObject>(this, object);
  if (iid == IID_IPersistStreamInit) return Hand<IPersistStreamInit>(this, object);
  if (iid == IID_IObjectWithSite) return Hand<IObjectWithSite>(this, object);
  if (iid == IID_IConnectionPointContainer) return Hand<IConnectionPointContainer>(this, object);
  if (iid == IID_IDispatch || iid == IID_IWebBrowser2) return Hand<IWebBrowser2>(this, object);
  return E_NOINTERFACE;
}

// ---- IOleObject ----------------------------------------------------------------------------

HRESULT WebKitBrowser::SetClientSite(IOleClientSite* site) {
  if (site) site->AddRef();
  if (clientSite_) clientSite_->Release();
  clientSite_ = site;
  return S_OK;
}

HRESULT WebKitBrowser::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

HRESULT WebKitBrowser::Close(DWORD) {
  if (closed_) return S_OK;
  closed_ = true;
  Teardown();
  return S_OK;
}

HRESULT WebKitBrowser::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT position) {
  if (verb != OLEIVERB_INPLACEACTIVATE) return E_NOTIMPL;
  if (closed_) return E_FAIL;
  if (!parent || !IsWindow(parent) || !position) return E_INVALIDARG;
  EnsureView();
  const int width = position->right - position->left;
  const int height = position->bottom - position->top;
  if (hwnd_) {
    MoveWindow(hwnd_, position->left, position->top, width, height, TRUE);
    ShowWindow(hwnd_, SW_SHOW);
    return S_OK;
  }
  if (!RegisterWindowClass()) return E_FAIL;
  hwnd_ = CreateWindowExW(0, kWindowClass, u"", WS_CHILD | WS_VISIBLE, position->left, position->top, width, height,
                          parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return E_FAIL;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  gtk::AttachChildWidget(hwnd_, view_->Widget());
  return S_OK;
}

HRESULT WebKitBrowser::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = OLEMISC_SETCLIENTSITEFIRST;
  return S_OK;
}

// ---- in-place object -------------------------------------------------------------------------

HRESULT WebKitBrowser::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = hwnd_;
  return hwnd_ ? S_OK : E_FAIL;
}

HRESULT WebKitBrowser::InPlaceDeactivate() {
  if (hwnd_) {
    gtk::DetachChildWidget(hwnd_);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  return S_OK;
}

HRESULT WebKitBrowser::SetObjectRects(LPCRECT position, LPCRECT) {
  if (!position) return E_INVALIDARG;
  if (!hwnd_) return E_FAIL;
  MoveWindow(hwnd_, position->left, position->top, position->right - position->left, position->bottom - position->top,
             TRUE);
  return S_OK;
}

HRESULT WebKitBrowser::TranslateAccelerator(LPMSG) { return S_FALSE; }

HRESULT WebKitBrowser::InitNew() { return closed_ ? E_FAIL : S_OK; }

HRESULT WebKitBrowser::SetSite(IUnknown* site) {
  if (site) site->AddRef();
  if (site_) site_->Release();
  site_ = site;
  return S_OK;
}

HRESULT WebKitBrowser::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (iid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
  *point = eventPoint_.get();
  AddRef();
  return S_OK;
}

// ---- IWebBrowser2 ------------------------------------------------------------------------------

HRESULT WebKitBrowser::Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  if (closed_) return E_FAIL;
  const std::u16string address = UrlArgument(url);
  if (address.empty()) return E_INVALIDARG;
  const KeepAlive keep(this);
  // The host hears of its own navigation before anything loads, and may
  // still cancel it.
  if (FireBeforeNavigate2(this, address) || closed_) return S_OK;
  EnsureView();
  view_->Load(Utf16ToUtf8(address));
  return S_OK;
}

HRESULT WebKitBrowser::Refresh() {
  if (closed_ || !view_) return E_FAIL;
  view_->Reload();
  return S_OK;
}

HRESULT WebKitBrowser::get_Document(IDispatch** document) {
  if (!document) return E_POINTER;
  *document = document_;
  if (!document_) return S_FALSE;
  document_->AddRef();
  return S_OK;
}

// ---- events -----------------------------------------------------------------------------------

IDispatch* WebKitBrowser::Frame(bool frame) { return frame ? static_cast<IDispatch*>(frame_) : this; }

void WebKitBrowser::Fire(DISPID id, std::vector<VARIANTARG>& reversedArgs) {
  if (closed_ || sinks_.empty()) return;
  // A sink may unadvise, or end the browser, from inside its handler.
  std::vector<IDispatch*> sinks;
  for (auto& [cookie, sink] : sinks_) {
    sink->AddRef();
    sinks.push_back(sink);
  }
  DISPPARAMS params{reversedArgs.data(), nullptr, static_cast<UINT>(reversedArgs.size()), 0};
  for (IDispatch* sink : sinks) {
    if (!closed_) sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    sink->Release();
  }
}

bool WebKitBrowser::FireBeforeNavigate2(IDispatch* frame, const std::u16string& url) {
  VARIANT address = Bstr(url);
  VARIANT flags = Long(0);
  VARIANT target = Bstr(u"");
  VARIANT postData = Empty();
  VARIANT headers = Bstr(u"");
  VARIANT_BOOL cancel = VARIANT_FALSE;
  std::vector<VARIANTARG> args{RefBool(&cancel),   RefVariant(&headers), RefVariant(&postData), RefVariant(&target),
                               RefVariant(&flags), RefVariant(&address), Dispatch(frame)};
  Fire(DISPID_BEFORENAVIGATE2, args);
  for (VARIANT* v : {&address, &flags, &target, &postData, &headers}) VariantClear(v);
  return cancel != VARIANT_FALSE;
}

void WebKitBrowser::FireUrlEvent(DISPID id, IDispatch* frame, const std::u16string& url) {
  VARIANT address = Bstr(url);
  std::vector<VARIANTARG> args{RefVariant(&address), Dispatch(frame)};
  Fire(id, args);
  VariantClear(&address);
}

bool WebKitBrowser::FireNavigateError(IDispatch* frame, const std::u16string& url, LONG status) {
  VARIANT address = Bstr(url);
  VARIANT target = Bstr(u"");
  VARIANT code = Long(status);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  std::vector<VARIANTARG> args{RefBool(&cancel), RefVariant(&code), RefVariant(&target), RefVariant(&address),
                               Dispatch(frame)};
  Fire(DISPID_NAVIGATEERROR, args);
  for (VARIANT* v : {&address, &target, &code}) VariantClear(v);
  return cancel != VARIANT_FALSE;
}

void WebKitBrowser::FlushNavigateComplete() {
  if (!navigateCompletePending_) return;
  navigateCompletePending_ = false;
  FireUrlEvent(DISPID_NAVIGATECOMPLETE2, this, committedUrl_);
}

IDocHostUIHandler* WebKitBrowser::UIHandler() {
  if (document_ && document_->UIHandler()) {
    document_->UIHandler()->AddRef();
    return document_->UIHandler();
  }
  return Query<IDocHostUIHandler>(clientSite_, IID_IDocHostUIHandler);
}

void WebKitBrowser::AskHostInfo() {
  IDocHostUIHandler* handler = UIHandler();
  if (!handler) return;
  DOCHOSTUIINFO info{};
  info.cbSize = sizeof info;
  if (SUCCEEDED(handler->GetHostInfo(&info)) && view_)
    view_->SetScrollbarsHidden((info.dwFlags & DOCHOSTUIFLAG_SCROLL_NO) != 0);
  handler->Release();
}

// ---- WebViewClient ----------------------------------------------------------------------------

bool WebKitBrowser::NavigationRequested(const NavigationRequest& request) {
  const KeepAlive keep(this);
  // A frame navigates inside a page whose document is there already.
  if (request.frame) FlushNavigateComplete();
  return !FireBeforeNavigate2(Frame(request.frame), Utf16(request.url)) && !closed_;
}

bool WebKitBrowser::ResponseReceived(const std::string& url, unsigned httpStatus, bool frame) {
  const KeepAlive keep(this);
  return !FireNavigateError(Frame(frame), Utf16(url), static_cast<LONG>(httpStatus)) && !closed_;
}

void WebKitBrowser::LoadCommitted(const std::string& url) {
  const KeepAlive keep(this);
  if (document_) {
    document_->Detach();
    document_->Release();
  }
  document_ = new HtmlDocument(this);
  committedUrl_ = Utf16(url);
  AskHostInfo();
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
  FireUrlEvent(DISPID_DOCUMENTCOMPLETE, this, Utf16(url));
}

bool WebKitBrowser::LoadFailed(const std::string& url, const GError* error) {
  const KeepAlive keep(this);
  return FireNavigateError(this, Utf16(url), StatusOf(error));
}

void WebKitBrowser::FrameDocumentStarted(const std::string& url) {
  const KeepAlive keep(this);
  FlushNavigateComplete();
  FireUrlEvent(DISPID_NAVIGATECOMPLETE2, frame_, Utf16(url));
}

void WebKitBrowser::FrameDocumentLoaded(const std::string& url) {
  const KeepAlive keep(this);
  FireUrlEvent(DISPID_DOCUMENTCOMPLETE, frame_, Utf16(url));
}

void WebKitBrowser::ScriptErrorRaised(const ScriptError& error) {
  const KeepAlive keep(this);
  if (!document_ || currentEvent_) return;
  IDocHostUIHandler* handler = UIHandler();
  auto* target = Query<IOleCommandTarget>(handler, IID_IOleCommandTarget);
  if (handler) handler->Release();
  if (!target) return;
  // The host reads the error from the document's window while it is asked;
  // whatever it answers, the page's scripts go on (WebKit never stops them).
  currentEvent_ = new ScriptErrorEvent(error.line, error.column, Utf16(error.message), Utf16(error.url));
  HtmlDocument* document = document_;
  document->AddRef();
  VARIANT in = Dispatch(static_cast<IHTMLDocument2*>(document));
  VARIANT out = Empty();
  target->Exec(&CGID_DocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, OLECMDEXECOPT_DODEFAULT, &in, &out);
  VariantClear(&out);
  document->Release();
  target->Release();
  currentEvent_->Release();
  currentEvent_ = nullptr;
}

WebView* WebKitBrowser::NewWindowRequested(WebView& opener, const std::string& url, bool userGesture) {
  // With as many windows of its own open as it allows, the engine refuses
  // the request before the host is asked.
  if (!PopupWindow::CanOpen()) return nullptr;
  const KeepAlive keep(this);
  IDispatch* redirect = nullptr;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT flags = Long(userGesture ? NWMF_USERINITIATED : 0);
  VARIANT context = Bstr(view_ ? Utf16(view_->Uri()) : std::u16string());
  VARIANT address = Bstr(Utf16(url));
  VARIANT ppDisp = Empty();
  ppDisp.vt = VT_BYREF | VT_DISPATCH;
  ppDisp.ppdispVal = &redirect;
  std::vector<VARIANTARG> args{address, context, flags, RefBool(&cancel), ppDisp};
  Fire(DISPID_NEWWINDOW3, args);
  VariantClear(&context);
  VariantClear(&address);
  if (redirect) {
    // The host named the browser that should show the page instead.
    if (!cancel) {
      if (auto* other = Query<IWebBrowser2>(redirect, IID_IWebBrowser2)) {
        VARIANT target = Bstr(Utf16(url));
        other->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
        VariantClear(&target);
        other->Release();
      }
    }
    redirect->Release();
    return nullptr;
  }
  if (cancel || closed_) return nullptr;
  return PopupWindow::Open(opener);
}

bool WebKitBrowser::ContextMenuRequested(unsigned hitContext, int x, int y) {
  const KeepAlive keep(this);
  IDocHostUIHandler* handler = UIHandler();
  if (!handler) return false;
  POINT point{x, y};
  const HRESULT hr = handler->ShowContextMenu(MenuKind(hitContext), &point, nullptr, nullptr);
  handler->Release();
  return hr == S_OK;
}

bool WebKitBrowser::DownloadRequested(const std::string& url) {
  const KeepAlive keep(this);
  IDocHostUIHandler* handler = UIHandler();
  auto* services = Query<IServiceProvider>(handler, IID_IServiceProvider);
  if (handler) handler->Release();
  if (!services) return false;
  IDownloadManager* manager = nullptr;
  services->QueryService(SID_SDownloadManager, IID_IDownloadManager, reinterpret_cast<void**>(&manager));
  services->Release();
  if (!manager) return false;
  // No moniker stands for the download here: the host learns its address
  // as the redirect address.
  const std::u16string address = Utf16(url);
  const HRESULT hr = manager->Download(nullptr, nullptr, 0, 0, nullptr, nullptr, address.c_str(), 0);
  manager->Release();
  return hr == S_OK;
}

void WebKitBrowser::HistoryChanged(bool canGoBack, bool canGoForward) {
  const KeepAlive keep(this);
  if (canGoForward != canGoForward_) {
    canGoForward_ = canGoForward;
    std::vector<VARIANTARG> args{Bool(canGoForward), Long(CSC_NAVIGATEFORWARD)};
    Fire(DISPID_COMMANDSTATECHANGE, args);
  }
  if (canGoBack != canGoBack_ && !closed_) {
    canGoBack_ = canGoBack;
    std::vector<VARIANTARG> args{Bool(canGoBack), Long(CSC_NAVIGATEBACK)};
    Fire(DISPID_COMMANDSTATECHANGE, args);
  }
}

void WebKitBrowser::LinkHovered(const std::string& url) {
  const KeepAlive keep(this);
  const std::u16string text = Utf16(url);
  if (text == statusText_) return;
  statusText_ = text;
  std::vector<VARIANTARG> args{Bstr(text)};
  Fire(DISPID_STATUSTEXTCHANGE, args);
  VariantClear(&args[0]);
}

void WebKitBrowser::ProgressChanged(double fraction) {
  const KeepAlive keep(this);
  constexpr LONG kMax = 100;
  std::vector<VARIANTARG> args{Long(kMax), Long(static_cast<LONG>(std::lround(fraction * kMax)))};
  Fire(DISPID_PROGRESSCHANGE, args);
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

#include "StandInBrowser.h"

#include <downloadmgr.h>
#include <exdispid.h>
#include <mshtmdid.h>
#include <urlmon.h>

#include <cstdio>
#include <cwchar>

namespace standin {

namespace {

constexpr char kControlName[] = "IOleControl";
constexpr char kObjectName[] = "IOleObject";
constexpr char kInPlaceName[] = "IOleInPlaceObject";
constexpr char kActiveName[] = "IOleInPlaceActiveObject";
constexpr char kPersistName[] = "IPersistStreamInit";
constexpr char kWithSiteName[] = "IObjectWithSite";
constexpr char kPointsName[] = "IConnectionPointContainer";
constexpr char kPointName[] = "IConnectionPoint";
constexpr char kBrowserName[] = "IWebBrowser2";
constexpr char kFrameName[] = "IWebBrowser2 (frame)";
constexpr wchar_t kPageClass[] = L"StandInBrowserPage";
constexpr UINT kCompleteLoad = WM_APP + 1;
constexpr UINT_PTR kActionTimer = 1;
HINSTANCE g_pageClassModule = nullptr;

// Miscellaneous status of the browser control.
constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_RECOMPOSEONRESIZE |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT;

template <typename T>
T* Query(void* from, REFIID iid) {
  if (!from) return nullptr;
  IUnknown* unknown = static_cast<IUnknown*>(from);
  void* object = nullptr;
  if (FAILED(unknown->lpVtbl->QueryInterface(unknown, iid, &object))) return nullptr;
  return static_cast<T*>(object);
}

void ReleaseOf(void* object) {
  if (object) static_cast<IUnknown*>(object)->lpVtbl->Release(static_cast<IUnknown*>(object));
}

std::wstring VariantText(const VARIANT* v) {
  if (!v) return std::wstring();
  if (v->vt == VT_BSTR && v->bstrVal) return std::wstring(v->bstrVal, ::SysStringLen(v->bstrVal));
  if (v->vt == (VT_BYREF | VT_VARIANT)) return VariantText(v->pvarVal);
  return std::wstring();
}

std::string Rect(const RECT& r) {
  char text[64];
  std::snprintf(text, sizeof(text), "%ld,%ld,%ld,%ld", static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
  return text;
}

VARIANTARG DispatchArg(IDispatch* dispatch) {
  VARIANTARG arg;
  ::VariantInit(&arg);
  arg.vt = VT_DISPATCH;
  arg.pdispVal = dispatch;
  return arg;
}

VARIANTARG RefArg(VARIANT* value) {
  VARIANTARG arg;
  ::VariantInit(&arg);
  arg.vt = VT_BYREF | VT_VARIANT;
  arg.pvarVal = value;
  return arg;
}

// Holds a reference to an object across a call that may release it.
class KeepAlive {
 public:
  explicit KeepAlive(ComObject* object) : object_(object) { object_->AddRef(); }
  ~KeepAlive() { object_->Release(); }
  KeepAlive(const KeepAlive&) = delete;
  KeepAlive& operator=(const KeepAlive&) = delete;

 private:
  ComObject* object_;
};

}  // namespace

// ---- a frame of the page: the dispatch its events carry ---------------------------------------------

class Frame final : public ComObject {
 public:
  Frame() {
    static const IWebBrowser2Vtbl table = [] {
      auto t = MakeVtbl<IWebBrowser2, IWebBrowser2Vtbl, kFrameName>();
      t.get_Document = [](IWebBrowser2* self, IDispatch** document) STDMETHODCALLTYPE -> HRESULT {
        if (!document) return E_POINTER;
        Document* d = Self<Frame>(self)->document_;
        *document = d ? d->AsDispatch() : nullptr;
        if (!d) return S_FALSE;
        d->AddRef();
        return S_OK;
      };
      return t;
    }();
    browser_.Attach(this, &table);
  }
  IDispatch* Dispatch() { return reinterpret_cast<IDispatch*>(browser_.get()); }
  void SetDocument(Document* document) {
    if (document_) document_->Release();
    document_ = document;
  }

 private:
  ~Frame() override { SetDocument(nullptr); }
  void* Find(REFIID iid) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IWebBrowser2 || iid == IID_IWebBrowserApp ||
        iid == IID_IWebBrowser)
      return browser_.get();
    return nullptr;
  }
  Face<IWebBrowser2> browser_;
  Document* document_ = nullptr;
};

// ---- the page window -------------------------------------------------------------------------------------

LRESULT CALLBACK PageWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* browser = reinterpret_cast<Browser*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!browser) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case kCompleteLoad: {
      KeepAlive alive(browser);
      browser->CompleteLoad();
      return 0;
    }
    case WM_TIMER:
      if (wParam == kActionTimer) {
        KeepAlive alive(browser);
        browser->RunActions();
      }
      return 0;
    case WM_LBUTTONDOWN:
      ::SetFocus(hwnd);
      Log(browser->number_, "click");
      return 0;
    case WM_RBUTTONUP: {
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ::ClientToScreen(hwnd, &pt);
      KeepAlive alive(browser);
      browser->ContextMenu(pt);
      return 0;
    }
    case WM_KEYDOWN:
      Log(browser->number_, "key 0x%02X", static_cast<unsigned>(wParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      RECT rc;
      ::GetClientRect(hwnd, &rc);
      // Every page has a colour of its own, from its address.
      unsigned hash = 2166136261u;
      for (wchar_t c : browser->url_) hash = (hash ^ c) * 16777619u;
      HBRUSH brush = ::CreateSolidBrush(RGB(0x40 + (hash & 0x7F), 0x40 + ((hash >> 8) & 0x7F), 0x80));
      ::FillRect(dc, &rc, brush);
      ::DeleteObject(brush);
      const std::wstring text = (browser->page_ ? browser->page_->Title() : std::wstring()) + L"\n" + browser->url_;
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, RGB(255, 255, 255));
      ::InflateRect(&rc, -12, -12);
      ::DrawTextW(dc, text.c_str(), -1, &rc, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

void Browser::RegisterWindowClass(HINSTANCE module) {
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &PageWindowProc;
  wc.hInstance = module;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kPageClass;
  ::RegisterClassW(&wc);
  g_pageClassModule = module;
}

// ---- the object and its interfaces ------------------------------------------------------------------------

Browser::Browser(int number) : number_(number) {
  static const IOleControlVtbl control = [] {
    auto t = MakeVtbl<IOleControl, IOleControlVtbl, kControlName>();
    t.OnAmbientPropertyChange = [](IOleControl*, DISPID) STDMETHODCALLTYPE -> HRESULT { return S_OK; };
    t.FreezeEvents = [](IOleControl*, BOOL) STDMETHODCALLTYPE -> HRESULT { return S_OK; };
    return t;
  }();
  static const IOleObjectVtbl object = [] {
    auto t = MakeVtbl<IOleObject, IOleObjectVtbl, kObjectName>();
    t.SetClientSite = [](IOleObject* self, IOleClientSite* site) STDMETHODCALLTYPE -> HRESULT {
      Browser* b = Self<Browser>(self);
      Log(b->number_, site ? "SetClientSite" : "SetClientSite(null)");
      if (site) site->lpVtbl->AddRef(site);
      ReleaseOf(b->clientSite_);
      b->clientSite_ = site;
      return S_OK;
    };
    t.GetClientSite = [](IOleObject* self, IOleClientSite** site) STDMETHODCALLTYPE -> HRESULT {
      if (!site) return E_POINTER;
      *site = Self<Browser>(self)->clientSite_;
      if (*site) (*site)->lpVtbl->AddRef(*site);
      return S_OK;
    };
    t.SetHostNames = [](IOleObject* self, LPCOLESTR app, LPCOLESTR) STDMETHODCALLTYPE -> HRESULT {
      Log(Self<Browser>(self)->number_, "SetHostNames %s", Utf8(app).c_str());
      return S_OK;
    };
    t.Close = [](IOleObject* self, DWORD) STDMETHODCALLTYPE -> HRESULT {
      Self<Browser>(self)->Close();
      return S_OK;
    };
    t.DoVerb = [](IOleObject* self, LONG verb, LPMSG, IOleClientSite* activeSite, LONG, HWND parent,
                  LPCRECT position) STDMETHODCALLTYPE -> HRESULT {
      Browser* b = Self<Browser>(self);
      Log(b->number_, "DoVerb %ld", static_cast<long>(verb));
      if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE)
        return OLEOBJ_S_INVALIDVERB;
      return b->Activate(activeSite, parent, position);
    };
    t.GetMiscStatus = [](IOleObject* self, DWORD aspect, DWORD* status) STDMETHODCALLTYPE -> HRESULT {
      if (!status) return E_POINTER;
      Log(Self<Browser>(self)->number_, "GetMiscStatus %lu", static_cast<unsigned long>(aspect));
      *status = kMiscStatus;
      return S_OK;
    };
    t.GetUserClassID = [](IOleObject*, CLSID* clsid) STDMETHODCALLTYPE -> HRESULT {
      if (!clsid) return E_POINTER;
      *clsid = CLSID_WebBrowser;
      return S_OK;
    };
    return t;
  }();
  static const IOleInPlaceObjectVtbl inPlace = [] {
    auto t = MakeVtbl<IOleInPlaceObject, IOleInPlaceObjectVtbl, kInPlaceName>();
    t.GetWindow = [](IOleInPlaceObject* self, HWND* window) STDMETHODCALLTYPE -> HRESULT {
      if (!window) return E_POINTER;
      *window = Self<Browser>(self)->hwnd_;
      return *window ? S_OK : E_FAIL;
    };
    t.ContextSensitiveHelp = [](IOleInPlaceObject*, BOOL) STDMETHODCALLTYPE -> HRESULT { return E_NOTIMPL; };
    t.InPlaceDeactivate = [](IOleInPlaceObject* self) STDMETHODCALLTYPE -> HRESULT {
      Log(Self<Browser>(self)->number_, "InPlaceDeactivate");
      return S_OK;
    };
    t.UIDeactivate = [](IOleInPlaceObject*) STDMETHODCALLTYPE -> HRESULT { return S_OK; };
    t.SetObjectRects = [](IOleInPlaceObject* self, LPCRECT position, LPCRECT) STDMETHODCALLTYPE -> HRESULT {
      Browser* b = Self<Browser>(self);
      if (!position) return E_POINTER;
      Log(b->number_, "SetObjectRects %s", Rect(*position).c_str());
      if (b->hwnd_)
        ::MoveWindow(b->hwnd_, position->left, position->top, position->right - position->left,
                     position->bottom - position->top, TRUE);
      return S_OK;
    };
    return t;
  }();
  static const IOleInPlaceActiveObjectVtbl active = [] {
    auto t = MakeVtbl<IOleInPlaceActiveObject, IOleInPlaceActiveObjectVtbl, kActiveName>();
    t.GetWindow = [](IOleInPlaceActiveObject* self, HWND* window) STDMETHODCALLTYPE -> HRESULT {
      if (!window) return E_POINTER;
      *window = Self<Browser>(self)->hwnd_;
      return *window ? S_OK : E_FAIL;
    };
    t.ContextSensitiveHelp = [](IOleInPlaceActiveObject*, BOOL) STDMETHODCALLTYPE -> HRESULT { return E_NOTIMPL; };
    t.TranslateAccelerator = [](IOleInPlaceActiveObject* self, LPMSG msg) STDMETHODCALLTYPE -> HRESULT {
      Browser* b = Self<Browser>(self);
      KeepAlive alive(b);
      return b->Accelerator(msg);
    };
    t.OnFrameWindowActivate = [](IOleInPlaceActiveObject*, BOOL) STDMETHODCALLTYPE -> HRESULT { return S_OK; };
    t.OnDocWindowActivate = [](IOleInPlaceActiveObject*, BOOL) STDMETHODCALLTYPE -> HRESULT { return S_OK; };
    t.ResizeBorder = [](IOleInPlaceActiveObject*, LPCRECT, IOleInPlaceUIWindow*, BOOL)
                         STDMETHODCALLTYPE -> HRESULT { return S_OK; };
    t.EnableModeless = [](IOleInPlaceActiveObject*, BOOL) STDMETHODCALLTYPE -> HRESULT { return S_OK; };
    return t;
  }();
  static const IPersistStreamInitVtbl persist = [] {
    auto t = MakeVtbl<IPersistStreamInit, IPersistStreamInitVtbl, kPersistName>();
    t.GetClassID = [](IPersistStreamInit*, CLSID* clsid) STDMETHODCALLTYPE -> HRESULT {
      if (!clsid) return E_POINTER;
      *clsid = CLSID_WebBrowser;
      return S_OK;
    };
    t.IsDirty = [](IPersistStreamInit*) STDMETHODCALLTYPE -> HRESULT { return S_FALSE; };
    t.InitNew = [](IPersistStreamInit* self) STDMETHODCALLTYPE -> HRESULT {
      Log(Self<Browser>(self)->number_, "InitNew");
      return S_OK;
    };
    return t;
  }();
  static const IObjectWithSiteVtbl withSite = [] {
    auto t = MakeVtbl<IObjectWithSite, IObjectWithSiteVtbl, kWithSiteName>();
    t.SetSite = [](IObjectWithSite* self, IUnknown* site) STDMETHODCALLTYPE -> HRESULT {
      Browser* b = Self<Browser>(self);
      Log(b->number_, site ? "SetSite" : "SetSite(null)");
      if (site) site->lpVtbl->AddRef(site);
      ReleaseOf(b->site_);
      b->site_ = site;
      return S_OK;
    };
    t.GetSite = [](IObjectWithSite* self, REFIID iid, void** site) STDMETHODCALLTYPE -> HRESULT {
      if (!site) return E_POINTER;
      *site = nullptr;
      IUnknown* s = Self<Browser>(self)->site_;
      return s ? s->lpVtbl->QueryInterface(s, iid, site) : E_FAIL;
    };
    return t;
  }();
  static const IConnectionPointContainerVtbl points = [] {
    auto t = MakeVtbl<IConnectionPointContainer, IConnectionPointContainerVtbl, kPointsName>();
    t.EnumConnectionPoints = [](IConnectionPointContainer*, IEnumConnectionPoints** e) STDMETHODCALLTYPE -> HRESULT {
      if (e) *e = nullptr;
      return E_NOTIMPL;
    };
    t.FindConnectionPoint = [](IConnectionPointContainer* self, REFIID iid, IConnectionPoint** point)
                                STDMETHODCALLTYPE -> HRESULT {
      if (!point) return E_POINTER;
      *point = nullptr;
      if (iid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
      Browser* b = Self<Browser>(self);
      *point = b->point_.get();
      b->AddRef();
      return S_OK;
    };
    return t;
  }();
  static const IConnectionPointVtbl point = [] {
    auto t = MakeVtbl<IConnectionPoint, IConnectionPointVtbl, kPointName>();
    t.GetConnectionInterface = [](IConnectionPoint*, IID* iid) STDMETHODCALLTYPE -> HRESULT {
      if (!iid) return E_POINTER;
      *iid = DIID_DWebBrowserEvents2;
      return S_OK;
    };
    t.GetConnectionPointContainer = [](IConnectionPoint* self, IConnectionPointContainer** container)
                                        STDMETHODCALLTYPE -> HRESULT {
      if (!container) return E_POINTER;
      Browser* b = Self<Browser>(self);
      *container = b->points_.get();
      b->AddRef();
      return S_OK;
    };
    t.Advise = [](IConnectionPoint* self, IUnknown* sink, DWORD* cookie) STDMETHODCALLTYPE {
      return Self<Browser>(self)->Connect(sink, cookie);
    };
    t.Unadvise = [](IConnectionPoint* self, DWORD cookie) STDMETHODCALLTYPE {
      return Self<Browser>(self)->Disconnect(cookie);
    };
    t.EnumConnections = [](IConnectionPoint*, IEnumConnections** e) STDMETHODCALLTYPE -> HRESULT {
      if (e) *e = nullptr;
      return E_NOTIMPL;
    };
    return t;
  }();
  static const IWebBrowser2Vtbl browser = [] {
    auto t = MakeVtbl<IWebBrowser2, IWebBrowser2Vtbl, kBrowserName>();
    t.Navigate2 = [](IWebBrowser2* self, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
                      STDMETHODCALLTYPE -> HRESULT {
      Browser* b = Self<Browser>(self);
      KeepAlive alive(b);
      return b->Navigate(VariantText(url));
    };
    t.Refresh = [](IWebBrowser2* self) STDMETHODCALLTYPE -> HRESULT {
      Browser* b = Self<Browser>(self);
      KeepAlive alive(b);
      return b->Reload();
    };
    t.get_Document = [](IWebBrowser2* self, IDispatch** document) STDMETHODCALLTYPE -> HRESULT {
      if (!document) return E_POINTER;
      Document* page = Self<Browser>(self)->page_;
      *document = page ? page->AsDispatch() : nullptr;
      if (!page) return S_FALSE;
      page->AddRef();
      return S_OK;
    };
    t.get_LocationURL = [](IWebBrowser2* self, BSTR* url) STDMETHODCALLTYPE -> HRESULT {
      if (!url) return E_POINTER;
      *url = Bstr(Self<Browser>(self)->url_);
      return S_OK;
    };
    return t;
  }();
  control_.Attach(this, &control);
  object_.Attach(this, &object);
  inPlace_.Attach(this, &inPlace);
  active_.Attach(this, &active);
  persist_.Attach(this, &persist);
  withSite_.Attach(this, &withSite);
  points_.Attach(this, &points);
  point_.Attach(this, &point);
  browser_.Attach(this, &browser);
}

Browser::~Browser() {
  Log(number_, "released");
  Close();
  ReleaseOf(clientSite_);
  ReleaseOf(site_);
}

void* Browser::Find(REFIID iid) {
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IWebBrowser2 || iid == IID_IWebBrowserApp ||
      iid == IID_IWebBrowser)
    return browser_.get();
  if (iid == IID_IOleControl) return control_.get();
  if (iid == IID_IOleObject) return object_.get();
  if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow) return inPlace_.get();
  if (iid == IID_IOleInPlaceActiveObject) return active_.get();
  if (iid == IID_IPersistStreamInit) return persist_.get();
  if (iid == IID_IObjectWithSite) return withSite_.get();
  if (iid == IID_IConnectionPointContainer) return points_.get();
  return nullptr;
}

// ---- host calls -------------------------------------------------------------------------------------------

HRESULT Browser::Activate(IOleClientSite* activeSite, HWND parent, LPCRECT position) {
  if (hwnd_) return S_OK;
  // The control activates through the host's in-place site: its window and
  // rectangle are the site's answers, not the arguments of DoVerb.
  auto* site = Query<IOleInPlaceSite>(activeSite ? activeSite : clientSite_, IID_IOleInPlaceSite);
  if (!site) {
    Log(number_, "activate: the site offers no IOleInPlaceSite");
    return E_NOINTERFACE;
  }
  HRESULT hr = site->lpVtbl->CanInPlaceActivate(site);
  if (hr != S_OK) {
    Log(number_, "activate: CanInPlaceActivate %s", Result(hr).c_str());
    site->lpVtbl->Release(site);
    return E_FAIL;
  }
  site->lpVtbl->OnInPlaceActivate(site);
  HWND window = nullptr;
  hr = site->lpVtbl->GetWindow(site, &window);
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = nullptr;
  RECT pos{}, clip{};
  OLEINPLACEFRAMEINFO info{};
  info.cb = sizeof(info);
  const HRESULT context = site->lpVtbl->GetWindowContext(site, &frame, &document, &pos, &clip, &info);
  ReleaseOf(frame);
  ReleaseOf(document);
  site->lpVtbl->Release(site);
  if (FAILED(hr) || !window || FAILED(context)) {
    Log(number_, "activate: GetWindow %s, GetWindowContext %s", Result(hr).c_str(), Result(context).c_str());
    return E_FAIL;
  }
  Log(number_, "activated in-place: site window %s DoVerb's, rectangle %s%s", window == parent ? "is" : "is not",
      Rect(pos).c_str(), position && ::EqualRect(&pos, position) ? "" : " (not DoVerb's)");
  hwnd_ = ::CreateWindowExW(0, kPageClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, pos.left,
                            pos.top, pos.right - pos.left, pos.bottom - pos.top, window, nullptr, g_pageClassModule,
                            nullptr);
  if (!hwnd_) {
    Log(number_, "activate: no window (error %lu)", ::GetLastError());
    return E_FAIL;
  }
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetTimer(hwnd_, kActionTimer, 100, nullptr);
  if (hasPending_) ::PostMessageW(hwnd_, kCompleteLoad, 0, 0);
  return S_OK;
}

HRESULT Browser::Navigate(const std::wstring& url) {
  Log(number_, "Navigate2 %s", Utf8(url).c_str());
  if (closed_) return E_FAIL;
  if (BeforeNavigate2(Dispatch(), "page", url)) return S_OK;
  // The load completes when the message queue next runs; a newer navigation
  // replaces a load that has not completed.
  pending_ = url;
  hasPending_ = true;
  if (hwnd_) ::PostMessageW(hwnd_, kCompleteLoad, 0, 0);
  return S_OK;
}

HRESULT Browser::Reload() {
  Log(number_, "Refresh %s", Utf8(url_).c_str());
  if (closed_ || !page_) return S_OK;
  // A reload makes new documents and raises no navigation events.
  const Page page = PageScript::Read().Find(url_);
  Document* fresh = NewDocument("page", url_);
  page_->Release();
  page_ = fresh;
  for (std::size_t i = 0; i < frames_.size() && i < page.frames.size(); ++i)
    frames_[i]->SetDocument(NewDocument("frame", page.frames[i]));
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, TRUE);
  return S_OK;
}

HRESULT Browser::Connect(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  if (sink_) return CONNECT_E_ADVISELIMIT;
  auto* events = Query<IDispatch>(sink, DIID_DWebBrowserEvents2);
  if (!events) events = Query<IDispatch>(sink, IID_IDispatch);
  if (!events) return CONNECT_E_CANNOTCONNECT;
  Log(number_, "Advise");
  sink_ = events;
  *cookie = 1;
  return S_OK;
}

HRESULT Browser::Disconnect(DWORD cookie) {
  Log(number_, "Unadvise");
  if (cookie != 1 || !sink_) return CONNECT_E_NOCONNECTION;
  ReleaseOf(sink_);
  sink_ = nullptr;
  return S_OK;
}

void Browser::Close() {
  if (closed_) return;
  closed_ = true;
  Log(number_, "Close");
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  if (sink_) ReleaseOf(sink_);
  sink_ = nullptr;
  if (page_) page_->Release();
  page_ = nullptr;
  for (Frame* frame : frames_) frame->Release();
  frames_.clear();
}

HRESULT Browser::Accelerator(MSG* msg) {
  if (!msg) return E_INVALIDARG;
  Log(number_, "TranslateAccelerator message 0x%04X key 0x%02X", msg->message, static_cast<unsigned>(msg->wParam));
  const char* via = "";
  if (IDocHostUIHandler* handler = HostUIHandler(&via)) {
    const HRESULT hr = handler->lpVtbl->TranslateAccelerator(handler, msg, &CGID_MSHTML, 0);
    handler->lpVtbl->Release(handler);
    Log(number_, "host TranslateAccelerator -> %s via %s", Result(hr).c_str(), via);
    if (hr == S_OK) return S_OK;
  }
  // The engine's own accelerator: F5 reloads the page.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F5) {
    Reload();
    return S_OK;
  }
  return S_FALSE;
}

// ---- events ---------------------------------------------------------------------------------------------------

HRESULT Browser::Fire(DISPID id, std::vector<VARIANTARG> args, const std::string& text) {
  if (!sink_ || closed_) {
    Log(number_, "event %s -> not connected", text.c_str());
    return CONNECT_E_NOCONNECTION;
  }
  // DISPPARAMS carries the arguments last first.
  std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  IDispatch* sink = sink_;
  sink->lpVtbl->AddRef(sink);
  const HRESULT hr =
      sink->lpVtbl->Invoke(sink, id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  sink->lpVtbl->Release(sink);
  return hr;
}

bool Browser::BeforeNavigate2(IDispatch* frame, const char* kind, const std::wstring& url) {
  VARIANT target, flags, name, postData, headers;
  ::VariantInit(&target);
  target.vt = VT_BSTR;
  target.bstrVal = Bstr(url);
  ::VariantInit(&flags);
  flags.vt = VT_I4;
  flags.lVal = 0;
  ::VariantInit(&name);
  name.vt = VT_BSTR;
  name.bstrVal = ::SysAllocString(L"");
  ::VariantInit(&postData);
  ::VariantInit(&headers);
  headers.vt = VT_BSTR;
  headers.bstrVal = ::SysAllocString(L"");
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANTARG cancelArg;
  ::VariantInit(&cancelArg);
  cancelArg.vt = VT_BYREF | VT_BOOL;
  cancelArg.pboolVal = &cancel;
  const std::string text = std::string("BeforeNavigate2 ") + kind + " " + Utf8(url);
  const HRESULT hr = Fire(DISPID_BEFORENAVIGATE2,
                          {DispatchArg(frame), RefArg(&target), RefArg(&flags), RefArg(&name), RefArg(&postData),
                           RefArg(&headers), cancelArg},
                          text);
  if (hr != CONNECT_E_NOCONNECTION)
    Log(number_, "event %s%s -> %s", text.c_str(), cancel ? " cancel" : "", Result(hr).c_str());
  ::VariantClear(&target);
  ::VariantClear(&name);
  ::VariantClear(&headers);
  return cancel != VARIANT_FALSE;
}

void Browser::UrlEvent(DISPID id, const char* name, IDispatch* frame, const char* kind, const std::wstring& url) {
  VARIANT target;
  ::VariantInit(&target);
  target.vt = VT_BSTR;
  target.bstrVal = Bstr(url);
  const std::string text = std::string(name) + " " + kind + " " + Utf8(url);
  const HRESULT hr = Fire(id, {DispatchArg(frame), RefArg(&target)}, text);
  if (hr != CONNECT_E_NOCONNECTION) Log(number_, "event %s -> %s", text.c_str(), Result(hr).c_str());
  ::VariantClear(&target);
}

Document* Browser::NewDocument(const char* kind, const std::wstring& url) {
  auto* document = new Document(number_, kind, url, PageScript::Read().Find(url).title);
  // A new document asks its host how to show itself, and which content to
  // load.
  if (auto* handler = Query<IDocHostUIHandler>(clientSite_, IID_IDocHostUIHandler)) {
    DOCHOSTUIINFO info{};
    info.cbSize = sizeof(info);
    info.dwFlags = DOCHOSTUIFLAG_THEME;
    info.dwDoubleClick = DOCHOSTUIDBLCLK_SHOWPROPERTIES;
    const HRESULT hr = handler->lpVtbl->GetHostInfo(handler, &info);
    handler->lpVtbl->Release(handler);
    Log(number_, "GetHostInfo %s %s -> %s flags 0x%lX double-click %lu size %lu", kind, Utf8(url).c_str(),
        Result(hr).c_str(), static_cast<unsigned long>(info.dwFlags), static_cast<unsigned long>(info.dwDoubleClick),
        static_cast<unsigned long>(info.cbSize));
  } else {
    Log(number_, "GetHostInfo %s %s: the site offers no IDocHostUIHandler", kind, Utf8(url).c_str());
  }
  if (auto* ambient = Query<IDispatch>(clientSite_, IID_IDispatch)) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT value;
    ::VariantInit(&value);
    const HRESULT hr = ambient->lpVtbl->Invoke(ambient, DISPID_AMBIENT_DLCONTROL, IID_NULL, LOCALE_USER_DEFAULT,
                                               DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    ambient->lpVtbl->Release(ambient);
    Log(number_, "ambient DLCONTROL -> %s type %u value 0x%lX", Result(hr).c_str(), value.vt,
        static_cast<unsigned long>(value.vt == VT_I4 ? value.lVal : 0));
    ::VariantClear(&value);
  }
  return document;
}

void Browser::CompleteLoad() {
  if (!hasPending_ || closed_ || !hwnd_) return;
  const std::wstring url = pending_;
  hasPending_ = false;
  const Page page = PageScript::Read().Find(url);
  Document* document = NewDocument("page", url);
  if (page_) page_->Release();
  page_ = document;
  url_ = url;
  for (Frame* frame : frames_) frame->Release();
  frames_.clear();
  ::InvalidateRect(hwnd_, nullptr, TRUE);

  UrlEvent(DISPID_NAVIGATECOMPLETE2, "NavigateComplete2", Dispatch(), "page", url);
  if (closed_) return;
  if (!page.title.empty()) {
    VARIANTARG title;
    ::VariantInit(&title);
    title.vt = VT_BSTR;
    title.bstrVal = Bstr(page.title);
    const std::string text = "TitleChange " + Utf8(page.title);
    const HRESULT hr = Fire(DISPID_TITLECHANGE, {title}, text);
    if (hr != CONNECT_E_NOCONNECTION) Log(number_, "event %s -> %s", text.c_str(), Result(hr).c_str());
    ::VariantClear(&title);
  }
  for (std::size_t i = 0; i < page.frames.size() && !closed_; ++i) {
    frames_.push_back(new Frame());
    LoadFrame(i, page.frames[i]);
  }
  if (!closed_) UrlEvent(DISPID_DOCUMENTCOMPLETE, "DocumentComplete", Dispatch(), "page", url);
}

void Browser::LoadFrame(std::size_t index, const std::wstring& url) {
  if (index >= frames_.size()) {
    Log(number_, "the page has no frame %u", static_cast<unsigned>(index));
    return;
  }
  Frame* frame = frames_[index];
  frame->AddRef();
  if (!BeforeNavigate2(frame->Dispatch(), "frame", url) && !closed_) {
    frame->SetDocument(NewDocument("frame", url));
    UrlEvent(DISPID_NAVIGATECOMPLETE2, "NavigateComplete2", frame->Dispatch(), "frame", url);
    if (!closed_) UrlEvent(DISPID_DOCUMENTCOMPLETE, "DocumentComplete", frame->Dispatch(), "frame", url);
  }
  frame->Release();
}

// ---- the page's actions -----------------------------------------------------------------------------------

void Browser::RunActions() {
  const std::vector<Action> actions = PageScript::Read().ActionsOf(number_);
  while (actionsDone_ < actions.size() && !closed_) Act(actions[actionsDone_++]);
}

void Browser::Act(const Action& action) {
  Log(number_, "do %s %s", action.verb.c_str(), Utf8(action.argument).c_str());
  if (action.verb == "navigate") {
    if (!BeforeNavigate2(Dispatch(), "page", action.argument) && !closed_) {
      pending_ = action.argument;
      hasPending_ = true;
      CompleteLoad();
    }
  } else if (action.verb == "navigate-frame") {
    LoadFrame(0, action.argument);
  } else if (action.verb == "script-error") {
    ScriptError();
  } else if (action.verb == "download") {
    Download(action.argument);
  } else if (action.verb == "key" && hwnd_) {
    // A key typed into the page, through the program's message loop.
    const WPARAM key = std::wcstoul(action.argument.c_str(), nullptr, 0);
    ::PostMessageW(hwnd_, WM_KEYDOWN, key, 1);
    ::PostMessageW(hwnd_, WM_KEYUP, key, 0xC0000001);
  } else if (action.verb == "click" && hwnd_) {
    ::PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    ::PostMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  } else if (action.verb == "right-click" && hwnd_) {
    ::PostMessageW(hwnd_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    ::PostMessageW(hwnd_, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
  } else {
    Log(number_, "unknown action");
  }
}

IDocHostUIHandler* Browser::HostUIHandler(const char** via) {
  if (page_ && page_->UIHandler()) {
    *via = "document";
    IDocHostUIHandler* handler = page_->UIHandler();
    handler->lpVtbl->AddRef(handler);
    return handler;
  }
  *via = "site";
  return Query<IDocHostUIHandler>(clientSite_, IID_IDocHostUIHandler);
}

IOleCommandTarget* Browser::HostCommandTarget(const char** via) {
  if (page_ && page_->UIHandler()) {
    *via = "document";
    return Query<IOleCommandTarget>(page_->UIHandler(), IID_IOleCommandTarget);
  }
  *via = "site";
  return Query<IOleCommandTarget>(clientSite_, IID_IOleCommandTarget);
}

void Browser::ContextMenu(POINT screen) {
  const char* via = "";
  IDocHostUIHandler* handler = HostUIHandler(&via);
  HRESULT hr = S_FALSE;
  if (handler && page_) {
    hr = handler->lpVtbl->ShowContextMenu(handler, CONTEXT_MENU_DEFAULT, &screen,
                                          reinterpret_cast<IUnknown*>(page_->Html()),
                                          reinterpret_cast<IDispatch*>(page_->BodyObject()));
  }
  ReleaseOf(handler);
  Log(number_, "ShowContextMenu %ld,%ld -> %s via %s", static_cast<long>(screen.x), static_cast<long>(screen.y),
      Result(hr).c_str(), via);
  if (hr == S_OK) return;
  // The host left the menu to the engine.
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, 1, L"Back");
  ::AppendMenuW(menu, MF_STRING, 2, L"Refresh");
  Log(number_, "engine context menu shown");
  if (::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd_, nullptr) == 2) Reload();
  ::DestroyMenu(menu);
}

void Browser::ScriptError() {
  if (!page_) return;
  const char* via = "";
  IOleCommandTarget* target = HostCommandTarget(&via);
  VARIANT out;
  ::VariantInit(&out);
  HRESULT hr = E_NOINTERFACE;
  if (target) {
    page_->AddRef();
    Document* page = page_;
    hr = page->ReportScriptError(target, &out);
    page->Release();
    target->lpVtbl->Release(target);
  }
  const bool goOn = out.vt == VT_BOOL && out.boolVal == VARIANT_TRUE;
  Log(number_, "script error -> %s output type %u value %d via %s: %s", Result(hr).c_str(), out.vt,
      out.vt == VT_BOOL ? out.boolVal : 0, via, goOn ? "scripts go on" : "scripts stop");
  ::VariantClear(&out);
  // A host that handled the command shows what it likes; otherwise the
  // engine shows its own dialog.
  if (SUCCEEDED(hr)) return;
  EngineWindow(L"Script Error", L"An error has occurred in the script on this page.");
}

void Browser::Download(const std::wstring& url) {
  IDownloadManager* manager = nullptr;
  HRESULT hr = E_NOINTERFACE;
  if (auto* provider = Query<IServiceProvider>(clientSite_, IID_IServiceProvider)) {
    hr = provider->lpVtbl->QueryService(provider, IID_IDownloadManager, IID_IDownloadManager,
                                        reinterpret_cast<void**>(&manager));
    provider->lpVtbl->Release(provider);
  }
  if (FAILED(hr) || !manager) {
    Log(number_, "download manager -> %s", Result(hr).c_str());
    EngineWindow(L"File Download", url);
    return;
  }
  IMoniker* moniker = nullptr;
  IBindCtx* context = nullptr;
  ::CreateURLMonikerEx(nullptr, url.c_str(), &moniker, URL_MK_UNIFORM);
  ::CreateBindCtx(0, &context);
  BINDINFO info{};
  info.cbSize = sizeof(info);
  hr = manager->lpVtbl->Download(manager, moniker, context, BINDVERB_GET, BINDF_ASYNCHRONOUS, &info, nullptr,
                                 url.c_str(), CP_UTF8);
  manager->lpVtbl->Release(manager);
  ReleaseOf(moniker);
  ReleaseOf(context);
  Log(number_, "Download %s -> %s", Utf8(url).c_str(), Result(hr).c_str());
  if (hr != S_OK) EngineWindow(L"File Download", url);
}

void Browser::EngineWindow(const wchar_t* title, const std::wstring& text) {
  Log(number_, "engine window \"%s\" shown", Utf8(title).c_str());
  HWND window = ::CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 150,
                                  nullptr, nullptr, nullptr, nullptr);
  if (window) ::SetWindowTextW(window, title);
  (void)text;
}

}  // namespace standin

/*
 * Implements the part of an embeddable browser that does not depend on the engine: the OLE and
 * IWebBrowser2 calls of a host, the child window, the events and the questions put to the host.
 * DoVerb creates the window, and Navigate2 asks the event sinks before it calls Load. The Raise
 * methods build arguments that travel through Fire and Deliver to InvokeSinks. Close sets closed_
 * before it tears anything down, and from then on activation, navigation and new connections fail.
 * Sinks are called under KeepAlive, because a handler may drop the host's last reference to the
 * browser.
 */
#include "platform/browser/BrowserObject.h"

#include <algorithm>

#include "platform/core/KeepAlive.h"
#include "platform/win32.h"

namespace platform::browser {

namespace {

constexpr WCHAR kWindowClass[] = u"WebBrowserWindow";
constexpr UINT kUtf8CodePage = 65001;

// Null for a null source or a refused query; otherwise the pointer carries a reference that the
// caller must release. T has to fit iid, because the void pointer is cast without a check.
template <typename T>
T* Query(IUnknown* from, REFIID iid) {
  void* object = nullptr;
  if (!from || FAILED(from->QueryInterface(iid, &object))) return nullptr;
  return static_cast<T*>(object);
}

// One value an event argument points to; frees what it holds.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  explicit Variant(const std::u16string& text) : Variant() {
    v_.vt = VT_BSTR;
    // The length is passed along, so null characters inside the text survive. The destructor's
    // VariantClear frees this copy.
    v_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  explicit Variant(LONG value) : Variant() {
    v_.vt = VT_I4;
    v_.lVal = value;
  }
  ~Variant() { VariantClear(&v_); }
  // A copy would share the BSTR, and both destructors would free it.
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &v_; }

 private:
  VARIANT v_;
};

// The argument makers below only borrow: they add no reference and nothing clears their result, so
// whatever an argument points to must live until Fire returns.
VARIANTARG Arg(VARTYPE type) {
  VARIANTARG a;
  VariantInit(&a);
  a.vt = type;
  return a;
}
VARIANTARG DispatchArg(IDispatch* dispatch) {
  VARIANTARG a = Arg(VT_DISPATCH);
  a.pdispVal = dispatch;
  return a;
}
// The sink gets the address of the VARIANT inside value and may replace its content; value's
// destructor frees whatever is there at the end.
VARIANTARG RefArg(Variant& value) {
  VARIANTARG a = Arg(VT_BYREF | VT_VARIANT);
  a.pvarVal = value.get();
  return a;
}
VARIANTARG RefBoolArg(VARIANT_BOOL* value) {
  VARIANTARG a = Arg(VT_BYREF | VT_BOOL);
  a.pboolVal = value;
  return a;
}
VARIANTARG RefDispatchArg(IDispatch** value) {
  VARIANTARG a = Arg(VT_BYREF | VT_DISPATCH);
  a.ppdispVal = value;
  return a;
}
VARIANTARG LongArg(LONG value) {
  VARIANTARG a = Arg(VT_I4);
  a.lVal = value;
  return a;
}
VARIANTARG BoolArg(bool value) {
  VARIANTARG a = Arg(VT_BOOL);
  // VARIANT_TRUE is -1, not 1, so a C++ bool cannot simply be copied.
  a.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return a;
}
// The text stays owned by value.
VARIANTARG TextArg(Variant& value) { return *value.get(); }

bool EnsureWindowClass(WNDPROC proc) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  // The class is registered once per process; later browsers find it here, since registering the
  // same name again would fail.
  if (GetClassInfoW(instance, kWindowClass, &wc)) return true;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  return RegisterClassW(&wc) != 0;
}

}  // namespace

// ---- helper objects ---------------------------------------------------------------------

// The connection point of DWebBrowserEvents2; it lives inside its browser
// and counts references for it.
class BrowserObject::EventPoint final : public IConnectionPoint {
 public:
  // The owner is not counted: a reference from a part the browser itself owns would keep the
  // browser alive forever.
  explicit EventPoint(BrowserObject* owner) : owner_(owner) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
    return core::Hand<IConnectionPoint>(this, object);
  }
  // Counting on the owner means that a host holding only the connection point still keeps the
  // whole browser alive.
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override { return owner_->Connect(sink, cookie); }
  HRESULT Unadvise(DWORD cookie) override { return owner_->Disconnect(cookie); }

 private:
  BrowserObject* owner_;
};

// The dispatch object named in events about a frame. It differs from the browser's own, so a sink
// that compares the two can tell a frame's DocumentComplete from that of the top page.
class BrowserObject::FrameDispatch final : public core::DispatchObject<IDispatch> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch) return core::Hand<IDispatch>(this, object);
    return E_NOINTERFACE;
  }
};

// ---- creation and teardown ------------------------------------------------------------------

BrowserObject::BrowserObject() : eventPoint_(std::make_unique<EventPoint>(this)), frame_(new FrameDispatch) {}

// After Close the first two calls find nothing left to do. The two sites are released only here,
// so a closed browser holds them until it is destroyed or the host sets others.
BrowserObject::~BrowserObject() {
  ReleaseSinks();
  DestroyOwnWindow();
  if (clientSite_) clientSite_->Release();
  if (site_) site_->Release();
  frame_->Release();
}

void BrowserObject::Teardown() {
  // The sinks go first, so nothing raised while the window and the engine go down reaches the
  // host.
  ReleaseSinks();
  DestroyOwnWindow();
  // The host's UI handler may go with the host: the document asks it
  // nothing more.
  if (BrowserDocument* document = Document()) document->DropUIHandler();
  Shutdown();
}

void BrowserObject::ReleaseSinks() {
  for (auto& [cookie, sink] : sinks_) sink->Release();
  sinks_.clear();
}

void BrowserObject::DestroyOwnWindow() {
  // Clearing hwnd_ before anything else makes a nested call return at the null check.
  const HWND hwnd = std::exchange(hwnd_, nullptr);
  if (!hwnd) return;
  WindowClosing(hwnd);
  // WindowClosing may have destroyed the window already.
  if (!IsWindow(hwnd)) return;
  // With the pointer gone, the messages sent by DestroyWindow no longer reach this object, which
  // may be in its destructor.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
}

LRESULT CALLBACK BrowserObject::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while CreateWindowExW is still running, because DoVerb stores the pointer only
  // afterwards, and null again during teardown; hence the checks below.
  auto* browser = reinterpret_cast<BrowserObject*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_LBUTTONDOWN:
      // A click on the page gives it the keyboard focus.
      SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
      if (browser) browser->WindowFocused();
      break;
    case WM_DESTROY:
      // The parent went and took this window with it.
      if (browser) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        // Forgetting the dead handle lets a later DoVerb create a new window instead of moving one
        // that is gone.
        browser->hwnd_ = nullptr;
      }
      break;
    default:
      // Messages from WM_USER up are passed on by number alone; wParam and lParam are dropped.
      if (message >= WM_USER && browser) {
        browser->WindowMessage(message);
        return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---- IUnknown -----------------------------------------------------------------------------

HRESULT BrowserObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // COM compares objects by their IUnknown pointer, so IID_IUnknown must give the same base on
  // each query, although the class inherits IUnknown several times.
  if (iid == IID_IUnknown || iid == IID_IOleObject) return core::Hand<IOleObject>(this, object);
  if (iid == IID_IOleControl) return core::Hand<IOleControl>(this, object);
  if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) return core::Hand<IOleInPlaceObject>(this, object);
  if (iid == IID_IOleInPlaceActiveObject) return core::Hand<IOleInPlaceActiveObject>(this, object);
  if (iid == IID_IPersistStreamInit) return core::Hand<IPersistStreamInit>(this, object);
  if (iid == IID_IObjectWithSite) return core::Hand<IObjectWithSite>(this, object);
  if (iid == IID_IConnectionPointContainer) return core::Hand<IConnectionPointContainer>(this, object);
  // EventDispatch uses the same base, so the dispatch in a top-level event equals the pointer a
  // host gets by asking for IDispatch.
  if (iid == IID_IDispatch || iid == IID_IWebBrowser2) return core::Hand<IWebBrowser2>(this, object);
  return E_NOINTERFACE;
}

// ---- IOleObject ----------------------------------------------------------------------------

HRESULT BrowserObject::SetClientSite(IOleClientSite* site) {
  // Counting the new site first keeps it alive when it is the one already held.
  if (site) site->AddRef();
  if (clientSite_) clientSite_->Release();
  clientSite_ = site;
  return S_OK;
}

HRESULT BrowserObject::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

HRESULT BrowserObject::Close(DWORD) {
  if (closed_) return S_OK;
  // Set before Teardown, so that calls coming back in while it runs find a closed browser and a
  // nested Close returns at once.
  closed_ = true;
  Teardown();
  return S_OK;
}

HRESULT BrowserObject::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT position) {
  if (verb != OLEIVERB_INPLACEACTIVATE) return E_NOTIMPL;
  if (closed_) return E_FAIL;
  if (!parent || !IsWindow(parent) || !position) return E_INVALIDARG;
  const int width = position->right - position->left;
  const int height = position->bottom - position->top;
  // A repeated activation moves and shows the existing window, so WindowCreated runs once for each
  // window.
  if (hwnd_) {
    MoveWindow(hwnd_, position->left, position->top, width, height, TRUE);
    ShowWindow(hwnd_, SW_SHOW);
    return S_OK;
  }
  if (!EnsureWindowClass(&WindowProc)) return E_FAIL;
  hwnd_ = CreateWindowExW(0, kWindowClass, u"", WS_CHILD | WS_VISIBLE, position->left, position->top, width, height,
                          parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return E_FAIL;
  // The pointer must be in place before WindowCreated, so that messages the engine causes there
  // already find their browser.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  WindowCreated(hwnd_);
  return S_OK;
}

// The flag tells the host to call SetClientSite before it initialises the object.
HRESULT BrowserObject::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = OLEMISC_SETCLIENTSITEFIRST;
  return S_OK;
}

// ---- in-place object -------------------------------------------------------------------------

HRESULT BrowserObject::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = hwnd_;
  return hwnd_ ? S_OK : E_FAIL;
}

HRESULT BrowserObject::InPlaceDeactivate() {
  // Only the window goes: closed_ stays as it is, and a later DoVerb can activate the browser
  // again.
  DestroyOwnWindow();
  return S_OK;
}

HRESULT BrowserObject::SetObjectRects(LPCRECT position, LPCRECT) {
  if (!position) return E_INVALIDARG;
  if (!hwnd_) return E_FAIL;
  // Edges become a size: (10, 20, 810, 620) puts an 800 x 600 window at (10, 20). The clip
  // rectangle is not used.
  MoveWindow(hwnd_, position->left, position->top, position->right - position->left, position->bottom - position->top,
             TRUE);
  return S_OK;
}

// S_FALSE tells the host that the key was not taken, so the host handles it itself.
HRESULT BrowserObject::TranslateAccelerator(LPMSG) { return S_FALSE; }

HRESULT BrowserObject::InitNew() { return closed_ ? E_FAIL : S_OK; }

HRESULT BrowserObject::SetSite(IUnknown* site) {
  if (site) site->AddRef();
  if (site_) site_->Release();
  site_ = site;
  return S_OK;
}

// ---- connections ------------------------------------------------------------------------------

HRESULT BrowserObject::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (iid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
  return core::Hand<IConnectionPoint>(eventPoint_.get(), reinterpret_cast<void**>(point));
}

HRESULT BrowserObject::Connect(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  // A closed browser raises no more events.
  if (closed_) return CONNECT_E_CANNOTCONNECT;
  // The events are a dispatch interface: a sink that does not name it is
  // still called through IDispatch.
  auto* dispatch = Query<IDispatch>(sink, DIID_DWebBrowserEvents2);
  // Both queries return a counted pointer, and the list below takes over that reference.
  if (!dispatch) dispatch = Query<IDispatch>(sink, IID_IDispatch);
  if (!dispatch) return CONNECT_E_CANNOTCONNECT;
  *cookie = nextCookie_++;
  // A sink that connects twice gets two entries with different cookies and hears each event twice;
  // each entry needs its own Disconnect.
  sinks_.emplace_back(*cookie, dispatch);
  return S_OK;
}

HRESULT BrowserObject::Disconnect(DWORD cookie) {
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
    if (it->first != cookie) continue;
    IDispatch* sink = it->second;
    // The entry leaves the list before the release, because Release may run host code that comes
    // back to this list.
    sinks_.erase(it);
    sink->Release();
    return S_OK;
  }
  return CONNECT_E_NOCONNECTION;
}

// ---- IWebBrowser2 ------------------------------------------------------------------------------

std::u16string BrowserObject::NavigationUrl(const VARIANT* url) {
  if (!url) return {};
  if (url->vt == VT_BSTR && url->bstrVal) return std::u16string(url->bstrVal, SysStringLen(url->bstrVal));
  if (url->vt == (VT_BYREF | VT_BSTR) && url->pbstrVal && *url->pbstrVal)
    return std::u16string(*url->pbstrVal, SysStringLen(*url->pbstrVal));
  // A reference to another VARIANT is unwrapped by recursion, and a null one ends at the first
  // check. Types not listed here give an empty text, which Navigate2 answers with E_INVALIDARG.
  if (url->vt == (VT_BYREF | VT_VARIANT)) return NavigationUrl(url->pvarVal);
  return {};
}

HRESULT BrowserObject::Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  if (closed_) return E_FAIL;
  const std::u16string address = NavigationUrl(url);
  if (address.empty()) return E_INVALIDARG;
  // A sink may release the browser or close it without cancelling. The extra reference keeps the
  // members valid, and the check of closed_ after the event stops the load; a cancelled navigation
  // still answers S_OK.
  const core::KeepAlive keep(this);
  // The host hears of its own navigation before anything loads, and may
  // still cancel it.
  if (RaiseBeforeNavigate2(address) || closed_) return S_OK;
  Load(address);
  return S_OK;
}

HRESULT BrowserObject::Refresh() { return closed_ ? E_FAIL : Reload(); }

HRESULT BrowserObject::get_Document(IDispatch** document) {
  if (!document) return E_POINTER;
  *document = nullptr;
  BrowserDocument* current = Document();
  // S_FALSE passes a FAILED test, so a caller has to check the pointer as well before using it.
  if (!current) return S_FALSE;
  return core::Hand<IDispatch>(static_cast<IHTMLDocument2*>(current), reinterpret_cast<void**>(document));
}

// ---- events -----------------------------------------------------------------------------------

IDispatch* BrowserObject::EventDispatch(bool frame) { return frame ? frame_ : static_cast<IWebBrowser2*>(this); }

// Callers list the arguments in the order of the event's signature. RaiseProgressChange(30, 100)
// thus reaches the sink with 100 in rgvarg[0] and 30 in rgvarg[1].
HRESULT BrowserObject::Fire(DISPID id, std::vector<VARIANTARG> args) {
  // DISPPARAMS carries the arguments last first.
  std::reverse(args.begin(), args.end());
  DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  return Deliver(id, params);
}

HRESULT BrowserObject::Deliver(DISPID id, DISPPARAMS& params) {
  return InvokeSinks(id, IID_NULL, DISPATCH_METHOD, &params, nullptr);
}

HRESULT BrowserObject::InvokeSinks(DISPID id, REFIID iid, WORD flags, DISPPARAMS* params, VARIANT* result) {
  if (!Connected()) return CONNECT_E_NOCONNECTION;
  const core::KeepAlive keep(this);
  // A sink may disconnect, or end the browser, from inside its handler.
  std::vector<IDispatch*> sinks;
  // The loop below runs over a counted copy, so a handler can change sinks_ without breaking it. A
  // sink that is disconnected meanwhile stays valid and is still called in this round.
  for (auto& [cookie, sink] : sinks_) {
    sink->AddRef();
    sinks.push_back(sink);
  }
  // The answer of the last sink called wins; CONNECT_E_NOCONNECTION remains when none was.
  HRESULT answer = CONNECT_E_NOCONNECTION;
  for (IDispatch* sink : sinks) {
    // Once a handler closes the browser the remaining sinks are skipped, but their references are
    // still given back.
    if (!closed_) answer = sink->Invoke(id, iid, 0, flags, params, result, nullptr, nullptr);
    sink->Release();
  }
  return answer;
}

bool BrowserObject::RaiseBeforeNavigate2(const std::u16string& url, bool frame) {
  // These are copies: a sink may rewrite the address it is given, but Navigate2 still loads the
  // one it had before the event.
  Variant target(url), flags(0), frameName(u""), postData, headers(u"");
  // All sinks share this flag, so a later one can overwrite an earlier answer. Without a sink it
  // stays false and the navigation goes on.
  VARIANT_BOOL cancel = VARIANT_FALSE;
  Fire(DISPID_BEFORENAVIGATE2, {DispatchArg(EventDispatch(frame)), RefArg(target), RefArg(flags), RefArg(frameName),
                                RefArg(postData), RefArg(headers), RefBoolArg(&cancel)});
  return cancel != VARIANT_FALSE;
}

void BrowserObject::RaiseNavigateComplete2(const std::u16string& url, bool frame) {
  Variant target(url);
  Fire(DISPID_NAVIGATECOMPLETE2, {DispatchArg(EventDispatch(frame)), RefArg(target)});
}

void BrowserObject::RaiseDocumentComplete(const std::u16string& url, bool frame) {
  Variant target(url);
  Fire(DISPID_DOCUMENTCOMPLETE, {DispatchArg(EventDispatch(frame)), RefArg(target)});
}

bool BrowserObject::RaiseNavigateError(const std::u16string& url, LONG status, bool frame) {
  Variant target(url), frameName(u""), code(status);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  Fire(DISPID_NAVIGATEERROR,
       {DispatchArg(EventDispatch(frame)), RefArg(target), RefArg(frameName), RefArg(code), RefBoolArg(&cancel)});
  return cancel != VARIANT_FALSE;
}

BrowserObject::NewWindowAnswer BrowserObject::RaiseNewWindow3(const std::u16string& url, const std::u16string& context,
                                                              DWORD flags) {
  Variant contextText(context), urlText(url);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  // A sink that supplies a browser for the new window stores it here with a reference. That
  // reference passes to the caller in the answer; nothing here releases it.
  IDispatch* dispatch = nullptr;
  NewWindowAnswer answer;
  // The result is kept beside the cancel flag so that the caller can tell an event nobody received
  // from one that was left uncancelled.
  answer.result = Fire(DISPID_NEWWINDOW3, {RefDispatchArg(&dispatch), RefBoolArg(&cancel),
                                           LongArg(static_cast<LONG>(flags)), TextArg(contextText), TextArg(urlText)});
  answer.cancel = cancel != VARIANT_FALSE;
  answer.dispatch = dispatch;
  return answer;
}

HRESULT BrowserObject::RaiseCommandStateChange(LONG command, bool enabled) {
  return Fire(DISPID_COMMANDSTATECHANGE, {LongArg(command), BoolArg(enabled)});
}

HRESULT BrowserObject::RaiseStatusTextChange(const std::u16string& text) {
  // The text is freed when this method returns, so a sink that needs it longer must copy it.
  Variant value(text);
  return Fire(DISPID_STATUSTEXTCHANGE, {TextArg(value)});
}

HRESULT BrowserObject::RaiseProgressChange(LONG progress, LONG progressMax) {
  return Fire(DISPID_PROGRESSCHANGE, {LongArg(progress), LongArg(progressMax)});
}

// ---- host questions --------------------------------------------------------------------------

IDocHostUIHandler* BrowserObject::UIHandler() const {
  if (closed_) return nullptr;
  BrowserDocument* document = Document();
  // A handler installed on the document takes precedence over the client site. It is counted here
  // because the query below also returns a reference: either way the caller releases once.
  if (IDocHostUIHandler* handler = document ? document->UIHandler() : nullptr) {
    handler->AddRef();
    return handler;
  }
  return Query<IDocHostUIHandler>(clientSite_, IID_IDocHostUIHandler);
}

HRESULT BrowserObject::AskHostInfo(DOCHOSTUIINFO* info) {
  IDocHostUIHandler* handler = UIHandler();
  if (!handler) return E_NOINTERFACE;
  const HRESULT hr = handler->GetHostInfo(info);
  handler->Release();
  return hr;
}

HRESULT BrowserObject::AskContextMenu(DWORD kind, POINT point) {
  IDocHostUIHandler* handler = UIHandler();
  if (!handler) return E_NOINTERFACE;
  // The host may let go of the browser while its menu is open.
  const core::KeepAlive keep(this);
  const HRESULT hr = handler->ShowContextMenu(kind, &point, nullptr, nullptr);
  handler->Release();
  return hr;
}

HRESULT BrowserObject::ExecHostCommand(const GUID* group, DWORD command, VARIANT* in, VARIANT* out) {
  IDocHostUIHandler* handler = UIHandler();
  auto* target = Query<IOleCommandTarget>(handler, IID_IOleCommandTarget);
  // The command target holds a reference of its own, so the handler can go before the call. A null
  // handler has already given a null target.
  if (handler) handler->Release();
  if (!target) return E_NOINTERFACE;
  const core::KeepAlive keep(this);
  const HRESULT hr = target->Exec(group, command, OLECMDEXECOPT_DODEFAULT, in, out);
  target->Release();
  return hr;
}

HRESULT BrowserObject::RaiseScriptError(VARIANT* out) {
  VARIANT in;
  VariantInit(&in);
  if (BrowserDocument* document = Document()) {
    // The document travels with a reference that VariantClear gives back below; without a document
    // the argument stays empty.
    in.vt = VT_DISPATCH;
    in.pdispVal = static_cast<IHTMLDocument2*>(document);
    in.pdispVal->AddRef();
  }
  const HRESULT hr = ExecHostCommand(&CGID_DocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, &in, out);
  VariantClear(&in);
  return hr;
}

HRESULT BrowserObject::QueryHostService(REFGUID service, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The handler serves only to reach its IServiceProvider; without a handler, or if it offers no
  // such interface, the answer is E_NOINTERFACE.
  IDocHostUIHandler* handler = UIHandler();
  auto* provider = Query<IServiceProvider>(handler, IID_IServiceProvider);
  if (handler) handler->Release();
  if (!provider) return E_NOINTERFACE;
  const HRESULT hr = provider->QueryService(service, iid, object);
  provider->Release();
  return hr;
}

HRESULT BrowserObject::StartDownload(const std::u16string& url) {
  IDownloadManager* manager = nullptr;
  const HRESULT hr = QueryHostService(SID_SDownloadManager, IID_IDownloadManager, reinterpret_cast<void**>(&manager));
  // A host may report success and still give no manager; that counts as having none.
  if (FAILED(hr) || !manager) return FAILED(hr) ? hr : E_NOINTERFACE;
  const core::KeepAlive keep(this);
  // No moniker stands for the download: the host learns its address as the
  // redirect address.
  const HRESULT answer = manager->Download(nullptr, nullptr, 0, 0, nullptr, nullptr, url.c_str(), kUtf8CodePage);
  manager->Release();
  return answer;
}

}  // namespace platform::browser

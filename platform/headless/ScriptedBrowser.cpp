#include "platform/headless/ScriptedBrowser.h"

#include <string>
#include <utility>

#include "platform/com_registry.h"
#include "platform/headless/ScriptedDocument.h"
#include "platform/utf.h"

namespace platform::headless {

namespace {

// Posted to the browser's window to complete a pending load the way an
// engine completes it later from its own loop.
constexpr UINT kCompleteLoad = WM_USER + 0x0B01;
constexpr WCHAR kWindowClass[] = u"ScriptedBrowser";

std::u16string Text(BSTR text) { return text ? std::u16string(text, ::SysStringLen(text)) : std::u16string(); }

std::string Utf8(std::u16string_view text) { return Utf16ToUtf8(text); }

ScriptedDocument* AsDocument(IHTMLDocument2* document) { return static_cast<ScriptedDocument*>(document); }

// Keeps a browser alive across an event: the host may let go of it inside.
class KeepAlive {
 public:
  explicit KeepAlive(IUnknown* object) : object_(object) { object_->AddRef(); }
  ~KeepAlive() { object_->Release(); }
  KeepAlive(const KeepAlive&) = delete;
  KeepAlive& operator=(const KeepAlive&) = delete;

 private:
  IUnknown* object_;
};

// One value an event argument points to; frees what it holds.
class Variant {
 public:
  Variant() { ::VariantInit(&v_); }
  explicit Variant(const std::u16string& text) : Variant() {
    v_.vt = VT_BSTR;
    v_.bstrVal = ::SysAllocString(text.c_str());
  }
  explicit Variant(LONG value) : Variant() {
    v_.vt = VT_I4;
    v_.lVal = value;
  }
  ~Variant() { ::VariantClear(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &v_; }

 private:
  VARIANT v_;
};

VARIANTARG Arg(VARTYPE type) {
  VARIANTARG a;
  ::VariantInit(&a);
  a.vt = type;
  return a;
}
VARIANTARG DispatchArg(IDispatch* dispatch) {
  VARIANTARG a = Arg(VT_DISPATCH);
  a.pdispVal = dispatch;
  return a;
}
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
  a.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return a;
}
// The BSTR stays owned by value.
VARIANTARG TextArg(Variant& value) { return *value.get(); }

}  // namespace

// ---- the connection point of DWebBrowserEvents2 ---------------------------------------------

class ScriptedBrowser::EventPoint final : public IConnectionPoint {
 public:
  explicit EventPoint(ScriptedBrowser* owner) : owner_(owner) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) return Hand(this, object);
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }

  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    if (owner_->closed_) return CONNECT_E_CANNOTCONNECT;
    if (owner_->sink_) return CONNECT_E_ADVISELIMIT;
    IDispatch* dispatch = nullptr;
    if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
      return CONNECT_E_CANNOTCONNECT;
    owner_->Call("Advise");
    owner_->sink_ = dispatch;
    owner_->cookie_ = owner_->nextCookie_++;
    *cookie = owner_->cookie_;
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    if (!owner_->sink_ || cookie != owner_->cookie_) return CONNECT_E_NOCONNECTION;
    owner_->Call("Unadvise");
    IDispatch* sink = owner_->sink_;
    owner_->sink_ = nullptr;
    owner_->cookie_ = 0;
    sink->Release();
    return S_OK;
  }

 private:
  ScriptedBrowser* owner_;
};

// ---- the browser's window ---------------------------------------------------------------

LRESULT ScriptedBrowserWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* browser = reinterpret_cast<ScriptedBrowser*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case kCompleteLoad:
      if (browser) browser->CompletePendingLoad();
      return 0;
    case WM_LBUTTONDOWN:
      // A click on the page gives it the keyboard focus.
      ::SetFocus(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      ::BeginPaint(hwnd, &ps);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      if (browser && browser->hwnd_ == hwnd) browser->hwnd_ = nullptr;
      break;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

namespace {

bool EnsureWindowClass() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  if (::GetClassInfoW(instance, kWindowClass, &wc)) return true;
  wc.lpfnWndProc = &ScriptedBrowserWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  return ::RegisterClassW(&wc) != 0;
}

}  // namespace

// ---- the browser ------------------------------------------------------------------------

ScriptedBrowser::ScriptedBrowser(ScriptedBrowserEngine* engine, std::shared_ptr<ScriptedBrowserRecord> record)
    : engine_(engine), record_(std::move(record)), eventPoint_(std::make_unique<EventPoint>(this)), frame_(NewFrameDispatch()) {}

ScriptedBrowser::~ScriptedBrowser() {
  record_->destroyed = true;
  DestroyWindowIfAlive();
  SwapDocument(topDocument_, nullptr);
  SwapDocument(frameDocument_, nullptr);
  if (sink_) sink_->Release();
  if (site_) site_->Release();
  if (clientSite_) clientSite_->Release();
  frame_->Release();
  if (engine_) engine_->Forget(this);
}

HRESULT ScriptedBrowser::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IOleObject) return Hand(static_cast<IOleObject*>(this), object);
  if (iid == IID_IOleControl) return Hand(static_cast<IOleControl*>(this), object);
  if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) return Hand(static_cast<IOleInPlaceObject*>(this), object);
  if (iid == IID_IOleInPlaceActiveObject) return Hand(static_cast<IOleInPlaceActiveObject*>(this), object);
  if (iid == IID_IPersistStreamInit) return Hand(static_cast<IPersistStreamInit*>(this), object);
  if (iid == IID_IObjectWithSite) return Hand(static_cast<IObjectWithSite*>(this), object);
  if (iid == IID_IConnectionPointContainer) return Hand(static_cast<IConnectionPointContainer*>(this), object);
  if (iid == IID_IDispatch || iid == IID_IWebBrowser2) return Hand(static_cast<IWebBrowser2*>(this), object);
  return E_NOINTERFACE;
}

ULONG ScriptedBrowser::AddRef() { return ++refs_; }

ULONG ScriptedBrowser::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// ---- OLE embedding ------------------------------------------------------------------------

HRESULT ScriptedBrowser::SetClientSite(IOleClientSite* site) {
  Call(site ? "SetClientSite" : "SetClientSite(null)");
  if (site) site->AddRef();
  if (clientSite_) clientSite_->Release();
  clientSite_ = site;
  return S_OK;
}

HRESULT ScriptedBrowser::SetHostNames(LPCOLESTR containerApp, LPCOLESTR) {
  Call("SetHostNames " + Utf16ToUtf8(containerApp));
  return S_OK;
}

HRESULT ScriptedBrowser::Close(DWORD) {
  Call("Close");
  closed_ = true;
  pending_.reset();
  if (sink_) sink_->Release();
  sink_ = nullptr;
  // The host's UI handler may go away with the host: no document asks it
  // anything from now on.
  if (topDocument_) AsDocument(topDocument_)->DropHandler();
  if (frameDocument_) AsDocument(frameDocument_)->DropHandler();
  DestroyWindowIfAlive();
  return S_OK;
}

HRESULT ScriptedBrowser::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT position) {
  Call("DoVerb " + std::to_string(verb));
  if (verb != OLEIVERB_INPLACEACTIVATE) return E_NOTIMPL;
  if (engine_ && engine_->FailureStep() == ScriptedBrowserEngine::Failure::Activate) return E_FAIL;
  if (closed_) return E_FAIL;
  if (hwnd_) return S_OK;
  if (!parent || !position || !EnsureWindowClass()) return E_INVALIDARG;
  hwnd_ = ::CreateWindowExW(0, kWindowClass, u"", WS_CHILD | WS_VISIBLE, position->left, position->top,
                            position->right - position->left, position->bottom - position->top, parent, nullptr,
                            ::GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return E_FAIL;
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return S_OK;
}

HRESULT ScriptedBrowser::GetMiscStatus(DWORD, DWORD* status) {
  Call("GetMiscStatus");
  if (!status) return E_POINTER;
  *status = engine_ ? engine_->MiscStatus() : 0;
  return S_OK;
}

HRESULT ScriptedBrowser::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = hwnd_;
  return hwnd_ ? S_OK : E_FAIL;
}

HRESULT ScriptedBrowser::InPlaceDeactivate() {
  Call("InPlaceDeactivate");
  DestroyWindowIfAlive();
  return S_OK;
}

HRESULT ScriptedBrowser::SetObjectRects(LPCRECT position, LPCRECT) {
  if (!position) return E_POINTER;
  record_->positions.push_back(*position);
  if (hwnd_ && ::IsWindow(hwnd_))
    ::MoveWindow(hwnd_, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
  return S_OK;
}

HRESULT ScriptedBrowser::TranslateAccelerator(LPMSG msg) {
  if (!msg) return E_POINTER;
  record_->keys.push_back(*msg);
  return engine_ ? engine_->AcceleratorAnswer() : S_FALSE;
}

HRESULT ScriptedBrowser::InitNew() {
  Call("InitNew");
  if (engine_ && engine_->FailureStep() == ScriptedBrowserEngine::Failure::InitNew) return E_FAIL;
  return S_OK;
}

HRESULT ScriptedBrowser::SetSite(IUnknown* site) {
  Call(site ? "SetSite" : "SetSite(null)");
  if (site) site->AddRef();
  if (site_) site_->Release();
  site_ = site;
  return S_OK;
}

HRESULT ScriptedBrowser::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (iid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
  return Hand(static_cast<IConnectionPoint*>(eventPoint_.get()), reinterpret_cast<void**>(point));
}

void ScriptedBrowser::DestroyWindowIfAlive() {
  const HWND hwnd = hwnd_;
  hwnd_ = nullptr;
  if (!hwnd || !::IsWindow(hwnd)) return;
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  ::DestroyWindow(hwnd);
}

// ---- IWebBrowser2 ---------------------------------------------------------------------

HRESULT ScriptedBrowser::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

HRESULT ScriptedBrowser::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT ScriptedBrowser::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT ScriptedBrowser::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT ScriptedBrowser::Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  VARIANT* value = url && url->vt == (VT_BYREF | VT_VARIANT) ? url->pvarVal : url;
  if (!value || value->vt != VT_BSTR) return E_INVALIDARG;
  const std::u16string target = Text(value->bstrVal);
  Call("Navigate2 " + Utf8(target));
  record_->navigations.push_back(target);
  if (closed_) return E_FAIL;
  KeepAlive alive(static_cast<IOleObject*>(this));
  if (RaiseBeforeNavigate2(target) || closed_) return S_OK;
  pending_ = target;
  if (engine_ && engine_->AutoComplete() && hwnd_) ::PostMessageW(hwnd_, kCompleteLoad, 0, 0);
  return S_OK;
}

HRESULT ScriptedBrowser::Refresh() {
  Call("Refresh");
  ++record_->refreshes;
  return closed_ ? E_FAIL : S_OK;
}

HRESULT ScriptedBrowser::get_Document(IDispatch** document) {
  if (!document) return E_POINTER;
  *document = nullptr;
  if (!topDocument_) return S_FALSE;
  return Hand(static_cast<IDispatch*>(topDocument_), reinterpret_cast<void**>(document));
}

// ---- the model --------------------------------------------------------------------------

void ScriptedBrowser::SwapDocument(IHTMLDocument2*& slot, IHTMLDocument2* document) {
  if (slot) {
    AsDocument(slot)->DropHandler();
    slot->Release();
  }
  slot = document;
}

void ScriptedBrowser::NewDocument(const std::u16string& url, bool frame) {
  auto record = std::make_shared<ScriptedDocumentRecord>();
  record->url = url;
  record->frame = frame;
  if (engine_) record->title = engine_->PageTitle(url);
  record_->documents.push_back(record);
  SwapDocument(frame ? frameDocument_ : topDocument_, new ScriptedDocument(std::move(record)));
}

ScriptedDocumentRecord* ScriptedBrowser::TopDocument() const {
  return topDocument_ ? &AsDocument(topDocument_)->Record() : nullptr;
}

ScriptedDocumentRecord* ScriptedBrowser::FrameDocument() const {
  return frameDocument_ ? &AsDocument(frameDocument_)->Record() : nullptr;
}

void ScriptedBrowser::SetTitle(const std::u16string& title) {
  if (topDocument_) AsDocument(topDocument_)->Record().title = title;
}

IDispatch* ScriptedBrowser::EventDispatch(bool frame) {
  return frame ? frame_ : static_cast<IDispatch*>(static_cast<IWebBrowser2*>(this));
}

bool ScriptedBrowser::CompletePendingLoad() {
  if (!pending_ || closed_) return false;
  const std::u16string url = *pending_;
  pending_.reset();
  KeepAlive alive(static_cast<IOleObject*>(this));
  NewDocument(url, false);
  RaiseNavigateComplete2(url);
  RaiseDocumentComplete(url);
  return true;
}

bool ScriptedBrowser::LoadPage(const std::u16string& url, bool frame) {
  KeepAlive alive(static_cast<IOleObject*>(this));
  if (closed_ || RaiseBeforeNavigate2(url, frame)) return false;
  if (closed_) return true;
  NewDocument(url, frame);
  RaiseNavigateComplete2(url, frame);
  RaiseDocumentComplete(url, frame);
  return true;
}

HRESULT ScriptedBrowser::Fire(DISPID id, std::vector<VARIANTARG>& args) {
  const bool delivered = !closed_ && sink_;
  record_->events.push_back(ScriptedEvent{id, delivered, CONNECT_E_NOCONNECTION});
  if (!delivered) return CONNECT_E_NOCONNECTION;
  // DISPPARAMS carries the arguments last first.
  std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  KeepAlive alive(static_cast<IOleObject*>(this));
  const std::size_t index = record_->events.size() - 1;
  const HRESULT hr = sink_->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  record_->events[index].result = hr;
  return hr;
}

HRESULT ScriptedBrowser::InvokeSink(DISPID id, REFIID iid, DISPPARAMS* params, VARIANT* result) {
  if (closed_ || !sink_) return CONNECT_E_NOCONNECTION;
  KeepAlive alive(static_cast<IOleObject*>(this));
  return sink_->Invoke(id, iid, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, params, result, nullptr, nullptr);
}

bool ScriptedBrowser::RaiseBeforeNavigate2(const std::u16string& url, bool frame) {
  KeepAlive alive(static_cast<IOleObject*>(this));
  Variant target(url), flags(0), frameName(u""), postData, headers(u"");
  VARIANT_BOOL cancel = VARIANT_FALSE;
  std::vector<VARIANTARG> args = {DispatchArg(EventDispatch(frame)), RefArg(target),  RefArg(flags),
                                  RefArg(frameName),                 RefArg(postData), RefArg(headers),
                                  RefBoolArg(&cancel)};
  Fire(DISPID_BEFORENAVIGATE2, args);
  return cancel != VARIANT_FALSE;
}

void ScriptedBrowser::RaiseNavigateComplete2(const std::u16string& url, bool frame) {
  KeepAlive alive(static_cast<IOleObject*>(this));
  Variant target(url);
  std::vector<VARIANTARG> args = {DispatchArg(EventDispatch(frame)), RefArg(target)};
  Fire(DISPID_NAVIGATECOMPLETE2, args);
}

void ScriptedBrowser::RaiseDocumentComplete(const std::u16string& url, bool frame) {
  KeepAlive alive(static_cast<IOleObject*>(this));
  Variant target(url);
  std::vector<VARIANTARG> args = {DispatchArg(EventDispatch(frame)), RefArg(target)};
  Fire(DISPID_DOCUMENTCOMPLETE, args);
}

bool ScriptedBrowser::RaiseNavigateError(const std::u16string& url, LONG status, bool frame) {
  KeepAlive alive(static_cast<IOleObject*>(this));
  Variant target(url), frameName(u""), code(status);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  std::vector<VARIANTARG> args = {DispatchArg(EventDispatch(frame)), RefArg(target), RefArg(frameName), RefArg(code),
                                  RefBoolArg(&cancel)};
  Fire(DISPID_NAVIGATEERROR, args);
  return cancel != VARIANT_FALSE;
}

ScriptedBrowser::NewWindowAnswer ScriptedBrowser::RaiseNewWindow3(const std::u16string& url,
                                                                   const std::u16string& context, DWORD flags) {
  KeepAlive alive(static_cast<IOleObject*>(this));
  Variant contextText(context), urlText(url);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  IDispatch* dispatch = nullptr;
  std::vector<VARIANTARG> args = {RefDispatchArg(&dispatch), RefBoolArg(&cancel), LongArg(static_cast<LONG>(flags)),
                                  TextArg(contextText), TextArg(urlText)};
  NewWindowAnswer answer;
  answer.result = Fire(DISPID_NEWWINDOW3, args);
  answer.cancel = cancel != VARIANT_FALSE;
  answer.dispatch = dispatch;
  return answer;
}

HRESULT ScriptedBrowser::RaiseCommandStateChange(LONG command, bool enabled) {
  KeepAlive alive(static_cast<IOleObject*>(this));
  std::vector<VARIANTARG> args = {LongArg(command), BoolArg(enabled)};
  return Fire(DISPID_COMMANDSTATECHANGE, args);
}

HRESULT ScriptedBrowser::RaiseStatusTextChange(const std::u16string& text) {
  KeepAlive alive(static_cast<IOleObject*>(this));
  Variant value(text);
  std::vector<VARIANTARG> args = {TextArg(value)};
  return Fire(DISPID_STATUSTEXTCHANGE, args);
}

HRESULT ScriptedBrowser::RaiseProgressChange(LONG progress, LONG progressMax) {
  KeepAlive alive(static_cast<IOleObject*>(this));
  std::vector<VARIANTARG> args = {LongArg(progress), LongArg(progressMax)};
  return Fire(DISPID_PROGRESSCHANGE, args);
}

// ---- host questions ----------------------------------------------------------------------

IDocHostUIHandler* ScriptedBrowser::DocumentUIHandler() const {
  return topDocument_ ? AsDocument(topDocument_)->Handler() : nullptr;
}

IDocHostUIHandler* ScriptedBrowser::SiteUIHandler() const {
  if (!clientSite_) return nullptr;
  IDocHostUIHandler* handler = nullptr;
  if (FAILED(clientSite_->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler))) || !handler)
    return nullptr;
  // The site's object lives as long as its host, not by this reference.
  handler->Release();
  return handler;
}

IUnknown* ScriptedBrowser::HostHandlerObject() const {
  if (IDocHostUIHandler* handler = DocumentUIHandler()) return handler;
  return clientSite_;
}

HRESULT ScriptedBrowser::ExecHostCommand(const GUID* group, DWORD command, VARIANT* in, VARIANT* out) {
  IUnknown* host = HostHandlerObject();
  IOleCommandTarget* target = nullptr;
  if (!host || FAILED(host->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&target))) || !target)
    return E_NOINTERFACE;
  KeepAlive alive(static_cast<IOleObject*>(this));
  const HRESULT hr = target->Exec(group, command, OLECMDEXECOPT_DODEFAULT, in, out);
  target->Release();
  return hr;
}

HRESULT ScriptedBrowser::RaiseScriptError(VARIANT* out) {
  VARIANT in;
  ::VariantInit(&in);
  if (topDocument_) {
    in.vt = VT_UNKNOWN;
    in.punkVal = static_cast<IHTMLDocument2*>(topDocument_);
  }
  return ExecHostCommand(&CGID_DocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, &in, out);
}

HRESULT ScriptedBrowser::QueryHostService(REFGUID service, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  IUnknown* host = HostHandlerObject();
  IServiceProvider* provider = nullptr;
  if (!host || FAILED(host->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&provider))) || !provider)
    return E_NOINTERFACE;
  const HRESULT hr = provider->QueryService(service, iid, object);
  provider->Release();
  return hr;
}

HRESULT ScriptedBrowser::StartDownload(const std::u16string& url) {
  IDownloadManager* manager = nullptr;
  const HRESULT hr = QueryHostService(SID_SDownloadManager, IID_IDownloadManager, reinterpret_cast<void**>(&manager));
  if (FAILED(hr) || !manager) return FAILED(hr) ? hr : E_NOINTERFACE;
  KeepAlive alive(static_cast<IOleObject*>(this));
  constexpr UINT kUtf8CodePage = 65001;
  const HRESULT answer = manager->Download(nullptr, nullptr, 0, 0, nullptr, u"", url.c_str(), kUtf8CodePage);
  manager->Release();
  return answer;
}

HRESULT ScriptedBrowser::ReadAmbient(DISPID id, VARIANT* value) {
  IDispatch* ambient = nullptr;
  if (!clientSite_ || FAILED(clientSite_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient))) ||
      !ambient)
    return E_NOINTERFACE;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  const HRESULT hr = ambient->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
  ambient->Release();
  return hr;
}

// ---- the engine ------------------------------------------------------------------------

ScriptedBrowserEngine::ScriptedBrowserEngine() {
  RegisterComClass(CLSID_WebBrowser, [this](REFIID iid, void** object) { return Create(iid, object); });
}

ScriptedBrowserEngine::~ScriptedBrowserEngine() {
  RegisterComClass(CLSID_WebBrowser, nullptr);
  for (ScriptedBrowser* browser : browsers_)
    if (browser) browser->Detach();
}

HRESULT ScriptedBrowserEngine::Create(REFIID iid, void** object) {
  ++attempts_;
  if (failure_ == Failure::Create) return E_FAIL;
  auto record = std::make_shared<ScriptedBrowserRecord>();
  records_.push_back(record);
  browsers_.push_back(nullptr);
  auto* browser = new ScriptedBrowser(this, std::move(record));
  browsers_.back() = browser;
  const HRESULT hr = browser->QueryInterface(iid, object);
  browser->Release();
  return hr;
}

void ScriptedBrowserEngine::Forget(ScriptedBrowser* browser) {
  for (ScriptedBrowser*& b : browsers_)
    if (b == browser) b = nullptr;
}

std::u16string ScriptedBrowserEngine::PageTitle(const std::u16string& url) const {
  auto it = titles_.find(url);
  return it == titles_.end() ? std::u16string() : it->second;
}

int ScriptedBrowserEngine::Index(int index) const { return index < 0 ? Created() + index : index; }

ScriptedBrowser* ScriptedBrowserEngine::Browser(int index) const {
  const int i = Index(index);
  return i >= 0 && i < Created() ? browsers_[static_cast<std::size_t>(i)] : nullptr;
}

const ScriptedBrowserRecord& ScriptedBrowserEngine::Record(int index) const {
  return *records_.at(static_cast<std::size_t>(Index(index)));
}

}  // namespace platform::headless

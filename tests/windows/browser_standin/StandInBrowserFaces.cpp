// The COM interfaces of the stand-in browser: the tables of the methods a
// host calls, each forwarding to the object.
#include "StandInBrowser.h"

#include "StandInFrame.h"

namespace standin {

namespace {

// These names are template arguments of MakeVtbl. A string literal is not allowed there, so each
// name needs an array with static storage.
constexpr char kControlName[] = "IOleControl";
constexpr char kObjectName[] = "IOleObject";
constexpr char kInPlaceName[] = "IOleInPlaceObject";
constexpr char kActiveName[] = "IOleInPlaceActiveObject";
constexpr char kPersistName[] = "IPersistStreamInit";
constexpr char kWithSiteName[] = "IObjectWithSite";
constexpr char kPointsName[] = "IConnectionPointContainer";
constexpr char kPointName[] = "IConnectionPoint";
constexpr char kBrowserName[] = "IWebBrowser2";

// Miscellaneous status of the browser control.
constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_RECOMPOSEONRESIZE |
                              OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT;

// Gets the text of a string argument, whether passed directly or as a reference to another
// VARIANT, which is followed by recursion. A null pointer, a null string or another type gives an
// empty text. The length comes from SysStringLen, so embedded null characters are kept.
std::wstring VariantText(const VARIANT* v) {
  if (!v) return std::wstring();
  if (v->vt == VT_BSTR && v->bstrVal) return std::wstring(v->bstrVal, ::SysStringLen(v->bstrVal));
  if (v->vt == (VT_BYREF | VT_VARIANT)) return VariantText(v->pvarVal);
  return std::wstring();
}

}  // namespace

// Builds one method table per interface and ties each face to this object. The tables are static
// locals, made with the first browser and shared by later ones, so they must not hold anything
// that belongs to one browser; methods find their object through Self. Each table starts from
// MakeVtbl, and only the methods assigned here are replaced.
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
      // The new site is referenced before the old one is released, so setting the same site again
      // cannot drop its last reference.
      if (site) site->lpVtbl->AddRef(site);
      ReleaseOf(b->clientSite_);
      b->clientSite_ = site;
      return S_OK;
    };
    t.GetClientSite = [](IOleObject* self, IOleClientSite** site) STDMETHODCALLTYPE -> HRESULT {
      if (!site) return E_POINTER;
      *site = Self<Browser>(self)->clientSite_;
      // The caller gets a reference of its own. Without a site the call still succeeds and hands
      // back null.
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
      // The three accepted verbs all lead to the same activation. The answer to others,
      // OLEOBJ_S_INVALIDVERB, is a success code, so a caller that tests with FAILED does not see
      // an error.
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
      // There is no window before activation or after Close; the caller then gets a null handle
      // together with E_FAIL.
      return *window ? S_OK : E_FAIL;
    };
    t.ContextSensitiveHelp = [](IOleInPlaceObject*, BOOL) STDMETHODCALLTYPE -> HRESULT { return E_NOTIMPL; };
    // Deactivation is logged and nothing more: the page window and its action timer stay until
    // Close.
    t.InPlaceDeactivate = [](IOleInPlaceObject* self) STDMETHODCALLTYPE -> HRESULT {
      Log(Self<Browser>(self)->number_, "InPlaceDeactivate");
      return S_OK;
    };
    t.UIDeactivate = [](IOleInPlaceObject*) STDMETHODCALLTYPE -> HRESULT { return S_OK; };
    t.SetObjectRects = [](IOleInPlaceObject* self, LPCRECT position, LPCRECT) STDMETHODCALLTYPE -> HRESULT {
      Browser* b = Self<Browser>(self);
      if (!position) return E_POINTER;
      Log(b->number_, "SetObjectRects %s", Rect(*position).c_str());
      // Before activation the rectangle is not remembered, since Activate asks the site for its
      // own. Afterwards the edges are turned into a size, and the clipping rectangle is ignored.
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
      // The host's handler and an F5 reload both run host code that may give up the browser, so it
      // is kept alive until Accelerator has returned.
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
    // S_FALSE means unchanged, so a host has no reason to save the control.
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
      // The same order as in SetClientSite: reference the new site first, then release the old.
      // This site is held apart from the client site and is used only by GetSite.
      if (site) site->lpVtbl->AddRef(site);
      ReleaseOf(b->site_);
      b->site_ = site;
      return S_OK;
    };
    t.GetSite = [](IObjectWithSite* self, REFIID iid, void** site) STDMETHODCALLTYPE -> HRESULT {
      if (!site) return E_POINTER;
      *site = nullptr;
      IUnknown* s = Self<Browser>(self)->site_;
      // QueryInterface gives the caller its own reference, in the interface it asked for. Without
      // a site the result is E_FAIL and the pointer stays null.
      return s ? s->lpVtbl->QueryInterface(s, iid, site) : E_FAIL;
    };
    return t;
  }();
  static const IConnectionPointContainerVtbl points = [] {
    auto t = MakeVtbl<IConnectionPointContainer, IConnectionPointContainerVtbl, kPointsName>();
    t.EnumConnectionPoints = [](IConnectionPointContainer*, IEnumConnectionPoints** e) STDMETHODCALLTYPE -> HRESULT {
      // The output is cleared even though the call fails, so the caller is not left with an
      // uninitialized pointer.
      if (e) *e = nullptr;
      return E_NOTIMPL;
    };
    t.FindConnectionPoint = [](IConnectionPointContainer* self, REFIID iid, IConnectionPoint** point)
                                STDMETHODCALLTYPE -> HRESULT {
      if (!point) return E_POINTER;
      *point = nullptr;
      // DWebBrowserEvents2 is the one event interface on offer; a host asking for another, such as
      // the older DWebBrowserEvents, is told there is no connection point.
      if (iid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
      Browser* b = Self<Browser>(self);
      *point = b->point_.get();
      // The connection point is a face of the browser and not an object of its own. The reference
      // handed out is therefore one on the browser, and a host that holds on to the point keeps
      // the browser alive.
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
      // The container is likewise a face of the same browser, so the caller's reference is counted
      // there.
      b->AddRef();
      return S_OK;
    };
    t.Advise = [](IConnectionPoint* self, IUnknown* sink, DWORD* cookie) STDMETHODCALLTYPE {
      // Connect does the checks on sink and cookie, and accepts one sink at a time.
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
      // Navigate raises BeforeNavigate2 before it returns, and the host may release the browser in
      // that handler.
      KeepAlive alive(b);
      // Only the address is used; the flags, target frame, posted data and headers are ignored. An
      // address that is not a string arrives as an empty one.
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
      // Until a first load has completed there is no document, and the caller gets null with
      // S_FALSE. S_FALSE passes a SUCCEEDED test, so the pointer has to be checked as well.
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
  // The faces keep pointers to the tables, which is sound because static locals outlive every
  // browser made here.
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

// Close returns at once if the host has already called it; otherwise the window, sink and
// documents go now. The two site references are not touched by Close and end here.
Browser::~Browser() {
  Log(number_, "released");
  Close();
  ReleaseOf(clientSite_);
  ReleaseOf(site_);
}

// Maps an interface id to the face that serves it, without adding a reference here. IUnknown gives
// the same pointer each time, as COM identity requires. IDispatch and the older browser interfaces
// are bases of IWebBrowser2, so their methods lie at the start of its table and one face serves
// them all.
void* Browser::Find(REFIID iid) {
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IWebBrowser2 || iid == IID_IWebBrowserApp ||
      iid == IID_IWebBrowser)
    return browser_.get();
  if (iid == IID_IOleControl) return control_.get();
  if (iid == IID_IOleObject) return object_.get();
  // IOleWindow is also a base of IOleInPlaceActiveObject; the in-place object was chosen to answer
  // for it, and both give the same window.
  if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow) return inPlace_.get();
  if (iid == IID_IOleInPlaceActiveObject) return active_.get();
  if (iid == IID_IPersistStreamInit) return persist_.get();
  if (iid == IID_IObjectWithSite) return withSite_.get();
  if (iid == IID_IConnectionPointContainer) return points_.get();
  // Null stands for an interface that is not supported. IConnectionPoint is among these: a host
  // reaches it through FindConnectionPoint and not by asking the browser.
  return nullptr;
}

}  // namespace standin

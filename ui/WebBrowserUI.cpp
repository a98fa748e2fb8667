/*
 * Hosts the web browser inside the layout and stands between the engine and the window's event
 * handler. DoCreateControl fetches the browser interface, starts the home page and connects this
 * object as event sink. From then on events come in through Invoke and questions through the UI
 * handler methods; without a handler the events are dropped, while the questions get default
 * answers. A completed navigation installs the UI handler on the current document, and a completed
 * document is restyled. ReleaseBrowser undoes the connection before it gives up the browser
 * pointer it needs for that.
 */
#include "ui/WebBrowserUI.h"

#include "ui/PaintManagerUI.h"
#include "ui/ValueParse.h"

namespace {

// The answers of a window that replaces nothing, for questions that arrive
// while no handler is set.
class DefaultAnswers final : public CWebBrowserEventHandler {};

// One instance, built at first use, serves all controls of the program; it holds no data, so
// sharing it has no effect on the answers.
DefaultAnswers& Defaults() {
  static DefaultAnswers answers;
  return answers;
}

template <typename T>
T* Query(IUnknown* from, REFIID iid) {
  // T and iid must name the same interface, since the cast from void* checks nothing. The caller
  // owns the reference it gets. A null source and an unsupported interface both give null, so
  // callers can chain queries and test only the last result.
  void* object = nullptr;
  if (!from || FAILED(from->QueryInterface(iid, &object))) return nullptr;
  return static_cast<T*>(object);
}

// Readers of event arguments. By-reference arguments point into the engine's
// event; a missing one is replaced by a harmless stand-in, so that a handler
// may always write through what it is given.
VARIANT* RefVariant(VARIANTARG& arg) { return arg.vt == (VT_BYREF | VT_VARIANT) ? arg.pvarVal : &arg; }

VARIANT_BOOL* RefBool(VARIANTARG& arg, VARIANT_BOOL* standIn) {
  if (arg.vt == (VT_BYREF | VT_BOOL) && arg.pboolVal) return arg.pboolVal;
  // A flag passed by value has no variable behind it, so the handler gets the address of the copy
  // inside the argument itself.
  if (arg.vt == VT_BOOL) return &arg.boolVal;
  return standIn;
}

// The pointer is borrowed from the event: no reference is added, so a handler that keeps it must
// add its own.
IDispatch* Dispatch(const VARIANTARG& arg) {
  if (arg.vt == VT_DISPATCH) return arg.pdispVal;
  if (arg.vt == (VT_BYREF | VT_DISPATCH) && arg.ppdispVal) return *arg.ppdispVal;
  return nullptr;
}

// Hands out the slot and not its content, because a handler of NewWindow3 answers by storing a
// browser object there.
IDispatch** RefDispatch(VARIANTARG& arg, IDispatch** standIn) {
  if (arg.vt == (VT_BYREF | VT_DISPATCH) && arg.ppdispVal) return arg.ppdispVal;
  return standIn;
}

LONG Long(const VARIANTARG& arg) {
  switch (arg.vt) {
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      // Unsigned values are read through the signed member with the same 32 bits: 0x80000000 comes
      // out negative, and the cast to DWORD in Invoke turns it back.
      return arg.lVal;
    case VT_BOOL:
      // VARIANT_TRUE is -1 and stays -1 here, so CommandStateChange can cast the result straight
      // back to VARIANT_BOOL.
      return arg.boolVal;
    case VT_BYREF | VT_I4:
    case VT_BYREF | VT_UI4:
      return arg.plVal ? *arg.plVal : 0;
    case VT_BYREF | VT_VARIANT:
      // Some arguments are wrapped in a second VARIANT; the call looks inside it and applies the
      // same rules there.
      return arg.pvarVal ? Long(*arg.pvarVal) : 0;
    default:
      return 0;
  }
}

// Nothing is copied: the text belongs to the event and must not be freed by the handler. Other
// types give null, which COM treats as an empty string.
BSTR String(const VARIANTARG& arg) {
  if (arg.vt == VT_BSTR) return arg.bstrVal;
  if (arg.vt == (VT_BYREF | VT_BSTR) && arg.pbstrVal) return *arg.pbstrVal;
  if (arg.vt == (VT_BYREF | VT_VARIANT) && arg.pvarVal) return String(*arg.pvarVal);
  return nullptr;
}

// Puts one style text through a setter that takes a BSTR.
template <typename T>
HRESULT PutText(T* target, HRESULT (STDMETHODCALLTYPE T::*setter)(BSTR), const OLECHAR* text) {
  // A literal lacks the length prefix of a BSTR, so a real one is allocated. The setter takes it
  // as an input only, which leaves freeing it to this function once the call is over.
  BSTR value = ::SysAllocString(text);
  const HRESULT hr = (target->*setter)(value);
  ::SysFreeString(value);
  return hr;
}

}  // namespace

CWebBrowserUI::CWebBrowserUI() { SetClsid(CLSID_WebBrowser); }

CWebBrowserUI::~CWebBrowserUI() {
  m_bCreated = false;
  // A virtual call from the base destructor would no longer reach this class, so the event
  // connection and the browser reference have to go here.
  ReleaseControl();
}

LPCWSTR CWebBrowserUI::GetClass() const { return _T("WebBrowserUI"); }

LPVOID CWebBrowserUI::GetInterface(LPCWSTR name) {
  if (CDuiString(name) == _T("WebBrowser")) return this;
  return CActiveXUI::GetInterface(name);
}

void CWebBrowserUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const CDuiString n(name);
  if (n == _T("autonavi")) {
    // ParseBool accepts exactly "true", so "TRUE" or "1" switches the automatic navigation off.
    SetAutoNavigation(ui::ParseBool(value));
  } else if (n == _T("homepage")) {
    SetHomePage(value);
  } else {
    CActiveXUI::SetAttribute(name, value);
  }
}

void CWebBrowserUI::SetWebBrowserEventHandler(CWebBrowserEventHandler* handler) {
  // As null is ignored, a handler stays set until another one replaces it; it must therefore
  // remain alive for as long as this control can receive calls from the engine.
  if (handler && handler != m_pWebBrowserEventHandler) m_pWebBrowserEventHandler = handler;
}

// Meant for questions, which need an HRESULT in every case. Invoke tests the pointer itself
// instead, because an event needs no answer.
CWebBrowserEventHandler& CWebBrowserUI::Handler() {
  return m_pWebBrowserEventHandler ? *m_pWebBrowserEventHandler : Defaults();
}

IWebBrowser2* CWebBrowserUI::GetWebBrowser2() {
  if (m_pWebBrowser2) m_pWebBrowser2->AddRef();
  return m_pWebBrowser2;
}

void CWebBrowserUI::Refresh() {
  if (m_pWebBrowser2) m_pWebBrowser2->Refresh();
}

void CWebBrowserUI::Navigate2(LPCWSTR url) {
  if (!url || !m_pWebBrowser2) return;
  VARIANT target;
  ::VariantInit(&target);
  target.vt = VT_BSTR;
  // The variant owns this string until VariantClear frees it, so a return added between the two
  // would leak it.
  target.bstrVal = ::SysAllocString(url);
  m_pWebBrowser2->Navigate2(&target, nullptr, nullptr, nullptr, nullptr);
  ::VariantClear(&target);
}

// ---- creation and teardown ---------------------------------------------------------------

bool CWebBrowserUI::DoCreateControl() {
  // The base class has to create the control first: the queries below have nothing to ask before
  // that.
  if (!CActiveXUI::DoCreateControl()) return false;
  // ReleaseBrowser takes this registration back; in between, key messages can be offered to the
  // page through TranslateAccelerator.
  if (m_pManager) m_pManager->AddTranslateAccelerator(this);
  GetControl(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pWebBrowser2));
  if (m_bAutoNavi && !m_sHomePage.IsEmpty()) {
    // Both navigations are requested before the event sink is connected below, so events raised
    // during these two calls do not reach the handler.
    Navigate2(_T("about:blank"));
    Navigate2(m_sHomePage);
  }
  IConnectionPointContainer* container = nullptr;
  if (SUCCEEDED(GetControl(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) && container) {
    IConnectionPoint* point = nullptr;
    if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) && point) {
      // Unadvise needs this cookie later. The value 0 stands for no connection and makes
      // ReleaseBrowser skip the disconnecting.
      if (FAILED(point->Advise(static_cast<IDispatch*>(this), &m_dwCookie))) m_dwCookie = 0;
      point->Release();
    }
    container->Release();
  }
  // A failed event connection does not fail the creation: pages can still be shown, but the
  // handler hears no events and StylePage is not triggered.
  return true;
}

// The connection point is found through m_pWebBrowser2, so disconnecting must come before that
// reference is released. Cookie and pointer are reset afterwards, so that a second run, for
// instance from the destructor after an earlier teardown, skips both parts.
void CWebBrowserUI::ReleaseBrowser() {
  if (m_pManager) m_pManager->RemoveTranslateAccelerator(this);
  if (m_dwCookie != 0) {
    if (auto* container = Query<IConnectionPointContainer>(m_pWebBrowser2, IID_IConnectionPointContainer)) {
      IConnectionPoint* point = nullptr;
      if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) && point) {
        point->Unadvise(m_dwCookie);
        point->Release();
      }
      container->Release();
    }
    m_dwCookie = 0;
  }
  if (m_pWebBrowser2) m_pWebBrowser2->Release();
  m_pWebBrowser2 = nullptr;
}

void CWebBrowserUI::ReleaseControl() {
  // The references of this class go first, while the base class still holds the control they were
  // obtained from.
  ReleaseBrowser();
  CActiveXUI::ReleaseControl();
}

// The engine looks for these four interfaces on its host, and this object implements them itself.
// Everything else, IUnknown included, is left to the base class.
HRESULT CWebBrowserUI::QueryHostInterface(REFIID iid, void** object) {
  if (iid == IID_IDispatch || iid == IID_IDocHostUIHandler || iid == IID_IOleCommandTarget ||
      iid == IID_IServiceProvider)
    return QueryInterface(iid, object);
  return CActiveXUI::QueryHostInterface(iid, object);
}

// ---- IUnknown --------------------------------------------------------------------------

HRESULT CWebBrowserUI::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // IUnknown is inherited along several paths, so the cast has to pick one. It must be the same
  // one on every call, since COM compares IUnknown pointers to tell whether two interfaces belong
  // to one object.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
    *object = static_cast<IDispatch*>(this);
  } else if (iid == IID_IDocHostUIHandler) {
    *object = static_cast<IDocHostUIHandler*>(this);
  } else if (iid == IID_IServiceProvider) {
    *object = static_cast<IServiceProvider*>(this);
  } else if (iid == IID_IOleCommandTarget) {
    *object = static_cast<IOleCommandTarget*>(this);
  } else if (iid == IID_IDownloadManager) {
    *object = static_cast<IDownloadManager*>(this);
  } else {
    return E_NOINTERFACE;
  }
  // Counted only on success; the unknown interface has already returned with *object set to null,
  // as COM demands.
  AddRef();
  return S_OK;
}

// A plain increment, not an interlocked one, which suits calls from a single thread only.
ULONG CWebBrowserUI::AddRef() { return ++m_refs; }

// The control belongs to its layout; the count only serves the engine.
ULONG CWebBrowserUI::Release() { return m_refs > 0 ? --m_refs : 0; }

// ---- IDocHostUIHandler -----------------------------------------------------------------

HRESULT CWebBrowserUI::ShowContextMenu(DWORD id, POINT* point, IUnknown* commandTarget, IDispatch* object) {
  // Like the UI handler methods below, apart from GetHostInfo, this returns the handler's HRESULT
  // as it is, because the engine acts on the exact code: S_OK here suppresses its own menu.
  return Handler().ShowContextMenu(id, point, commandTarget, object);
}

HRESULT CWebBrowserUI::GetHostInfo(DOCHOSTUIINFO* info) {
  if (!info) return E_INVALIDARG;
  // The flags are joined with OR, so bits already present in the structure survive. The window's
  // handler is not asked, which keeps the missing border and scroll bars the same for all windows.
  info->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  // The size of the structure on 32-bit Windows, which engines check.
  info->cbSize = 20;
  return S_OK;
}

HRESULT CWebBrowserUI::ShowUI(DWORD id, IOleInPlaceActiveObject* activeObject, IOleCommandTarget* commandTarget,
                              IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) {
  return Handler().ShowUI(id, activeObject, commandTarget, frame, document);
}

HRESULT CWebBrowserUI::HideUI() { return Handler().HideUI(); }

HRESULT CWebBrowserUI::UpdateUI() { return Handler().UpdateUI(); }

HRESULT CWebBrowserUI::EnableModeless(BOOL enable) { return Handler().EnableModeless(enable); }

HRESULT CWebBrowserUI::OnDocWindowActivate(BOOL activate) { return Handler().OnDocWindowActivate(activate); }

HRESULT CWebBrowserUI::OnFrameWindowActivate(BOOL activate) { return Handler().OnFrameWindowActivate(activate); }

HRESULT CWebBrowserUI::ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) {
  return Handler().ResizeBorder(border, window, frameWindow);
}

HRESULT CWebBrowserUI::TranslateAccelerator(LPMSG msg, const GUID* group, DWORD command) {
  return Handler().TranslateAccelerator(msg, group, command);
}

HRESULT CWebBrowserUI::GetOptionKeyPath(LPOLESTR* key, DWORD reserved) {
  return Handler().GetOptionKeyPath(key, reserved);
}

HRESULT CWebBrowserUI::GetDropTarget(IDropTarget* dropTarget, IDropTarget** replacement) {
  return Handler().GetDropTarget(dropTarget, replacement);
}

HRESULT CWebBrowserUI::GetExternal(IDispatch** external) { return Handler().GetExternal(external); }

HRESULT CWebBrowserUI::TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* translated) {
  return Handler().TranslateUrl(translate, url, translated);
}

HRESULT CWebBrowserUI::FilterDataObject(IDataObject* object, IDataObject** replacement) {
  return Handler().FilterDataObject(object, replacement);
}

// ---- IServiceProvider and IDownloadManager ----------------------------------------------

HRESULT CWebBrowserUI::QueryService(REFGUID service, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The engine asks its host for this service before it downloads a file. Handing out this object
  // leads it to Download below, where the handler decides; without this answer the engine would
  // use its own download dialog.
  if (service == SID_SDownloadManager && iid == IID_IDownloadManager) {
    *object = static_cast<IDownloadManager*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT CWebBrowserUI::Download(IMoniker* moniker, IBindCtx* bindContext, DWORD bindVerb, LONG bindFlags,
                                BINDINFO* bindInfo, LPCOLESTR headers, LPCOLESTR redirect, UINT codePage) {
  return Handler().Download(moniker, bindContext, bindVerb, bindFlags, bindInfo, headers, redirect, codePage);
}

// ---- IOleCommandTarget -------------------------------------------------------------------

HRESULT CWebBrowserUI::QueryStatus(const GUID*, ULONG, OLECMD*, OLECMDTEXT*) { return OLECMDERR_E_NOTSUPPORTED; }

HRESULT CWebBrowserUI::Exec(const GUID* group, DWORD command, DWORD, VARIANT* in, VARIANT* out) {
  // The two error codes differ on purpose: one rejects the whole command group, the other a single
  // command of a known group.
  if (!group || *group != CGID_DocHostCommandHandler) return OLECMDERR_E_UNKNOWNGROUP;
  if (command != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_NOTSUPPORTED;

  // The error's details are read from the page's current event object, as a
  // host that reports script errors would, and then dropped: the page's
  // scripts keep running and no dialog is shown.
  HRESULT hr = E_INVALIDARG;
  IUnknown* carried = nullptr;
  // Both types can be read through punkVal, as the two pointers share one place in the VARIANT and
  // IDispatch derives from IUnknown. With any other type carried stays null, the query fails and
  // hr keeps E_INVALIDARG.
  if (in && (in->vt == VT_UNKNOWN || in->vt == VT_DISPATCH)) carried = in->punkVal;
  if (auto* document = Query<IHTMLDocument2>(carried, IID_IHTMLDocument2)) {
    IHTMLWindow2* window = nullptr;
    hr = document->get_parentWindow(&window);
    if (SUCCEEDED(hr) && window) {
      IHTMLEventObj* event = nullptr;
      hr = window->get_event(&event);
      if (SUCCEEDED(hr) && event) {
        static const OLECHAR* const kNames[] = {_T("errorLine"), _T("errorCharacter"), _T("errorCode"), _T("errorMessage"),
                                                _T("errorUrl")};
        for (const OLECHAR* name : kNames) {
          CDuiString copy(name);
          // GetIDsOfNames takes names through a non-const pointer, so it is given a copy and not
          // the literal.
          LPOLESTR names[] = {const_cast<LPOLESTR>(copy.GetData())};
          DISPID id = DISPID_UNKNOWN;
          hr = event->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
          // A detail the event does not know is skipped. As hr is overwritten on each pass, the
          // result after the loop is that of the last name, errorUrl.
          if (FAILED(hr)) continue;
          DISPPARAMS none{nullptr, nullptr, 0, 0};
          VARIANT value;
          ::VariantInit(&value);
          hr = event->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
          ::VariantClear(&value);
        }
        event->Release();
      } else if (SUCCEEDED(hr)) {
        // The call succeeded but gave no object. Without this line the S_OK would be passed on
        // although no detail was read; the missing window below is treated alike.
        hr = E_FAIL;
      }
      window->Release();
    } else if (SUCCEEDED(hr)) {
      hr = E_FAIL;
    }
    document->Release();
  }
  if (out) {
    ::VariantInit(out);
    // Set however the reading above went, since this value, and not hr, tells the engine to go on
    // running the page's scripts.
    out->vt = VT_BOOL;
    out->boolVal = VARIANT_TRUE;
  }
  return hr;
}

// ---- IDispatch: events -------------------------------------------------------------------

HRESULT CWebBrowserUI::GetTypeInfoCount(UINT* count) {
  // Zero says that no type information exists; the engine does without it, because the event ids
  // are fixed by DWebBrowserEvents2.
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CWebBrowserUI::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT CWebBrowserUI::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT CWebBrowserUI::Invoke(DISPID id, REFIID iid, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                              UINT*) {
  if (iid != IID_NULL) return E_INVALIDARG;
  // Arguments arrive in reverse order: arg(0) is the event's first one.
  const UINT count = params && params->rgvarg ? params->cArgs : 0;
  // With seven arguments arg(0) is rgvarg[6] and arg(6) is rgvarg[0]. An index of count or more
  // would wrap below zero and read outside the array, so each case tests count before its first
  // use of arg.
  auto arg = [&](UINT index) -> VARIANTARG& { return params->rgvarg[count - 1 - index]; };
  VARIANT_BOOL cancelStandIn = VARIANT_FALSE;
  IDispatch* dispatchStandIn = nullptr;

  switch (id) {
    case DISPID_BEFORENAVIGATE2:
      // An event with fewer arguments than expected is acknowledged but not passed on. The last
      // index used below is 6, hence at least 7.
      if (m_pWebBrowserEventHandler && count >= 7) {
        VARIANT* url = RefVariant(arg(1));
        VARIANT* flags = RefVariant(arg(2));
        VARIANT* target = RefVariant(arg(3));
        VARIANT* postData = RefVariant(arg(4));
        VARIANT* headers = RefVariant(arg(5));
        VARIANT_BOOL* cancel = RefBool(arg(6), &cancelStandIn);
        m_pWebBrowserEventHandler->BeforeNavigate2(Dispatch(arg(0)), url, flags, target, postData, headers, cancel);
      }
      return S_OK;
    case DISPID_NAVIGATECOMPLETE2:
      // A navigation can bring a new document that knows nothing of the UI handler, so it is
      // installed each time. It has to happen before the handler is called, as this object may be
      // gone afterwards.
      InstallUIHandler();
      if (m_pWebBrowserEventHandler && count >= 2) {
        VARIANT* url = RefVariant(arg(1));
        // The handler may end the window and with it this control, so the
        // name is copied first and nothing of this object is used after.
        const CDuiString name = GetName();
        m_pWebBrowserEventHandler->NavigateComplete2(Dispatch(arg(0)), url, name);
      }
      return S_OK;
    case DISPID_DOCUMENTCOMPLETE:
      // The body to be styled can be relied on only now, not at NavigateComplete2. The event also
      // comes for frames; StylePage then sets the same values on the top document again.
      StylePage();
      return S_OK;
    case DISPID_NAVIGATEERROR:
      if (m_pWebBrowserEventHandler && count >= 5) {
        VARIANT* url = RefVariant(arg(1));
        VARIANT* target = RefVariant(arg(2));
        VARIANT* status = RefVariant(arg(3));
        VARIANT_BOOL* cancel = RefBool(arg(4), &cancelStandIn);
        m_pWebBrowserEventHandler->NavigateError(Dispatch(arg(0)), url, target, status, cancel);
      }
      return S_OK;
    case DISPID_NEWWINDOW3:
      if (m_pWebBrowserEventHandler && count >= 5) {
        VARIANT_BOOL* cancel = RefBool(arg(1), &cancelStandIn);
        m_pWebBrowserEventHandler->NewWindow3(RefDispatch(arg(0), &dispatchStandIn), cancel,
                                              static_cast<DWORD>(Long(arg(2))), String(arg(3)), String(arg(4)));
      }
      return S_OK;
    case DISPID_COMMANDSTATECHANGE:
      if (m_pWebBrowserEventHandler && count >= 2)
        m_pWebBrowserEventHandler->CommandStateChange(Long(arg(0)), static_cast<VARIANT_BOOL>(Long(arg(1))));
      return S_OK;
    case DISPID_STATUSTEXTCHANGE:
      return S_OK;
    case DISPID_AMBIENT_DLCONTROL:
      // Images and videos load, background sounds do not; scripts and
      // embedded controls stay on.
      if (result) {
        ::VariantInit(result);
        result->vt = VT_I4;
        result->lVal = DLCTL_DLIMAGES | DLCTL_VIDEOS;
      }
      return S_OK;
    default:
      // For an ambient property this reply makes the engine use its own default.
      return DISP_E_MEMBERNOTFOUND;
  }
}

// The caller releases the result. Null means no browser, a failed call or no document yet, and
// Query accepts it, so callers need no test of their own before querying.
IDispatch* CWebBrowserUI::TopDocument() {
  if (!m_pWebBrowser2) return nullptr;
  IDispatch* document = nullptr;
  if (FAILED(m_pWebBrowser2->get_Document(&document))) return nullptr;
  return document;
}

void CWebBrowserUI::InstallUIHandler() {
  IDispatch* document = TopDocument();
  // A document that is not HTML may lack ICustomDoc; it then keeps the engine's default interface.
  if (auto* custom = Query<ICustomDoc>(document, IID_ICustomDoc)) {
    custom->SetUIHandler(static_cast<IDocHostUIHandler*>(this));
    custom->Release();
  }
  if (document) document->Release();
}

void CWebBrowserUI::StylePage() {
  IDispatch* top = TopDocument();
  auto* document = Query<IHTMLDocument2>(top, IID_IHTMLDocument2);
  // The queried interface holds a reference of its own, so this one can go before the early return
  // below.
  if (top) top->Release();
  if (!document) return;
  IHTMLElement* body = nullptr;
  if (SUCCEEDED(document->get_body(&body)) && body) {
    if (auto* bodyElement = Query<IHTMLBodyElement>(body, IID_IHTMLBodyElement)) {
      // Scroll bars are switched off twice, by the body's scroll attribute here and by its
      // overflow style below; the two belong to different interfaces, and one missing does not
      // prevent the other.
      PutText<IHTMLBodyElement>(bodyElement, &IHTMLBodyElement::put_scroll, _T("no"));
      bodyElement->Release();
    }
    IHTMLStyle* style = nullptr;
    if (SUCCEEDED(body->get_style(&style)) && style) {
      PutText<IHTMLStyle>(style, &IHTMLStyle::put_overflow, _T("hidden"));
      PutText<IHTMLStyle>(style, &IHTMLStyle::put_border, _T("none"));
      PutText<IHTMLStyle>(style, &IHTMLStyle::put_borderStyle, _T("none"));
      style->Release();
    }
    body->Release();
  }
  document->Release();
}

// ---- keys ------------------------------------------------------------------------------

LRESULT CWebBrowserUI::TranslateAccelerator(MSG* msg) {
  if (!m_pWebBrowser2) return E_NOTIMPL;
  // The range runs from WM_KEYDOWN to WM_KEYLAST and so includes key releases, characters and the
  // Alt variants; mouse and paint messages lie outside.
  if (!msg || msg->message < WM_KEYDOWN || msg->message > WM_KEYLAST) return S_FALSE;
  const HWND host = GetHostWindow();
  if (!host) return S_FALSE;
  // The focus usually sits in a window the engine created deep inside the host window, so the
  // parents are climbed until the host turns up. If the climb ends without it, the focus is
  // elsewhere and the key is not the page's.
  for (HWND h = ::GetFocus(); h; h = ::GetParent(h)) {
    if (h != host) continue;
    auto* active = Query<IOleInPlaceActiveObject>(m_pWebBrowser2, IID_IOleInPlaceActiveObject);
    if (!active) return S_FALSE;
    // S_OK means that the page used the key, for example Tab to move between links.
    const HRESULT hr = active->TranslateAccelerator(msg);
    active->Release();
    return hr;
  }
  return S_FALSE;
}

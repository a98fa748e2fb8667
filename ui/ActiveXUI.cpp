/*
 * Hosts a COM object inside a control of this UI. A class id starts creation at once or, when
 * creation is delayed, at the next SetPos; CreateControl drops the old object and DoCreateControl
 * builds, connects and activates the new one. The object calls back into the nested Site, which
 * answers from the owning control's window and rectangle. m_bCreated records that creation was
 * tried, not that it worked, so a class that fails is not tried again at every layout.
 * ReleaseControl undoes all of it and serves replacement, failure and destruction alike.
 */
#include "ui/ActiveXUI.h"

#include "ui/PaintManagerUI.h"
#include "ui/ValueParse.h"

// The client site the hosted object talks to, and its in-place site: the
// control's window and rectangle. It lives as long as its control;
// references the object holds keep no one alive.
class CActiveXUI::Site final : public IOleClientSite, public IOleInPlaceSite {
 public:
  explicit Site(CActiveXUI* owner) : m_pOwner(owner) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Both bases derive from IUnknown, and COM requires the same pointer for every query of it, so
    // it is always the IOleClientSite one.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
      *object = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleInPlaceSite || iid == IID_IOleWindow) {
      *object = static_cast<IOleInPlaceSite*>(this);
    } else {
      // Returns without reaching the AddRef below, so QueryHostInterface must itself add the
      // reference for anything it hands out.
      return m_pOwner->QueryHostInterface(iid, object);
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  // The count is only reported: m_pSite owns the site, so reaching 0 frees nothing. The test keeps
  // a surplus Release from wrapping the unsigned count.
  ULONG STDMETHODCALLTYPE Release() override { return m_refs > 0 ? --m_refs : 0; }

  // Nothing is stored or linked: the object lives in this window only.
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // The object lives in the window that holds the control, at the control's
  // rectangle; there is no frame with menus, toolbars or accelerators.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = m_pOwner->m_pManager ? m_pOwner->m_pManager->GetPaintWindow() : nullptr;
    return *window ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // The object asks this before it activates in place; S_OK permits it.
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
                           OLEINPLACEFRAMEINFO* frameInfo) override {
    if (!frame || !document || !position || !clip || !frameInfo) return E_POINTER;
    *frame = nullptr;
    *document = nullptr;
    *position = m_pOwner->m_rcItem;
    *clip = m_pOwner->m_rcItem;
    frameInfo->fMDIApp = FALSE;
    // The result is not needed: without a manager the frame window becomes null and the call still
    // succeeds.
    GetWindow(&frameInfo->hwndFrame);
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  // The control decides where the object goes (SetObjectRects at every layout).
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

 private:
  CActiveXUI* m_pOwner;
  ULONG m_refs = 0;
};

bool ParseClsid(LPCWSTR text, CLSID* out) {
  if (!text || !out) return false;
  // A leading brace means a class id in its text form; anything else is looked up as a ProgID.
  const HRESULT hr = text[0] == _T('{') ? ::CLSIDFromString(text, out) : ::CLSIDFromProgID(text, out);
  return SUCCEEDED(hr);
}

CActiveXUI::CActiveXUI() : m_pSite(std::make_unique<Site>(this)) {}

// The object is released in the body because m_pSite, a member, is destroyed only afterwards;
// calls the object makes to its site while closing still find it.
CActiveXUI::~CActiveXUI() {
  m_bCreated = false;
  ReleaseControl();
}

LPCWSTR CActiveXUI::GetClass() const { return _T("ActiveXUI"); }

// The pointer travels untyped, so a caller asking for "ActiveX" must cast it back to CActiveXUI.
LPVOID CActiveXUI::GetInterface(LPCWSTR name) {
  if (CDuiString(name) == _T("ActiveX")) return this;
  return CControlUI::GetInterface(name);
}

// The order of attributes matters: clsid creates the object at once unless the delay is already
// set, and setting the delay afterwards does not undo that.
void CActiveXUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const CDuiString n(name);
  if (n == _T("clsid")) {
    // At most 99 characters of the value are used.
    CLSID clsid{};
    if (ParseClsid(CDuiString(value).Left(99), &clsid)) SetClsid(clsid);
  } else if (n == _T("delaycreate")) {
    SetDelayCreate(ui::ParseBool(value));
  } else if (n == _T("modulename")) {
    SetModuleName(value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// True means that the id was accepted, not that an object exists. With delayed creation the
// previous object stays until the next SetPos replaces it.
bool CActiveXUI::SetClsid(const CLSID& clsid) {
  if (clsid == CLSID{}) return false;
  m_clsid = clsid;
  m_bCreated = false;
  if (!m_bDelayCreate) CreateControl();
  return true;
}

// Switching the delay off makes up for a creation still outstanding; switching it on leaves an
// existing object alone.
void CActiveXUI::SetDelayCreate(bool delay) {
  if (m_bDelayCreate == delay) return;
  m_bDelayCreate = delay;
  if (!delay && !m_bCreated && m_clsid != CLSID{}) CreateControl();
}

void CActiveXUI::SetPos(RECT rc, bool needInvalidate) {
  // The base class comes first so that m_rcItem is current, as creation activates the object at
  // that rectangle.
  CControlUI::SetPos(rc, needInvalidate);
  if (!m_bCreated) CreateControl();
  if (m_pInPlaceObject) m_pInPlaceObject->SetObjectRects(&m_rcItem, &m_rcItem);
}

void CActiveXUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  ApplyVisibility();
}

void CActiveXUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  ApplyVisibility();
}

// Both visibility setters end here, and IsVisible gives the combined answer. The window belongs to
// the object, which may have destroyed it, hence the IsWindow test.
void CActiveXUI::ApplyVisibility() {
  if (m_hwndHost && ::IsWindow(m_hwndHost)) ::ShowWindow(m_hwndHost, IsVisible() ? SW_SHOW : SW_HIDE);
}

// On success the caller holds a reference of its own and must release it.
HRESULT CActiveXUI::GetControl(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!m_pOleObject) return E_NOINTERFACE;
  return m_pOleObject->QueryInterface(iid, object);
}

bool CActiveXUI::CreateControl() {
  // Set before the work starts, so that a SetPos arriving while the object is being created does
  // not begin a second creation.
  m_bCreated = true;
  ReleaseControl();
  if (DoCreateControl()) return true;
  // DoCreateControl may give up with the object half connected; this takes it apart again.
  ReleaseControl();
  return false;
}

bool CActiveXUI::DoCreateControl() {
  // Linux has no in-process servers to load, so a module name changes
  // nothing: the class comes from the process's own class registry.
  IOleControl* control = nullptr;
  // The class must offer both IOleControl and IOleObject; only the second is kept, and the first
  // reference is given back at once.
  HRESULT hr = ::CoCreateInstance(m_clsid, nullptr, CLSCTX_ALL, IID_IOleControl, reinterpret_cast<void**>(&control));
  if (FAILED(hr) || !control) return false;
  hr = control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_pOleObject));
  control->Release();
  if (FAILED(hr) || !m_pOleObject) {
    m_pOleObject = nullptr;
    return false;
  }

  // Stays 0 if the object reports nothing, which means that the site is set after initialisation
  // and the object is visible at run time.
  DWORD status = 0;
  m_pOleObject->GetMiscStatus(DVASPECT_CONTENT, &status);
  // Some objects need their site during InitNew and say so with this flag; the others get it
  // afterwards.
  const bool siteFirst = (status & OLEMISC_SETCLIENTSITEFIRST) != 0;
  if (siteFirst) m_pOleObject->SetClientSite(m_pSite.get());
  IPersistStreamInit* persist = nullptr;
  // An object without this interface is accepted as it is, but one whose InitNew fails is given
  // up.
  if (SUCCEEDED(m_pOleObject->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) && persist) {
    hr = persist->InitNew();
    persist->Release();
    if (FAILED(hr)) return false;
  }
  if (!siteFirst) m_pOleObject->SetClientSite(m_pSite.get());
  if (FAILED(m_pOleObject->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&m_pViewObject))))
    m_pViewObject = nullptr;
  m_pOleObject->SetHostNames(_T("UIActiveX"), nullptr);

  bool active = false;
  if ((status & OLEMISC_INVISIBLEATRUNTIME) == 0) {
    const HWND parent = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
    hr = m_pOleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_pSite.get(), 0, parent, &m_rcItem);
    active = SUCCEEDED(hr);
    if (active &&
        SUCCEEDED(m_pOleObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject))) &&
        m_pInPlaceObject) {
      HWND window = nullptr;
      // Without a window of its own the object leaves m_hwndHost null, and ApplyVisibility then
      // does nothing.
      if (SUCCEEDED(m_pInPlaceObject->GetWindow(&window))) m_hwndHost = window;
    } else {
      m_pInPlaceObject = nullptr;
    }
    // Activation may have shown the window although the control is already hidden.
    if (active && !IsVisible()) ApplyVisibility();
  } else {
    // An object that is invisible at run time is never activated; it counts as created if it can
    // be drawn through IViewObject.
    active = m_pViewObject != nullptr;
  }

  IObjectWithSite* withSite = nullptr;
  if (SUCCEEDED(m_pOleObject->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite))) && withSite) {
    // The cast picks one of the site's two IUnknown bases; without it the conversion would be
    // ambiguous.
    withSite->SetSite(static_cast<IOleClientSite*>(m_pSite.get()));
    withSite->Release();
  }
  return active;
}

HRESULT CActiveXUI::QueryHostInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

void CActiveXUI::ReleaseControl() {
  // Cleared first, so that a visibility change during the shutdown does not reach a window that is
  // going away.
  m_hwndHost = nullptr;
  // Makes repeated calls harmless; CreateControl calls this before an attempt and again after a
  // failed one.
  if (!m_pOleObject) return;
  IObjectWithSite* withSite = nullptr;
  if (SUCCEEDED(m_pOleObject->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite))) && withSite) {
    withSite->SetSite(nullptr);
    withSite->Release();
  }
  // Closed while the client site is still set, so the object can notify it; only then is the site
  // taken away.
  m_pOleObject->Close(OLECLOSE_NOSAVE);
  m_pOleObject->SetClientSite(nullptr);
  if (m_pInPlaceObject) m_pInPlaceObject->Release();
  if (m_pViewObject) m_pViewObject->Release();
  m_pInPlaceObject = nullptr;
  m_pViewObject = nullptr;
  // The member is emptied before the last Release, so code run by that release finds no object
  // through GetControl instead of a dying one.
  IOleObject* object = m_pOleObject;
  m_pOleObject = nullptr;
  object->Release();
}

// The web browser engine behind the kit's browser control (CWebBrowserUI):
// the Windows WebBrowser control's interfaces with their Windows names, ids,
// dispatch ids and argument orders, reduced to what the host calls. The
// program registers the WebKitGTK engine under CLSID_WebBrowser, the tests a
// scripted one (platform::RegisterComClass).
//
// ---- What an engine implements and how the host uses it ----------------------
//
// Everything happens on the UI thread. The engine raises its events and asks
// its host questions synchronously, from inside its own processing.
//
// The browser object answers QueryInterface for IUnknown, IOleControl,
// IOleObject, IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject,
// IPersistStreamInit, IObjectWithSite, IConnectionPointContainer, IDispatch
// and IWebBrowser2 (all one object).
//
// Creation, by the host, in this order:
//   1. CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_ALL, IID_IOleControl).
//   2. IOleObject::GetMiscStatus(DVASPECT_CONTENT). With
//      OLEMISC_SETCLIENTSITEFIRST the host calls SetClientSite(site) before
//      InitNew, otherwise after it. An engine must not answer
//      OLEMISC_INVISIBLEATRUNTIME.
//   3. IPersistStreamInit::InitNew(); a failure ends the creation.
//   4. IOleObject::SetHostNames(u"UIActiveX", nullptr).
//   5. IOleObject::DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, parent,
//      &rect). parent is the skinned window that holds the control, rect the
//      control's rectangle in parent's client coordinates. The engine creates
//      its own window here: CreateWindowExW(0, <its class>, ..., WS_CHILD |
//      WS_VISIBLE, rect.left, rect.top, width, height, parent, ...), and
//      answers S_OK once that window exists. A failure ends the creation.
//   6. IOleInPlaceObject::GetWindow(&hwnd): the engine's window, which the host
//      keeps as "the browser's host window" (visibility, key translation).
//   7. IObjectWithSite::SetSite(site).
//   8. QueryInterface(IID_IWebBrowser2); with auto navigation,
//      Navigate2("about:blank") then Navigate2(home page).
//   9. FindConnectionPoint(DIID_DWebBrowserEvents2) and Advise(sink); the
//      sink answers QueryInterface for DIID_DWebBrowserEvents2 and IDispatch. Events
//      raised before this reach nobody. An engine should raise BeforeNavigate2
//      for a Navigate2 call synchronously, before it starts loading, and honour
//      its Cancel; everything later arrives as the load proceeds.
//
// Placement and visibility:
//   - IOleInPlaceObject::SetObjectRects(position, clip) on every layout of the
//     control: the engine moves its window to position (client coordinates of
//     the parent) with SetWindowPos / MoveWindow.
//   - The host shows and hides the engine's window with ShowWindow(hwnd,
//     SW_SHOW / SW_HIDE); the engine follows its window's state (WM_SHOWWINDOW,
//     IsWindowVisible), also when its parent is hidden or moved.
//   - The engine's window (or a window inside it) takes the keyboard focus
//     (SetFocus) when the page is clicked, so that the host's key translation
//     recognises keys meant for the page.
//
// The host's site (IOleClientSite) answers QueryInterface for IUnknown,
// IOleClientSite, IDispatch (ambient properties: Invoke(DISPID_AMBIENT_DLCONTROL,
// IID_NULL, 0, DISPATCH_PROPERTYGET, &no arguments, &result) gives VT_I4
// DLCTL_DLIMAGES | DLCTL_VIDEOS), IDocHostUIHandler, IOleCommandTarget and
// IServiceProvider.
//
// Events: the sink's IDispatch::Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD,
// &params, nullptr, nullptr, nullptr). params.rgvarg holds the arguments in
// reverse order (rgvarg[0] is the last); "frame" is the IDispatch of the
// top-level browser (this object) for the page, or of a distinct object for a
// frame:
//   BeforeNavigate2 (250)   frame VT_DISPATCH, URL, Flags, TargetFrameName,
//                           PostData, Headers (each VT_BYREF|VT_VARIANT; the URL
//                           variant holds a VT_BSTR), Cancel VT_BYREF|VT_BOOL.
//                           VARIANT_TRUE in *Cancel after the call: do not go.
//   NavigateComplete2 (252) frame VT_DISPATCH, URL VT_BYREF|VT_VARIANT.
//   DocumentComplete (259)  frame VT_DISPATCH, URL VT_BYREF|VT_VARIANT.
//   NavigateError (271)     frame VT_DISPATCH, URL, TargetFrameName, StatusCode
//                           (each VT_BYREF|VT_VARIANT; StatusCode holds VT_I4),
//                           Cancel VT_BYREF|VT_BOOL (VARIANT_TRUE: no error page).
//   NewWindow3 (273)        ppDisp VT_BYREF|VT_DISPATCH, Cancel VT_BYREF|VT_BOOL,
//                           dwFlags VT_I4, bstrUrlContext VT_BSTR, bstrUrl VT_BSTR.
//                           Not cancelled and *ppDisp still null: the engine
//                           opens the page in a top-level window of its own.
//   CommandStateChange (105) Command VT_I4, Enable VT_BOOL.
//   StatusTextChange (102)  Text VT_BSTR.
//   ProgressChange (108)    Progress VT_I4, ProgressMax VT_I4.
//
// Documents: IWebBrowser2::get_Document answers the IDispatch of the current
// top-level document (null and S_FALSE while there is none). It answers
// QueryInterface for IHTMLDocument2 and ICustomDoc.
//   - ICustomDoc::SetUIHandler(handler): the document keeps a reference and
//     from then on asks handler its host questions: ShowContextMenu when the
//     user asks for a context menu (S_OK: show none), GetHostInfo
//     (DOCHOSTUIFLAG_SCROLL_NO: no scroll bars; DOCHOSTUIFLAG_NO3DBORDER),
//     TranslateUrl before loading a URL, and so on. Before that the engine
//     may ask the site (QueryInterface for IDocHostUIHandler), which answers
//     the same object.
//   - The page styling after DocumentComplete: get_body, then
//     IHTMLBodyElement::put_scroll(u"no") and IHTMLElement::get_style with
//     IHTMLStyle::put_overflow(u"hidden"), put_border(u"none"),
//     put_borderStyle(u"none"): the engine applies them to the page's body.
//   - get_title: the document's title (the caller frees the BSTR).
//   - get_parentWindow -> IHTMLWindow2::get_event: the event object of the
//     script error being reported, an IDispatch with the properties
//     "errorLine", "errorCharacter", "errorCode", "errorMessage", "errorUrl"
//     (GetIDsOfNames, then Invoke with DISPATCH_PROPERTYGET).
//
// Script errors: the engine asks the UI handler (QueryInterface for
// IOleCommandTarget) Exec(&CGID_DocHostCommandHandler,
// OLECMDID_SHOWSCRIPTERROR, OLECMDEXECOPT_DODEFAULT, &in, &out) with the
// document in `in` (VT_UNKNOWN or VT_DISPATCH). The host answers `out`
// VT_BOOL VARIANT_TRUE: keep running the page's scripts, show no dialog.
//
// Downloads: the engine asks the UI handler (QueryInterface for
// IServiceProvider) QueryService(SID_SDownloadManager, IID_IDownloadManager)
// and calls Download with its eight arguments; S_OK means the host took the
// download and the engine does nothing more with it.
//
// Keys: for a key message while the focus is inside the engine's window, the
// host calls IOleInPlaceActiveObject::TranslateAccelerator(msg); S_OK means
// the engine consumed it, S_FALSE that the message is dispatched as usual.
//
// Teardown, by the host, in this order: IConnectionPoint::Unadvise(cookie),
// IObjectWithSite::SetSite(nullptr), IOleObject::Close(OLECLOSE_NOSAVE),
// IOleObject::SetClientSite(nullptr), then every reference released. In
// Close the engine stops loading, raises no further events, asks the host
// nothing more (it drops the UI handler its documents hold) and destroys its
// window if it still exists: the parent window may already have been
// destroyed, and its child windows with it (IsWindow tells). The host's
// objects may be gone after teardown.
#pragma once

#include "platform/oaidl.h"
#include "platform/ole.h"

extern const CLSID CLSID_WebBrowser;
extern const IID IID_IWebBrowser2;
extern const IID DIID_DWebBrowserEvents2;
extern const IID IID_IDocHostUIHandler;
extern const IID IID_ICustomDoc;
extern const IID IID_IDownloadManager;
extern const GUID SID_SDownloadManager;
extern const GUID CGID_DocHostCommandHandler;
extern const IID IID_IHTMLDocument2;
extern const IID IID_IHTMLElement;
extern const IID IID_IHTMLBodyElement;
extern const IID IID_IHTMLStyle;
extern const IID IID_IHTMLWindow2;
extern const IID IID_IHTMLEventObj;

// ---- DWebBrowserEvents2 dispatch ids ---------------------------------------------
constexpr DISPID DISPID_STATUSTEXTCHANGE = 102;
constexpr DISPID DISPID_COMMANDSTATECHANGE = 105;
constexpr DISPID DISPID_PROGRESSCHANGE = 108;
constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252;
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;
constexpr DISPID DISPID_NAVIGATEERROR = 271;
constexpr DISPID DISPID_NEWWINDOW3 = 273;

// The ambient property through which a host limits what pages download.
constexpr DISPID DISPID_AMBIENT_DLCONTROL = -5512;
constexpr LONG DLCTL_DLIMAGES = 0x10;
constexpr LONG DLCTL_VIDEOS = 0x20;
constexpr LONG DLCTL_BGSOUNDS = 0x40;

// ---- the browser ---------------------------------------------------------------------
struct IWebBrowser2 : IDispatch {
  // URL is a VT_BSTR (or VT_BYREF|VT_VARIANT to one); the other arguments may
  // be null or VT_EMPTY.
  virtual HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                            VARIANT* headers) = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT get_Document(IDispatch** document) = 0;

 protected:
  ~IWebBrowser2() = default;
};

// ---- host questions ---------------------------------------------------------------
constexpr DWORD DOCHOSTUIFLAG_NO3DBORDER = 0x4;
constexpr DWORD DOCHOSTUIFLAG_SCROLL_NO = 0x8;
constexpr DWORD DOCHOSTUIDBLCLK_DEFAULT = 0;

struct DOCHOSTUIINFO {
  ULONG cbSize;
  DWORD dwFlags;
  DWORD dwDoubleClick;
  OLECHAR* pchHostCss;
  OLECHAR* pchHostNS;
};

// The host's answers about its user interface, asked by the document.
struct IDocHostUIHandler : IUnknown {
  virtual HRESULT ShowContextMenu(DWORD id, POINT* point, IUnknown* commandTarget, IDispatch* object) = 0;
  virtual HRESULT GetHostInfo(DOCHOSTUIINFO* info) = 0;
  virtual HRESULT ShowUI(DWORD id, IOleInPlaceActiveObject* activeObject, IOleCommandTarget* commandTarget,
                         IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) = 0;
  virtual HRESULT HideUI() = 0;
  virtual HRESULT UpdateUI() = 0;
  virtual HRESULT EnableModeless(BOOL enable) = 0;
  virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
  virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
  virtual HRESULT ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) = 0;
  virtual HRESULT TranslateAccelerator(LPMSG msg, const GUID* group, DWORD command) = 0;
  virtual HRESULT GetOptionKeyPath(LPOLESTR* key, DWORD reserved) = 0;
  virtual HRESULT GetDropTarget(IDropTarget* dropTarget, IDropTarget** replacement) = 0;
  virtual HRESULT GetExternal(IDispatch** external) = 0;
  virtual HRESULT TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* translated) = 0;
  virtual HRESULT FilterDataObject(IDataObject* object, IDataObject** replacement) = 0;

 protected:
  ~IDocHostUIHandler() = default;
};

struct ICustomDoc : IUnknown {
  virtual HRESULT SetUIHandler(IDocHostUIHandler* handler) = 0;

 protected:
  ~ICustomDoc() = default;
};

struct IDownloadManager : IUnknown {
  virtual HRESULT Download(IMoniker* moniker, IBindCtx* bindContext, DWORD bindVerb, LONG bindFlags,
                           BINDINFO* bindInfo, LPCOLESTR headers, LPCOLESTR redirect, UINT codePage) = 0;

 protected:
  ~IDownloadManager() = default;
};

// ---- the document ---------------------------------------------------------------------
struct IHTMLStyle : IDispatch {
  virtual HRESULT put_overflow(BSTR value) = 0;
  virtual HRESULT put_border(BSTR value) = 0;
  virtual HRESULT put_borderStyle(BSTR value) = 0;

 protected:
  ~IHTMLStyle() = default;
};

struct IHTMLElement : IDispatch {
  virtual HRESULT get_style(IHTMLStyle** style) = 0;

 protected:
  ~IHTMLElement() = default;
};

struct IHTMLBodyElement : IDispatch {
  virtual HRESULT put_scroll(BSTR value) = 0;

 protected:
  ~IHTMLBodyElement() = default;
};

// A script event; its properties are read through IDispatch.
struct IHTMLEventObj : IDispatch {
 protected:
  ~IHTMLEventObj() = default;
};

struct IHTMLWindow2 : IDispatch {
  virtual HRESULT get_event(IHTMLEventObj** event) = 0;

 protected:
  ~IHTMLWindow2() = default;
};

struct IHTMLDocument2 : IDispatch {
  virtual HRESULT get_body(IHTMLElement** body) = 0;
  virtual HRESULT get_title(BSTR* title) = 0;
  virtual HRESULT get_parentWindow(IHTMLWindow2** window) = 0;

 protected:
  ~IHTMLDocument2() = default;
};

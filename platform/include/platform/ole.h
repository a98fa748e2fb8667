// The OLE embedding subset the browser control uses to host its engine:
// the client site, the object, in-place activation, persistence, sites,
// connection points, command targets and service providers. Only the methods
// the system calls are declared; the interface ids are the Windows ones.
#pragma once

#include "platform/oaidl.h"

using REFGUID = const GUID&;
using LPMSG = MSG*;
using LPCRECT = const RECT*;

extern const IID IID_IOleClientSite;
extern const IID IID_IOleObject;
extern const IID IID_IOleWindow;
extern const IID IID_IOleInPlaceSite;
extern const IID IID_IOleInPlaceObject;
extern const IID IID_IOleInPlaceActiveObject;
extern const IID IID_IOleControl;
extern const IID IID_IPersistStreamInit;
extern const IID IID_IViewObject;
extern const IID IID_IObjectWithSite;
extern const IID IID_IConnectionPointContainer;
extern const IID IID_IConnectionPoint;
extern const IID IID_IOleCommandTarget;
extern const IID IID_IServiceProvider;

// ---- class ids ----------------------------------------------------------------
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
// Reads "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (hex digits of either case);
// anything else answers CO_E_CLASSSTRING.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
// Looks a program id up among the classes this process knows
// ("Shell.Explorer.2" is the web browser); unknown ids answer
// CO_E_CLASSSTRING.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

// ---- the object and its site ----------------------------------------------------
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;

// The container's side of an embedded object. The object reaches the
// container's services (host questions, commands, services, ambient
// properties) through QueryInterface on the site. Its own methods are for
// stored and linked objects; the engines here do not ask them.
struct IMoniker;
struct IOleContainer;

struct IOleClientSite : IUnknown {
  virtual HRESULT SaveObject() = 0;
  virtual HRESULT GetMoniker(DWORD assign, DWORD whichMoniker, IMoniker** moniker) = 0;
  virtual HRESULT GetContainer(IOleContainer** container) = 0;
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(BOOL show) = 0;
  virtual HRESULT RequestNewObjectLayout() = 0;

 protected:
  ~IOleClientSite() = default;
};

struct IOleObject : IUnknown {
  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  virtual HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) = 0;
  virtual HRESULT Close(DWORD saveOption) = 0;
  // OLEIVERB_INPLACEACTIVATE: the object shows itself inside parent at
  // position (client coordinates of parent).
  virtual HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent,
                         LPCRECT position) = 0;
  virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;

 protected:
  ~IOleObject() = default;
};

// Marks an object as a control; the host asks for it at creation.
struct IOleControl : IUnknown {
 protected:
  ~IOleControl() = default;
};

struct IOleWindow : IUnknown {
  virtual HRESULT GetWindow(HWND* window) = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;

 protected:
  ~IOleWindow() = default;
};

struct IOleInPlaceObject : IOleWindow {
  virtual HRESULT InPlaceDeactivate() = 0;
  // position and clip in client coordinates of the parent window.
  virtual HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) = 0;

 protected:
  ~IOleInPlaceObject() = default;
};

struct IOleInPlaceActiveObject : IOleWindow {
  // S_OK: the message was an accelerator and has been handled; S_FALSE: it
  // was not, the caller dispatches it.
  virtual HRESULT TranslateAccelerator(LPMSG msg) = 0;

 protected:
  ~IOleInPlaceActiveObject() = default;
};

struct IPersistStreamInit : IUnknown {
  virtual HRESULT InitNew() = 0;

 protected:
  ~IPersistStreamInit() = default;
};

// Asked for only to tell whether an object invisible at run time can be
// shown by its container.
struct IViewObject : IUnknown {
 protected:
  ~IViewObject() = default;
};

struct IObjectWithSite : IUnknown {
  virtual HRESULT SetSite(IUnknown* site) = 0;

 protected:
  ~IObjectWithSite() = default;
};

// Opaque here: the browser passes them to its host unchanged.
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;

struct OLEINPLACEFRAMEINFO {
  UINT cb;
  BOOL fMDIApp;
  HWND hwndFrame;
  void* haccel;
  UINT cAccelEntries;
};

// The container's side of in-place activation: the window the object lives
// in and its place there. An object that takes its window and rectangle
// from DoVerb does not ask.
struct IOleInPlaceSite : IOleWindow {
  virtual HRESULT CanInPlaceActivate() = 0;
  virtual HRESULT OnInPlaceActivate() = 0;
  virtual HRESULT OnUIActivate() = 0;
  virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                   LPRECT clip, OLEINPLACEFRAMEINFO* frameInfo) = 0;
  virtual HRESULT Scroll(SIZE extent) = 0;
  virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
  virtual HRESULT OnInPlaceDeactivate() = 0;
  virtual HRESULT DiscardUndoState() = 0;
  virtual HRESULT DeactivateAndUndo() = 0;
  virtual HRESULT OnPosRectChange(LPCRECT position) = 0;

 protected:
  ~IOleInPlaceSite() = default;
};
struct IDropTarget;
struct IDataObject;
struct IBindCtx;
struct BINDINFO;
struct OLECMDTEXT;

// ---- connection points ---------------------------------------------------------------
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202);

struct IConnectionPoint : IUnknown {
  // The connection point keeps a reference to sink until Unadvise; cookies
  // are never 0.
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;

 protected:
  ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

// ---- commands and services ----------------------------------------------------------
constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = static_cast<HRESULT>(0x80040100);
constexpr HRESULT OLECMDERR_E_UNKNOWNGROUP = static_cast<HRESULT>(0x80040104);
constexpr DWORD OLECMDID_SHOWSCRIPTERROR = 40;
constexpr DWORD OLECMDEXECOPT_DODEFAULT = 0;

struct OLECMD {
  ULONG cmdID;
  DWORD cmdf;
};

struct IOleCommandTarget : IUnknown {
  virtual HRESULT QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) = 0;
  virtual HRESULT Exec(const GUID* group, DWORD command, DWORD options, VARIANT* in, VARIANT* out) = 0;

 protected:
  ~IOleCommandTarget() = default;
};

struct IServiceProvider : IUnknown {
  virtual HRESULT QueryService(REFGUID service, REFIID riid, void** object) = 0;

 protected:
  ~IServiceProvider() = default;
};

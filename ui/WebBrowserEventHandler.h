// CWebBrowserEventHandler: what a window that holds a browser control hears
// from it. The first six operations are the browser's events; the other
// sixteen answer the engine's questions about the host's user interface, and
// their HRESULT goes back to the engine unchanged. A window derives from it
// beside WindowImplBase and replaces the operations it cares about; every
// other one keeps the answer below.
//
// Arguments passed as references to pointers point into the engine's event:
// setting *Cancel to VARIANT_TRUE cancels the navigation.
#pragma once

#include "platform/webbrowser.h"

class CWebBrowserEventHandler {
 public:
  // Before every navigation of the page or of one of its frames; url holds a
  // VT_BSTR.
  virtual void BeforeNavigate2(IDispatch* pDisp, VARIANT*& url, VARIANT*& Flags, VARIANT*& TargetFrameName,
                               VARIANT*& PostData, VARIANT*& Headers, VARIANT_BOOL*& Cancel) {
    (void)pDisp, (void)url, (void)Flags, (void)TargetFrameName, (void)PostData, (void)Headers, (void)Cancel;
  }
  // A navigation failed; the engine shows its own error page unless
  // cancelled.
  virtual void NavigateError(IDispatch* pDisp, VARIANT*& url, VARIANT*& TargetFrameName, VARIANT*& StatusCode,
                             VARIANT_BOOL*& Cancel) {
    (void)pDisp, (void)url, (void)TargetFrameName, (void)StatusCode, (void)Cancel;
  }
  // A navigation of the page or of a frame has completed; name is the
  // control's name, valid during the call only.
  virtual void NavigateComplete2(IDispatch* pDisp, VARIANT*& url, LPCWSTR name) {
    (void)pDisp, (void)url, (void)name;
  }
  // Never called: the control does not pass progress on.
  virtual void ProgressChange(LONG nProgress, LONG nProgressMax) { (void)nProgress, (void)nProgressMax; }
  // The page asks for a new window. Left alone, the engine opens the page in
  // a browser window of its own.
  virtual void NewWindow3(IDispatch** pDisp, VARIANT_BOOL*& Cancel, DWORD dwFlags, BSTR bstrUrlContext,
                          BSTR bstrUrl) {
    (void)pDisp, (void)Cancel, (void)dwFlags, (void)bstrUrlContext, (void)bstrUrl;
  }
  virtual void CommandStateChange(LONG Command, VARIANT_BOOL Enable) { (void)Command, (void)Enable; }

  // S_OK claims the menu as shown: pages get no context menu.
  virtual HRESULT ShowContextMenu(DWORD dwID, POINT* pptPosition, IUnknown* pCommandTarget,
                                  IDispatch* pDispatchObjectHit) {
    (void)dwID, (void)pptPosition, (void)pCommandTarget, (void)pDispatchObjectHit;
    return S_OK;
  }
  // Never called: the control answers this question itself.
  virtual HRESULT GetHostInfo(DOCHOSTUIINFO* pInfo) {
    if (pInfo) pInfo->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
    return S_OK;
  }
  virtual HRESULT ShowUI(DWORD dwID, IOleInPlaceActiveObject* pActiveObject, IOleCommandTarget* pCommandTarget,
                         IOleInPlaceFrame* pFrame, IOleInPlaceUIWindow* pDoc) {
    (void)dwID, (void)pActiveObject, (void)pCommandTarget, (void)pFrame, (void)pDoc;
    return S_FALSE;
  }
  virtual HRESULT HideUI() { return S_OK; }
  virtual HRESULT UpdateUI() { return S_OK; }
  virtual HRESULT EnableModeless(BOOL fEnable) {
    (void)fEnable;
    return S_OK;
  }
  virtual HRESULT OnDocWindowActivate(BOOL fActivate) {
    (void)fActivate;
    return S_OK;
  }
  virtual HRESULT OnFrameWindowActivate(BOOL fActivate) {
    (void)fActivate;
    return S_OK;
  }
  virtual HRESULT ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) {
    (void)prcBorder, (void)pUIWindow, (void)fFrameWindow;
    return S_OK;
  }
  // S_FALSE: the engine handles its own accelerators.
  virtual HRESULT TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) {
    (void)lpMsg, (void)pguidCmdGroup, (void)nCmdID;
    return S_FALSE;
  }
  // No key path: the engine keeps its default settings.
  virtual HRESULT GetOptionKeyPath(LPOLESTR* pchKey, DWORD dwReserved) {
    (void)dwReserved;
    if (pchKey) *pchKey = nullptr;
    return S_OK;
  }
  virtual HRESULT GetDropTarget(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) {
    (void)pDropTarget, (void)ppDropTarget;
    return E_NOTIMPL;
  }
  virtual HRESULT GetExternal(IDispatch** ppDispatch) {
    (void)ppDispatch;
    return E_NOTIMPL;
  }
  // No translation: URLs are used as they are.
  virtual HRESULT TranslateUrl(DWORD dwTranslate, LPWSTR pchURLIn, LPWSTR* ppchURLOut) {
    (void)dwTranslate, (void)pchURLIn;
    if (ppchURLOut) *ppchURLOut = nullptr;
    return S_OK;
  }
  virtual HRESULT FilterDataObject(IDataObject* pDO, IDataObject** ppDORet) {
    (void)pDO;
    if (ppDORet) *ppDORet = nullptr;
    return S_OK;
  }
  // S_OK: the download counts as done by the host, so nothing is downloaded.
  virtual HRESULT Download(IMoniker* pmk, IBindCtx* pbc, DWORD dwBindVerb, LONG grfBINDF, BINDINFO* pBindInfo,
                           LPCOLESTR pszHeaders, LPCOLESTR pszRedir, UINT uiCP) {
    (void)pmk, (void)pbc, (void)dwBindVerb, (void)grfBINDF, (void)pBindInfo, (void)pszHeaders, (void)pszRedir,
        (void)uiCP;
    return S_OK;
  }

 protected:
  ~CWebBrowserEventHandler() = default;
};

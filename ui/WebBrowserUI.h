// CWebBrowserUI: the layout's "WebBrowser" element, the host of the embedded
// web browser. It creates the browser at its first positioning, opens the
// home page, passes the browser's events to its window's event handler and
// imposes the host's policy on every page: no context menu, no scroll bars or
// border, no script error dialogs, no downloads.
//
// For the engine it is the UI handler (IDocHostUIHandler), the command target
// for script errors, the service provider of the download manager and the
// event sink (IDispatch); for its window it is a key-message translator. It
// counts references for the engine's sake, but the control lives exactly as
// long as its window's layout.
#pragma once

#include "platform/webbrowser.h"
#include "ui/ActiveXUI.h"
#include "ui/WebBrowserEventHandler.h"

class CWebBrowserUI : public CActiveXUI,
                      public IDocHostUIHandler,
                      public IServiceProvider,
                      public IOleCommandTarget,
                      public IDispatch,
                      public IDownloadManager,
                      public ITranslateAccelerator {
 public:
  CWebBrowserUI();
  ~CWebBrowserUI() override;

  LPCWSTR GetClass() const override;
  LPVOID GetInterface(LPCWSTR name) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;

  bool IsAutoNavigation() const { return m_bAutoNavi; }
  void SetAutoNavigation(bool autoNavi) { m_bAutoNavi = autoNavi; }
  const CDuiString& GetHomePage() const { return m_sHomePage; }
  // Matters only for the navigation at creation.
  void SetHomePage(LPCWSTR url) { m_sHomePage = url; }
  // A null handler, or the current one, changes nothing.
  void SetWebBrowserEventHandler(CWebBrowserEventHandler* handler);
  CWebBrowserEventHandler* GetWebBrowserEventHandler() const { return m_pWebBrowserEventHandler; }

  // The engine's browser with a reference the caller releases, or null while
  // no browser exists.
  IWebBrowser2* GetWebBrowser2();
  void Refresh();
  // Navigates the browser to url (nothing for null text or without a
  // browser).
  void Navigate2(LPCWSTR url);

  // ---- IUnknown ---------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // ---- IDocHostUIHandler ---------------------------------------------------------
  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD id, POINT* point, IUnknown* commandTarget, IDispatch* object) override;
  HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override;
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD id, IOleInPlaceActiveObject* activeObject, IOleCommandTarget* commandTarget,
                 IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) override;
  HRESULT STDMETHODCALLTYPE HideUI() override;
  HRESULT STDMETHODCALLTYPE UpdateUI() override;
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg, const GUID* group, DWORD command) override;
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget* dropTarget, IDropTarget** replacement) override;
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override;
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* translated) override;
  HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject* object, IDataObject** replacement) override;

  // ---- IServiceProvider: the download manager only ---------------------------------
  HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID iid, void** object) override;

  // ---- IOleCommandTarget: script errors ------------------------------------------
  HRESULT STDMETHODCALLTYPE QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) override;
  HRESULT STDMETHODCALLTYPE Exec(const GUID* group, DWORD command, DWORD options, VARIANT* in, VARIANT* out) override;

  // ---- IDispatch: the DWebBrowserEvents2 sink and the ambient properties ------------
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError) override;

  // ---- IDownloadManager ------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE Download(IMoniker* moniker, IBindCtx* bindContext, DWORD bindVerb, LONG bindFlags, BINDINFO* bindInfo,
                   LPCOLESTR headers, LPCOLESTR redirect, UINT codePage) override;

  // ---- ITranslateAccelerator: keys for the page ----------------------------------------
  // S_OK (0) when the browser consumed the key, S_FALSE when not, E_NOTIMPL
  // while no browser exists.
  LRESULT TranslateAccelerator(MSG* msg) override;

 protected:
  bool DoCreateControl() override;
  HRESULT QueryHostInterface(REFIID iid, void** object) override;
  void ReleaseControl() override;

 private:
  // The handler, or one that gives the default answers.
  CWebBrowserEventHandler& Handler();
  void ReleaseBrowser();
  IDispatch* TopDocument();
  void InstallUIHandler();
  void StylePage();

  bool m_bAutoNavi = false;
  CDuiString m_sHomePage;
  CWebBrowserEventHandler* m_pWebBrowserEventHandler = nullptr;
  IWebBrowser2* m_pWebBrowser2 = nullptr;
  DWORD m_dwCookie = 0;
  ULONG m_refs = 0;
};

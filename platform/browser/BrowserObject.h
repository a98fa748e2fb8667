// The web browser object of CLSID_WebBrowser as its host sees it, whatever
// engine stands behind it: reference counting, the OLE embedding with its
// in-place child window, the DWebBrowserEvents2 connection point and the
// events it delivers, the host questions asked of the host's UI handler, and
// the teardown (platform/webbrowser.h says what the host relies on).
//
// An engine derives from it and keeps only what is its own: how a page is
// loaded and reloaded, its documents, and where its events come from. It
// raises the events through the Raise functions, in the argument order of
// DWebBrowserEvents2, and asks the host through the Ask functions.
//
// Connections: any number of sinks, each asked for DIID_DWebBrowserEvents2
// first and IDispatch after. From Close on the browser delivers no event,
// asks the host nothing, lets go of every sink and accepts no new one.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/browser/BrowserDocument.h"
#include "platform/core/ComObject.h"
#include "platform/webbrowser.h"

namespace platform::browser {

class BrowserObject
    : public core::DispatchObject<IOleControl, IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject,
                                  IPersistStreamInit, IObjectWithSite, IConnectionPointContainer, IWebBrowser2> {
 public:
  BrowserObject(const BrowserObject&) = delete;
  BrowserObject& operator=(const BrowserObject&) = delete;

  // ---- IUnknown ------------------------------------------------------------------
  HRESULT QueryInterface(REFIID iid, void** object) override;

  // ---- IOleObject ------------------------------------------------------------------
  HRESULT SetClientSite(IOleClientSite* site) override;
  HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) override;
  HRESULT Close(DWORD saveOption) override;
  // Creates the browser's window as a child of parent at position, or moves
  // and shows the one it has.
  HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent, LPCRECT position) override;
  HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;

  // ---- IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject ---------------------------
  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT InPlaceDeactivate() override;
  HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override;
  // The engines handle their own keys: nothing is an accelerator.
  HRESULT TranslateAccelerator(LPMSG msg) override;

  // ---- IPersistStreamInit, IObjectWithSite ---------------------------------------------
  HRESULT InitNew() override;
  HRESULT SetSite(IUnknown* site) override;

  // ---- IConnectionPointContainer --------------------------------------------------------
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // ---- IWebBrowser2 ----------------------------------------------------------------------
  // Raises BeforeNavigate2 and, unless the host cancels, has the engine load
  // the page.
  HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                    VARIANT* headers) override;
  HRESULT Refresh() override;
  HRESULT get_Document(IDispatch** document) override;

  // What the host did with a NewWindow3 event.
  struct NewWindowAnswer {
    HRESULT result = S_OK;
    bool cancel = false;
    IDispatch* dispatch = nullptr;  // what the host put in *ppDisp, with its reference
  };

  // The address a caller of Navigate2 passed: a string, or a reference to
  // one; empty for anything else.
  static std::u16string NavigationUrl(const VARIANT* url);

 protected:
  BrowserObject();
  // A derived engine calls Teardown in its own destructor, while its part
  // of the object still answers.
  ~BrowserObject() override;

  // ---- what an engine provides ----------------------------------------------------------
  // Loads url as the top-level page; the host has let the navigation go.
  virtual void Load(const std::u16string& url) = 0;
  // Loads the current top-level page again.
  virtual HRESULT Reload() = 0;
  // The current top-level document, or null.
  virtual BrowserDocument* Document() const = 0;
  // The browser's window was created, is about to be destroyed, or got the
  // keyboard focus.
  virtual void WindowCreated(HWND) {}
  virtual void WindowClosing(HWND) {}
  virtual void WindowFocused() {}
  // A message from WM_USER up that the engine posted to its window.
  virtual void WindowMessage(UINT) {}
  // The browser was closed (or is being destroyed): the engine stops loading
  // and lets go of what it holds of the page.
  virtual void Shutdown() {}

  // The connection point's work, and the delivery of every event to the
  // sinks: an engine that watches them calls these from its own.
  virtual HRESULT Connect(IUnknown* sink, DWORD* cookie);
  virtual HRESULT Disconnect(DWORD cookie);
  // Answers the last sink's answer, CONNECT_E_NOCONNECTION when none is
  // connected.
  virtual HRESULT Deliver(DISPID id, DISPPARAMS& params);

  // ---- for the engine -----------------------------------------------------------------------
  bool IsClosed() const { return closed_; }
  HWND Window() const { return hwnd_; }
  IOleClientSite* ClientSite() const { return clientSite_; }
  // Whether an event would reach a sink now.
  bool Connected() const { return !closed_ && !sinks_.empty(); }
  // What events name as the navigating frame: this object for the page, one
  // other dispatch for any of its frames.
  IDispatch* EventDispatch(bool frame);

  // Events. The ones that answer a bool answer the event's Cancel.
  bool RaiseBeforeNavigate2(const std::u16string& url, bool frame = false);
  void RaiseNavigateComplete2(const std::u16string& url, bool frame = false);
  void RaiseDocumentComplete(const std::u16string& url, bool frame = false);
  bool RaiseNavigateError(const std::u16string& url, LONG status, bool frame = false);
  NewWindowAnswer RaiseNewWindow3(const std::u16string& url, const std::u16string& context, DWORD flags = 0);
  HRESULT RaiseCommandStateChange(LONG command, bool enabled);
  HRESULT RaiseStatusTextChange(const std::u16string& text);
  HRESULT RaiseProgressChange(LONG progress, LONG progressMax);
  // Any call of the sinks; answers the last one's answer.
  HRESULT InvokeSinks(DISPID id, REFIID iid, WORD flags, DISPPARAMS* params, VARIANT* result);

  // Host questions. The host's UI handler is the one installed on the
  // current document, else what the client site offers; none once closed.
  IDocHostUIHandler* UIHandler() const;  // with a reference
  HRESULT AskHostInfo(DOCHOSTUIINFO* info);
  HRESULT AskContextMenu(DWORD kind, POINT point);
  // Exec on the host's command target; E_NOINTERFACE when it has none.
  HRESULT ExecHostCommand(const GUID* group, DWORD command, VARIANT* in, VARIANT* out);
  // A script error of the current document: OLECMDID_SHOWSCRIPTERROR with
  // the document as input. The engine's document answers the host's
  // questions about the error meanwhile.
  HRESULT RaiseScriptError(VARIANT* out);
  HRESULT QueryHostService(REFGUID service, REFIID iid, void** object);
  // Hands a download to the host's download manager: Download's answer, or
  // why there was no manager to ask.
  HRESULT StartDownload(const std::u16string& url);

  // The order in which a browser lets go: the sinks, the window, the
  // document's UI handler, then the engine. Close and the engines'
  // destructors end with it; it may run more than once.
  void Teardown();

 private:
  class EventPoint;
  class FrameDispatch;

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void DestroyOwnWindow();
  void ReleaseSinks();
  HRESULT Fire(DISPID id, std::vector<VARIANTARG> args);

  std::unique_ptr<EventPoint> eventPoint_;
  IDispatch* frame_;
  std::vector<std::pair<DWORD, IDispatch*>> sinks_;
  DWORD nextCookie_ = 1;
  IOleClientSite* clientSite_ = nullptr;
  IUnknown* site_ = nullptr;
  HWND hwnd_ = nullptr;
  bool closed_ = false;
};

}  // namespace platform::browser

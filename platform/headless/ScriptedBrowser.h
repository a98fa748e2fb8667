// The browser engine of the tests: a COM class that plays the web browser's
// part (platform/webbrowser.h) over a scriptable model. It creates a real
// child window of its host at the control's rectangle, records what the host
// calls, and lets a test raise the browser's events, ask the host's UI
// handler its questions, report script errors and start downloads.
//
// Loads: Navigate2 raises BeforeNavigate2 at once and, unless cancelled,
// leaves the load pending; the pending load completes (NavigateComplete2,
// DocumentComplete, a new top-level document) when the message queue next
// runs, or when the test calls CompletePendingLoad. Only the last pending
// load completes, as a browser drops a load that a newer one replaces.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/webbrowser.h"

namespace platform::headless {

// One document the browser loaded. Besides what it records, a test may change
// what the document offers before the host asks.
struct ScriptedDocumentRecord {
  std::u16string url;
  bool frame = false;
  std::u16string title;
  // The host's UI handler installations on this document.
  int uiHandlerSets = 0;
  // The page styling the host applied, in order: "scroll=no",
  // "overflow=hidden", ...
  std::vector<std::string> styling;
  // The event properties the host read while a script error was reported.
  std::vector<std::u16string> errorPropertiesRead;

  bool hasBody = true;
  bool hasEvent = true;
  // An event property that does not exist (GetIDsOfNames fails).
  std::u16string missingProperty;
};

struct ScriptedEvent {
  DISPID id = 0;
  bool delivered = false;  // a sink was connected
  HRESULT result = S_OK;   // the sink's answer
};

// What one browser object saw of its host; kept after the object is gone.
struct ScriptedBrowserRecord {
  // Host calls in order: "GetMiscStatus", "SetClientSite", "InitNew",
  // "SetHostNames UIActiveX", "DoVerb -5", "SetSite", "Navigate2 <url>",
  // "Refresh", "Advise", "Unadvise", "SetSite(null)", "Close",
  // "SetClientSite(null)", "InPlaceDeactivate".
  std::vector<std::string> calls;
  // The URLs of the host's Navigate2 calls.
  std::vector<std::u16string> navigations;
  int refreshes = 0;
  // Every SetObjectRects position.
  std::vector<RECT> positions;
  // Every key message given to TranslateAccelerator.
  std::vector<MSG> keys;
  // Every event raised, in order.
  std::vector<ScriptedEvent> events;
  std::vector<std::shared_ptr<ScriptedDocumentRecord>> documents;
  bool destroyed = false;
};

class ScriptedBrowserEngine;

class ScriptedBrowser final : public IOleControl,
                              public IOleObject,
                              public IOleInPlaceObject,
                              public IOleInPlaceActiveObject,
                              public IPersistStreamInit,
                              public IObjectWithSite,
                              public IConnectionPointContainer,
                              public IWebBrowser2 {
 public:
  ScriptedBrowser(ScriptedBrowserEngine* engine, std::shared_ptr<ScriptedBrowserRecord> record);
  ScriptedBrowser(const ScriptedBrowser&) = delete;
  ScriptedBrowser& operator=(const ScriptedBrowser&) = delete;

  // ---- the test's side ------------------------------------------------------------
  const ScriptedBrowserRecord& Record() const { return *record_; }
  HWND Window() const { return hwnd_; }
  bool Connected() const { return sink_ != nullptr; }
  bool Closed() const { return closed_; }
  const std::optional<std::u16string>& PendingLoad() const { return pending_; }
  // Completes the pending load: a new top-level document, NavigateComplete2,
  // DocumentComplete. False when nothing is pending.
  bool CompletePendingLoad();
  // A navigation the page itself starts, of the top-level page or of a frame:
  // BeforeNavigate2, then unless cancelled the whole load at once. Answers
  // false when the host cancelled it.
  bool LoadPage(const std::u16string& url, bool frame = false);

  // Single events; frame picks the frame's dispatch instead of the browser's.
  // The Raise functions that answer a bool answer the event's Cancel.
  bool RaiseBeforeNavigate2(const std::u16string& url, bool frame = false);
  void RaiseNavigateComplete2(const std::u16string& url, bool frame = false);
  void RaiseDocumentComplete(const std::u16string& url, bool frame = false);
  bool RaiseNavigateError(const std::u16string& url, LONG status, bool frame = false);
  struct NewWindowAnswer {
    HRESULT result = S_OK;
    bool cancel = false;
    IDispatch* dispatch = nullptr;  // what the host put in *ppDisp
  };
  NewWindowAnswer RaiseNewWindow3(const std::u16string& url, const std::u16string& context, DWORD flags = 0);
  HRESULT RaiseCommandStateChange(LONG command, bool enabled);
  HRESULT RaiseStatusTextChange(const std::u16string& text);
  HRESULT RaiseProgressChange(LONG progress, LONG progressMax);
  // Any call of the sink, as the engine would make it.
  HRESULT InvokeSink(DISPID id, REFIID iid, DISPPARAMS* params, VARIANT* result);

  // The current documents (null before the first load of each kind).
  ScriptedDocumentRecord* TopDocument() const;
  ScriptedDocumentRecord* FrameDocument() const;
  void SetTitle(const std::u16string& title);

  // The host's answers: the UI handler installed on the current top-level
  // document, else what the client site offers.
  IDocHostUIHandler* DocumentUIHandler() const;
  IDocHostUIHandler* SiteUIHandler() const;
  IOleClientSite* ClientSite() const { return clientSite_; }
  // Reports a script error of the top-level page: Exec of
  // OLECMDID_SHOWSCRIPTERROR on the host's command target with the document
  // as input. E_NOINTERFACE when the host offers no command target.
  HRESULT RaiseScriptError(VARIANT* out);
  HRESULT ExecHostCommand(const GUID* group, DWORD command, VARIANT* in, VARIANT* out);
  // Asks the host for its download manager and hands it a download. The
  // answer is Download's, or the failure of the service query.
  HRESULT StartDownload(const std::u16string& url);
  HRESULT QueryHostService(REFGUID service, REFIID iid, void** object);
  // Reads an ambient property through the client site's IDispatch.
  HRESULT ReadAmbient(DISPID id, VARIANT* value);

  // ---- IUnknown ------------------------------------------------------------------
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // ---- IOleObject ------------------------------------------------------------------
  HRESULT SetClientSite(IOleClientSite* site) override;
  HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) override;
  HRESULT Close(DWORD saveOption) override;
  HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent,
                 LPCRECT position) override;
  HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;

  // ---- IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject ---------------------------
  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT InPlaceDeactivate() override;
  HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override;
  HRESULT TranslateAccelerator(LPMSG msg) override;

  // ---- IPersistStreamInit, IObjectWithSite ---------------------------------------------
  HRESULT InitNew() override;
  HRESULT SetSite(IUnknown* site) override;

  // ---- IConnectionPointContainer --------------------------------------------------------
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // ---- IDispatch, IWebBrowser2 ------------------------------------------------------------
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError) override;
  HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                    VARIANT* headers) override;
  HRESULT Refresh() override;
  HRESULT get_Document(IDispatch** document) override;

 private:
  class EventPoint;
  friend class ScriptedBrowserEngine;
  friend LRESULT ScriptedBrowserWindowProc(HWND, UINT, WPARAM, LPARAM);

  ~ScriptedBrowser();
  void SwapDocument(IHTMLDocument2*& slot, IHTMLDocument2* document);
  void Call(std::string text) { record_->calls.push_back(std::move(text)); }
  HRESULT Fire(DISPID id, std::vector<VARIANTARG>& args);
  IDispatch* EventDispatch(bool frame);
  void NewDocument(const std::u16string& url, bool frame);
  IUnknown* HostHandlerObject() const;
  void DestroyWindowIfAlive();
  void Detach() { engine_ = nullptr; }

  ScriptedBrowserEngine* engine_;
  std::shared_ptr<ScriptedBrowserRecord> record_;
  ULONG refs_ = 1;
  bool closed_ = false;
  HWND hwnd_ = nullptr;
  IOleClientSite* clientSite_ = nullptr;
  IUnknown* site_ = nullptr;
  IDispatch* sink_ = nullptr;
  DWORD cookie_ = 0;
  DWORD nextCookie_ = 1;
  std::optional<std::u16string> pending_;
  std::unique_ptr<EventPoint> eventPoint_;
  // The dispatch that stands for a frame of the page in events.
  IDispatch* frame_ = nullptr;
  IHTMLDocument2* topDocument_ = nullptr;
  IHTMLDocument2* frameDocument_ = nullptr;
};

// The class factory for CLSID_WebBrowser while it exists, and the list of
// the browser objects it made. One engine at a time: its destructor removes
// the class, whoever registered it last.
class ScriptedBrowserEngine {
 public:
  enum class Failure { None, Create, InitNew, Activate };

  ScriptedBrowserEngine();
  ~ScriptedBrowserEngine();
  ScriptedBrowserEngine(const ScriptedBrowserEngine&) = delete;
  ScriptedBrowserEngine& operator=(const ScriptedBrowserEngine&) = delete;

  // Makes later creations fail at that step.
  void FailAt(Failure step) { failure_ = step; }
  Failure FailureStep() const { return failure_; }
  // The miscellaneous status new objects answer (default
  // OLEMISC_SETCLIENTSITEFIRST).
  void SetMiscStatus(DWORD status) { miscStatus_ = status; }
  DWORD MiscStatus() const { return miscStatus_; }
  // The title the documents of url get.
  void SetPageTitle(const std::u16string& url, const std::u16string& title) { titles_[url] = title; }
  std::u16string PageTitle(const std::u16string& url) const;
  // Whether pending loads complete when the message queue runs (default on).
  void SetAutoComplete(bool on) { autoComplete_ = on; }
  bool AutoComplete() const { return autoComplete_; }
  // What TranslateAccelerator answers (default S_FALSE).
  void SetAcceleratorAnswer(HRESULT answer) { acceleratorAnswer_ = answer; }
  HRESULT AcceleratorAnswer() const { return acceleratorAnswer_; }

  int CreateAttempts() const { return attempts_; }
  int Created() const { return static_cast<int>(records_.size()); }
  // The browser made index-th (negative counts from the last), or null once
  // it is gone.
  ScriptedBrowser* Browser(int index = -1) const;
  // Its record, also after it is gone; needs Created() > 0.
  const ScriptedBrowserRecord& Record(int index = -1) const;

 private:
  friend class ScriptedBrowser;
  HRESULT Create(REFIID iid, void** object);
  void Forget(ScriptedBrowser* browser);
  int Index(int index) const;

  Failure failure_ = Failure::None;
  DWORD miscStatus_ = OLEMISC_SETCLIENTSITEFIRST;
  bool autoComplete_ = true;
  HRESULT acceleratorAnswer_ = S_FALSE;
  std::map<std::u16string, std::u16string> titles_;
  int attempts_ = 0;
  std::vector<std::shared_ptr<ScriptedBrowserRecord>> records_;
  std::vector<ScriptedBrowser*> browsers_;  // parallel to records_, null once gone
};

}  // namespace platform::headless

// The browser engine of the tests: the shared browser object
// (platform/browser/BrowserObject.h) over a scriptable model of pages. It
// records what the host calls and lets a test raise the browser's events,
// ask the host's UI handler its questions, report script errors and start
// downloads.
//
// Loads: Navigate2 raises BeforeNavigate2 at once and, unless cancelled,
// leaves the load pending; Refresh leaves the current page's load pending
// without asking. The pending load completes (a new top-level document,
// NavigateComplete2, the page's frame, DocumentComplete) when the message
// queue next runs. Only the last pending load completes, as a browser drops
// a load that a newer one replaces.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/browser/BrowserObject.h"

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
class ScriptedDocument;

class ScriptedBrowser final : public browser::BrowserObject {
 public:
  ScriptedBrowser(ScriptedBrowserEngine* engine, std::shared_ptr<ScriptedBrowserRecord> record);

  // ---- the test's side ------------------------------------------------------------
  const ScriptedBrowserRecord& Record() const { return *record_; }
  using BrowserObject::Window;
  // A navigation the page itself starts, of the top-level page or of a frame:
  // BeforeNavigate2, then unless cancelled the whole load at once. Answers
  // false when the host cancelled it.
  bool LoadPage(const std::u16string& url, bool frame = false);

  // Single events; frame picks the frame's dispatch instead of the browser's.
  using BrowserObject::RaiseBeforeNavigate2;
  using BrowserObject::RaiseCommandStateChange;
  using BrowserObject::RaiseDocumentComplete;
  using BrowserObject::RaiseNavigateComplete2;
  using BrowserObject::RaiseNavigateError;
  using BrowserObject::RaiseNewWindow3;
  using BrowserObject::RaiseProgressChange;
  using BrowserObject::RaiseStatusTextChange;
  // Any call of the sink, as the engine would make it.
  HRESULT InvokeSink(DISPID id, REFIID iid, DISPPARAMS* params, VARIANT* result);

  // The current documents (null before the first load of each kind).
  ScriptedDocumentRecord* TopDocument() const;
  ScriptedDocumentRecord* FrameDocument() const;

  // The host's UI handlers, without a reference: the one installed on the
  // current top-level document, and what the client site offers.
  IDocHostUIHandler* DocumentUIHandler() const;
  IDocHostUIHandler* SiteUIHandler() const;
  // A script error of the top-level page (E_NOINTERFACE when the host offers
  // no command target), other host commands, and downloads (the answer is
  // Download's, or the failure of the service query).
  using BrowserObject::ExecHostCommand;
  using BrowserObject::QueryHostService;
  using BrowserObject::RaiseScriptError;
  using BrowserObject::StartDownload;
  // Reads an ambient property through the client site's IDispatch.
  HRESULT ReadAmbient(DISPID id, VARIANT* value);

  // ---- what the host calls, recorded ------------------------------------------------
  HRESULT SetClientSite(IOleClientSite* site) override;
  HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) override;
  HRESULT Close(DWORD saveOption) override;
  HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent, LPCRECT position) override;
  HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT InPlaceDeactivate() override;
  HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override;
  HRESULT TranslateAccelerator(LPMSG msg) override;
  HRESULT InitNew() override;
  HRESULT SetSite(IUnknown* site) override;
  HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                    VARIANT* headers) override;
  HRESULT Refresh() override;

 private:
  friend class ScriptedBrowserEngine;

  ~ScriptedBrowser() override;

  // ---- BrowserObject ----------------------------------------------------------------------
  void Load(const std::u16string& url) override;
  HRESULT Reload() override;
  browser::BrowserDocument* Document() const override;
  void WindowMessage(UINT message) override;
  void Shutdown() override;
  HRESULT Connect(IUnknown* sink, DWORD* cookie) override;
  HRESULT Disconnect(DWORD cookie) override;
  HRESULT Deliver(DISPID id, DISPPARAMS& params) override;

  void Call(std::string text) { record_->calls.push_back(std::move(text)); }
  void LeavePending(const std::u16string& url);
  bool CompletePendingLoad();
  // A top-level document with its frame, or a frame's own document.
  void PlayPage(const std::u16string& url);
  bool LoadFrame(const std::u16string& url);
  void NewDocument(const std::u16string& url, bool frame);
  void Detach() { engine_ = nullptr; }

  ScriptedBrowserEngine* engine_;
  std::shared_ptr<ScriptedBrowserRecord> record_;
  std::optional<std::u16string> pending_;
  ScriptedDocument* topDocument_ = nullptr;
  ScriptedDocument* frameDocument_ = nullptr;
};

}  // namespace platform::headless

/*
 * Plays a browser engine to a host without rendering anything. Most host calls are logged in a
 * shared record and then passed on to BrowserObject for the common behaviour. A load the host asks
 * for waits in pending_ until a message posted to the browser's window completes it, while
 * LoadPage plays a navigation of the page itself at once; for a top-level page both end in
 * PlayPage, which swaps the document and raises the events. Those events run host code that may
 * close the browser, hence the repeated IsClosed checks.
 */
#include "platform/headless/ScriptedBrowser.h"

#include <string>
#include <utility>

#include "platform/core/KeepAlive.h"
#include "platform/headless/ScriptedBrowserEngine.h"
#include "platform/headless/ScriptedDocument.h"
#include "platform/utf.h"

namespace platform::headless {

namespace {

using core::KeepAlive;

// Posted to the browser's window to complete a pending load the way an
// engine completes it later from its own loop.
constexpr UINT kCompleteLoad = WM_USER + 0x0B01;

}  // namespace

// The engine is a plain pointer that Detach sets to null, so each use tests it first. The record
// is shared and can outlive this object.
ScriptedBrowser::ScriptedBrowser(ScriptedBrowserEngine* engine, std::shared_ptr<ScriptedBrowserRecord> record)
    : engine_(engine), record_(std::move(record)) {}

ScriptedBrowser::~ScriptedBrowser() {
  record_->destroyed = true;
  // Teardown runs here, while virtual calls still reach this class's overrides, and before the
  // documents are released, because Shutdown uses the frame document.
  Teardown();
  for (ScriptedDocument* document : {topDocument_, frameDocument_})
    if (document) document->Release();
  if (engine_) engine_->Forget(this);
}

// ---- what the host calls ----------------------------------------------------------------

HRESULT ScriptedBrowser::SetClientSite(IOleClientSite* site) {
  // Logged before being passed on, so calls the host makes from inside the base method come later
  // in the record.
  Call(site ? "SetClientSite" : "SetClientSite(null)");
  return BrowserObject::SetClientSite(site);
}

HRESULT ScriptedBrowser::SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) {
  Call("SetHostNames " + Utf16ToUtf8(containerApp));
  return BrowserObject::SetHostNames(containerApp, containerObject);
}

HRESULT ScriptedBrowser::Close(DWORD saveOption) {
  Call("Close");
  return BrowserObject::Close(saveOption);
}

HRESULT ScriptedBrowser::DoVerb(LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent,
                                LPCRECT position) {
  Call("DoVerb " + std::to_string(verb));
  // A scripted failure comes after the logging: the record shows the verb although the base class
  // never saw it.
  if (engine_ && engine_->FailureStep() == ScriptedBrowserEngine::Failure::Activate) return E_FAIL;
  return BrowserObject::DoVerb(verb, msg, activeSite, index, parent, position);
}

HRESULT ScriptedBrowser::GetMiscStatus(DWORD, DWORD* status) {
  Call("GetMiscStatus");
  if (!status) return E_POINTER;
  *status = engine_ ? engine_->MiscStatus() : 0;
  return S_OK;
}

HRESULT ScriptedBrowser::InPlaceDeactivate() {
  Call("InPlaceDeactivate");
  return BrowserObject::InPlaceDeactivate();
}

HRESULT ScriptedBrowser::SetObjectRects(LPCRECT position, LPCRECT clip) {
  if (position) record_->positions.push_back(*position);
  return BrowserObject::SetObjectRects(position, clip);
}

HRESULT ScriptedBrowser::TranslateAccelerator(LPMSG msg) {
  if (!msg) return E_POINTER;
  // The key is recorded whatever the answer; without an engine it is S_FALSE, meaning not handled.
  record_->keys.push_back(*msg);
  return engine_ ? engine_->AcceleratorAnswer() : S_FALSE;
}

HRESULT ScriptedBrowser::InitNew() {
  Call("InitNew");
  if (engine_ && engine_->FailureStep() == ScriptedBrowserEngine::Failure::InitNew) return E_FAIL;
  return BrowserObject::InitNew();
}

HRESULT ScriptedBrowser::SetSite(IUnknown* site) {
  Call(site ? "SetSite" : "SetSite(null)");
  return BrowserObject::SetSite(site);
}

HRESULT ScriptedBrowser::Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                                   VARIANT* headers) {
  const std::u16string target = NavigationUrl(url);
  // A call without a usable URL is not recorded, but the base class still gets it and decides the
  // answer.
  if (!target.empty()) {
    Call("Navigate2 " + Utf16ToUtf8(target));
    record_->navigations.push_back(target);
  }
  return BrowserObject::Navigate2(url, flags, targetFrameName, postData, headers);
}

HRESULT ScriptedBrowser::Refresh() {
  Call("Refresh");
  ++record_->refreshes;
  return BrowserObject::Refresh();
}

HRESULT ScriptedBrowser::Connect(IUnknown* sink, DWORD* cookie) {
  // Logged after the base call and only on success, so a refused sink leaves no "Advise" entry.
  const HRESULT hr = BrowserObject::Connect(sink, cookie);
  if (SUCCEEDED(hr)) Call("Advise");
  return hr;
}

HRESULT ScriptedBrowser::Disconnect(DWORD cookie) {
  const HRESULT hr = BrowserObject::Disconnect(cookie);
  if (SUCCEEDED(hr)) Call("Unadvise");
  return hr;
}

HRESULT ScriptedBrowser::Deliver(DISPID id, DISPPARAMS& params) {
  // The event is entered before delivery so that events raised by the sink's own handler follow
  // it. If this one is entry 3 and its handler raises entry 4, the answer still goes to 3. An
  // index is kept because such nested entries may reallocate the vector and invalidate a
  // reference.
  record_->events.push_back(ScriptedEvent{id, Connected(), CONNECT_E_NOCONNECTION});
  const std::size_t index = record_->events.size() - 1;
  const HRESULT hr = BrowserObject::Deliver(id, params);
  record_->events[index].result = hr;
  return hr;
}

// ---- loading ------------------------------------------------------------------------------

void ScriptedBrowser::Load(const std::u16string& url) { LeavePending(url); }

HRESULT ScriptedBrowser::Reload() {
  // Before the first top-level document there is nothing to reload, and the call still succeeds.
  if (topDocument_) LeavePending(topDocument_->Record().url);
  return S_OK;
}

void ScriptedBrowser::LeavePending(const std::u16string& url) {
  // Overwrites any load still waiting. After two loads in a row two messages are queued: the first
  // completes the newer URL, the second finds nothing pending.
  pending_ = url;
  if (Window()) ::PostMessageW(Window(), kCompleteLoad, 0, 0);
}

void ScriptedBrowser::WindowMessage(UINT message) {
  if (message == kCompleteLoad) CompletePendingLoad();
}

void ScriptedBrowser::Shutdown() {
  // Makes a completion message that is still queued harmless.
  pending_.reset();
  if (frameDocument_) frameDocument_->DropUIHandler();
}

bool ScriptedBrowser::CompletePendingLoad() {
  if (!pending_ || IsClosed()) return false;
  // The URL is copied and pending_ cleared before any event is raised, so a navigation started by
  // a handler leaves its own pending load intact.
  const std::u16string url = *pending_;
  pending_.reset();
  const KeepAlive keep(this);
  PlayPage(url);
  return true;
}

// False also when the browser is already closed. If the host closes it during BeforeNavigate2
// without cancelling, the answer is true but no page is played.
bool ScriptedBrowser::LoadPage(const std::u16string& url, bool frame) {
  const KeepAlive keep(this);
  if (IsClosed()) return false;
  if (frame) return LoadFrame(url);
  if (RaiseBeforeNavigate2(url)) return false;
  if (!IsClosed()) PlayPage(url);
  return true;
}

void ScriptedBrowser::PlayPage(const std::u16string& url) {
  // The new document is in place before NavigateComplete2, so a handler can already reach it. The
  // frame loads before the page's own DocumentComplete, which is raised even if the host cancelled
  // the frame.
  NewDocument(url, false);
  RaiseNavigateComplete2(url);
  const std::u16string frame = engine_ ? engine_->PageFrame(url) : std::u16string();
  if (!frame.empty() && !IsClosed()) LoadFrame(frame);
  if (!IsClosed()) RaiseDocumentComplete(url);
}

bool ScriptedBrowser::LoadFrame(const std::u16string& url) {
  if (RaiseBeforeNavigate2(url, true)) return false;
  if (IsClosed()) return true;
  NewDocument(url, true);
  RaiseNavigateComplete2(url, true);
  RaiseDocumentComplete(url, true);
  return true;
}

void ScriptedBrowser::NewDocument(const std::u16string& url, bool frame) {
  auto record = std::make_shared<ScriptedDocumentRecord>();
  record->url = url;
  record->frame = frame;
  if (engine_) record->title = engine_->PageTitle(url);
  record_->documents.push_back(record);
  ScriptedDocument*& slot = frame ? frameDocument_ : topDocument_;
  // The old document loses its UI handler explicitly, since releasing this reference need not
  // destroy it if the host holds another.
  if (slot) {
    slot->DropUIHandler();
    slot->Release();
  }
  // The slot owns the new document's first reference, released on replacement or in the
  // destructor. The record stays in the history list as well.
  slot = new ScriptedDocument(std::move(record));
}

browser::BrowserDocument* ScriptedBrowser::Document() const { return topDocument_; }

// ---- the test's side ------------------------------------------------------------------------

ScriptedDocumentRecord* ScriptedBrowser::TopDocument() const {
  return topDocument_ ? &topDocument_->Record() : nullptr;
}

ScriptedDocumentRecord* ScriptedBrowser::FrameDocument() const {
  return frameDocument_ ? &frameDocument_->Record() : nullptr;
}

HRESULT ScriptedBrowser::InvokeSink(DISPID id, REFIID iid, DISPPARAMS* params, VARIANT* result) {
  return InvokeSinks(id, iid, DISPATCH_METHOD | DISPATCH_PROPERTYGET, params, result);
}

IDocHostUIHandler* ScriptedBrowser::DocumentUIHandler() const {
  return topDocument_ ? topDocument_->UIHandler() : nullptr;
}

IDocHostUIHandler* ScriptedBrowser::SiteUIHandler() const {
  IDocHostUIHandler* handler = nullptr;
  if (!ClientSite() ||
      FAILED(ClientSite()->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler))) || !handler)
    return nullptr;
  // The site's object lives as long as its host, not by this reference.
  handler->Release();
  return handler;
}

// Without a client site, or one offering IDispatch, the answer is E_NOINTERFACE and value is
// untouched. Otherwise the site's own result is returned, and the caller clears whatever value
// then holds.
HRESULT ScriptedBrowser::ReadAmbient(DISPID id, VARIANT* value) {
  IDispatch* ambient = nullptr;
  if (!ClientSite() || FAILED(ClientSite()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient))) ||
      !ambient)
    return E_NOINTERFACE;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  const HRESULT hr = ambient->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
  ambient->Release();
  return hr;
}

}  // namespace platform::headless

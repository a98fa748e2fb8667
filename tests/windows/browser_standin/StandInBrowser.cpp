/*
 * Plays the engine side of a browser control against its host: activation, navigation, events and
 * the questions put to the host. Navigate only stores an address and posts a message; the page
 * window's procedure turns that into CompleteLoad, which makes the documents and fires the events.
 * A 100 ms timer on the same window reads the script again and runs new actions, so neither loads
 * nor actions happen before Activate has created the window. Host calls can re-enter the object
 * and close it, which is why closed_ is tested again between events.
 */
#include "StandInBrowser.h"

#include "StandInFrame.h"

#include <downloadmgr.h>
#include <exdispid.h>
#include <mshtmdid.h>
#include <urlmon.h>

#include <cwchar>

namespace standin {

namespace {

constexpr wchar_t kPageClass[] = L"StandInBrowserPage";
constexpr UINT kCompleteLoad = WM_APP + 1;
constexpr UINT_PTR kActionTimer = 1;
HINSTANCE g_pageClassModule = nullptr;

// Borrows the pointer without adding a reference, so the result must not go to VariantClear and is
// good only while the caller keeps the object alive.
VARIANTARG DispatchArg(IDispatch* dispatch) {
  VARIANTARG arg;
  ::VariantInit(&arg);
  arg.vt = VT_DISPATCH;
  arg.pdispVal = dispatch;
  return arg;
}

// The result points at the caller's VARIANT, which must outlive the event call and is still the
// caller's to clear.
VARIANTARG RefArg(VARIANT* value) {
  VARIANTARG arg;
  ::VariantInit(&arg);
  arg.vt = VT_BYREF | VT_VARIANT;
  arg.pvarVal = value;
  return arg;
}

}  // namespace

// ---- the page window -------------------------------------------------------------------------------------

LRESULT CALLBACK PageWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The pointer is null while the window is being created, since Activate sets it only after
  // CreateWindowExW returns, and again once Close has cleared it. Messages at those times get the
  // default handling.
  auto* browser = reinterpret_cast<Browser*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!browser) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case kCompleteLoad: {
      // The events fired during the load run host code that may close the browser or give up its
      // references, so the guard spans the whole call.
      KeepAlive alive(browser);
      browser->CompleteLoad();
      return 0;
    }
    case WM_TIMER:
      if (wParam == kActionTimer) {
        KeepAlive alive(browser);
        browser->RunActions();
      }
      return 0;
    case WM_LBUTTONDOWN:
      ::SetFocus(hwnd);
      Log(browser->number_, "click");
      return 0;
    case WM_RBUTTONUP: {
      // The coordinates are signed 16-bit halves of lParam: 0xFFFF must become -1, not 65535. They
      // are relative to the window, while ContextMenu expects screen coordinates.
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ::ClientToScreen(hwnd, &pt);
      KeepAlive alive(browser);
      browser->ContextMenu(pt);
      return 0;
    }
    case WM_KEYDOWN:
      Log(browser->number_, "key 0x%02X", static_cast<unsigned>(wParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      RECT rc;
      ::GetClientRect(hwnd, &rc);
      // Every page has a colour of its own, from its address.
      unsigned hash = 2166136261u;
      for (wchar_t c : browser->url_) hash = (hash ^ c) * 16777619u;
      // Red and green take seven bits of the hash each, so they range from 0x40 to 0xBF, and blue
      // is fixed. The background thus stays dark enough for the white text.
      HBRUSH brush = ::CreateSolidBrush(RGB(0x40 + (hash & 0x7F), 0x40 + ((hash >> 8) & 0x7F), 0x80));
      ::FillRect(dc, &rc, brush);
      ::DeleteObject(brush);
      const std::wstring text = (browser->page_ ? browser->page_->Title() : std::wstring()) + L"\n" + browser->url_;
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, RGB(255, 255, 255));
      ::InflateRect(&rc, -12, -12);
      ::DrawTextW(dc, text.c_str(), -1, &rc, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// Has to run before the first Activate, which needs both the registered class and the module
// handle stored here.
void Browser::RegisterWindowClass(HINSTANCE module) {
  WNDCLASSW wc{};
  // With this style the second press of a double click arrives as WM_LBUTTONDBLCLK, which gets the
  // default handling, so a double click is logged as one click.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &PageWindowProc;
  wc.hInstance = module;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kPageClass;
  ::RegisterClassW(&wc);
  g_pageClassModule = module;
}

// ---- host calls -------------------------------------------------------------------------------------------

HRESULT Browser::Activate(IOleClientSite* activeSite, HWND parent, LPCRECT position) {
  // A further verb on an active browser succeeds without asking the site again.
  if (hwnd_) return S_OK;
  // The control activates through the host's in-place site: its window and
  // rectangle are the site's answers, not the arguments of DoVerb.
  auto* site = Query<IOleInPlaceSite>(activeSite ? activeSite : clientSite_, IID_IOleInPlaceSite);
  if (!site) {
    Log(number_, "activate: the site offers no IOleInPlaceSite");
    return E_NOINTERFACE;
  }
  HRESULT hr = site->lpVtbl->CanInPlaceActivate(site);
  // A site refuses with S_FALSE, which is a success code, so the test is for exactly S_OK and not
  // for FAILED.
  if (hr != S_OK) {
    Log(number_, "activate: CanInPlaceActivate %s", Result(hr).c_str());
    site->lpVtbl->Release(site);
    return E_FAIL;
  }
  site->lpVtbl->OnInPlaceActivate(site);
  HWND window = nullptr;
  hr = site->lpVtbl->GetWindow(site, &window);
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = nullptr;
  RECT pos{}, clip{};
  OLEINPLACEFRAMEINFO info{};
  info.cb = sizeof(info);
  const HRESULT context = site->lpVtbl->GetWindowContext(site, &frame, &document, &pos, &clip, &info);
  // The frame and document interfaces are not used further. They are released before the results
  // are checked, so the failure path below has nothing left to release.
  ReleaseOf(frame);
  ReleaseOf(document);
  site->lpVtbl->Release(site);
  if (FAILED(hr) || !window || FAILED(context)) {
    Log(number_, "activate: GetWindow %s, GetWindowContext %s", Result(hr).c_str(), Result(context).c_str());
    return E_FAIL;
  }
  Log(number_, "activated in-place: site window %s DoVerb's, rectangle %s%s", window == parent ? "is" : "is not",
      Rect(pos).c_str(), position && ::EqualRect(&pos, position) ? "" : " (not DoVerb's)");
  // The rectangle holds edges, while the call takes a size: (10, 20, 110, 70) becomes a window of
  // 100 by 50 at 10, 20 within the site's window.
  hwnd_ = ::CreateWindowExW(0, kPageClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, pos.left,
                            pos.top, pos.right - pos.left, pos.bottom - pos.top, window, nullptr, g_pageClassModule,
                            nullptr);
  if (!hwnd_) {
    Log(number_, "activate: no window (error %lu)", ::GetLastError());
    return E_FAIL;
  }
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetTimer(hwnd_, kActionTimer, 100, nullptr);
  // A Navigate made before activation had no window to post to, so its load is started here.
  if (hasPending_) ::PostMessageW(hwnd_, kCompleteLoad, 0, 0);
  return S_OK;
}

HRESULT Browser::Navigate(const std::wstring& url) {
  Log(number_, "Navigate2 %s", Utf8(url).c_str());
  if (closed_) return E_FAIL;
  // A navigation cancelled by the host still reports success to the caller, and an earlier pending
  // load stays as it was.
  if (BeforeNavigate2(Dispatch(), "page", url)) return S_OK;
  // The load completes when the message queue next runs; a newer navigation
  // replaces a load that has not completed.
  pending_ = url;
  // Two calls before the queue runs post two messages. The first message loads the newer address
  // and clears this flag, and the second finds nothing to do.
  hasPending_ = true;
  if (hwnd_) ::PostMessageW(hwnd_, kCompleteLoad, 0, 0);
  return S_OK;
}

// Gives the page and its frames new documents but keeps the Frame objects. A browser that is
// closed or has not loaded a page has nothing to reload, which counts as success.
HRESULT Browser::Reload() {
  Log(number_, "Refresh %s", Utf8(url_).c_str());
  if (closed_ || !page_) return S_OK;
  // A reload makes new documents and raises no navigation events.
  const Page page = PageScript::Read().Find(url_);
  Document* fresh = NewDocument("page", url_);
  page_->Release();
  page_ = fresh;
  // Frames are matched by position up to the shorter list: with two frames loaded and three now in
  // the script, the third is not created. A frame that had navigated elsewhere returns to the
  // script's address.
  for (std::size_t i = 0; i < frames_.size() && i < page.frames.size(); ++i)
    frames_[i]->SetDocument(NewDocument("frame", page.frames[i]));
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, TRUE);
  return S_OK;
}

HRESULT Browser::Connect(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  // There is room for one sink at a time, which is why the constant cookie 1 is enough to identify
  // the connection.
  if (sink_) return CONNECT_E_ADVISELIMIT;
  auto* events = Query<IDispatch>(sink, DIID_DWebBrowserEvents2);
  // Events are raised through Invoke alone, so a sink that offers just IDispatch will do. The
  // reference obtained here is kept in sink_ until Disconnect or Close.
  if (!events) events = Query<IDispatch>(sink, IID_IDispatch);
  if (!events) return CONNECT_E_CANNOTCONNECT;
  Log(number_, "Advise");
  sink_ = events;
  *cookie = 1;
  return S_OK;
}

HRESULT Browser::Disconnect(DWORD cookie) {
  Log(number_, "Unadvise");
  if (cookie != 1 || !sink_) return CONNECT_E_NOCONNECTION;
  ReleaseOf(sink_);
  sink_ = nullptr;
  return S_OK;
}

// Called by the host and again by the destructor, but the work is done once. closed_ is set first,
// so that host code reached by the releases below finds a closed browser. The client site and the
// site are kept; the destructor releases them.
void Browser::Close() {
  if (closed_) return;
  closed_ = true;
  Log(number_, "Close");
  // The user data is cleared before the window is destroyed, so messages sent during destruction
  // no longer reach this object. The action timer ends with its window.
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  if (sink_) ReleaseOf(sink_);
  sink_ = nullptr;
  if (page_) page_->Release();
  page_ = nullptr;
  for (Frame* frame : frames_) frame->Release();
  frames_.clear();
}

// Gives the host's handler the first say. S_OK from it means the key is used up; with other
// answers, or without a handler, the engine's own key is tried. The final S_FALSE tells the caller
// that the message was not taken and should be dispatched as usual.
HRESULT Browser::Accelerator(MSG* msg) {
  if (!msg) return E_INVALIDARG;
  Log(number_, "TranslateAccelerator message 0x%04X key 0x%02X", msg->message, static_cast<unsigned>(msg->wParam));
  const char* via = "";
  if (IDocHostUIHandler* handler = HostUIHandler(&via)) {
    const HRESULT hr = handler->lpVtbl->TranslateAccelerator(handler, msg, &CGID_MSHTML, 0);
    handler->lpVtbl->Release(handler);
    Log(number_, "host TranslateAccelerator -> %s via %s", Result(hr).c_str(), via);
    if (hr == S_OK) return S_OK;
  }
  // The engine's own accelerator: F5 reloads the page.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F5) {
    Reload();
    return S_OK;
  }
  return S_FALSE;
}

// ---- events ---------------------------------------------------------------------------------------------------

HRESULT Browser::Fire(DISPID id, std::vector<VARIANTARG> args, const std::string& text) {
  // This return value also tells the callers that the event has been logged here, so they skip
  // their own log line when they see it.
  if (!sink_ || closed_) {
    Log(number_, "event %s -> not connected", text.c_str());
    return CONNECT_E_NOCONNECTION;
  }
  // DISPPARAMS carries the arguments last first.
  std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
  // There are no named arguments. The structure only points into reversed, which must live until
  // Invoke returns. For {frame, url} the sink finds url in rgvarg[0] and frame in rgvarg[1].
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // A handler may call Unadvise or Close, which gives up sink_ in the middle of the Invoke, so the
  // call holds a reference of its own.
  IDispatch* sink = sink_;
  sink->lpVtbl->AddRef(sink);
  const HRESULT hr =
      sink->lpVtbl->Invoke(sink, id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  sink->lpVtbl->Release(sink);
  return hr;
}

// Asks the sink whether a navigation may go ahead, and returns true if it is to be cancelled. The
// answer starts as VARIANT_FALSE, so the navigation proceeds when no sink is connected or the
// handler leaves the argument alone.
bool Browser::BeforeNavigate2(IDispatch* frame, const char* kind, const std::wstring& url) {
  // flags holds a plain integer and postData stays VT_EMPTY, for no posted data, so only the three
  // string values need clearing at the end.
  VARIANT target, flags, name, postData, headers;
  ::VariantInit(&target);
  target.vt = VT_BSTR;
  target.bstrVal = Bstr(url);
  ::VariantInit(&flags);
  flags.vt = VT_I4;
  flags.lVal = 0;
  ::VariantInit(&name);
  name.vt = VT_BSTR;
  name.bstrVal = ::SysAllocString(L"");
  ::VariantInit(&postData);
  ::VariantInit(&headers);
  headers.vt = VT_BSTR;
  headers.bstrVal = ::SysAllocString(L"");
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANTARG cancelArg;
  ::VariantInit(&cancelArg);
  // The sink writes its decision straight into the local variable cancel, so that variable has to
  // stay in place until Fire returns.
  cancelArg.vt = VT_BYREF | VT_BOOL;
  cancelArg.pboolVal = &cancel;
  const std::string text = std::string("BeforeNavigate2 ") + kind + " " + Utf8(url);
  const HRESULT hr = Fire(DISPID_BEFORENAVIGATE2,
                          {DispatchArg(frame), RefArg(&target), RefArg(&flags), RefArg(&name), RefArg(&postData),
                           RefArg(&headers), cancelArg},
                          text);
  if (hr != CONNECT_E_NOCONNECTION)
    Log(number_, "event %s%s -> %s", text.c_str(), cancel ? " cancel" : "", Result(hr).c_str());
  ::VariantClear(&target);
  ::VariantClear(&name);
  ::VariantClear(&headers);
  return cancel != VARIANT_FALSE;
}

// Raises the events that carry just a page or frame object and its address. The string belongs to
// target and is freed only after the sink has returned.
void Browser::UrlEvent(DISPID id, const char* name, IDispatch* frame, const char* kind, const std::wstring& url) {
  VARIANT target;
  ::VariantInit(&target);
  target.vt = VT_BSTR;
  target.bstrVal = Bstr(url);
  const std::string text = std::string(name) + " " + kind + " " + Utf8(url);
  const HRESULT hr = Fire(id, {DispatchArg(frame), RefArg(&target)}, text);
  if (hr != CONNECT_E_NOCONNECTION) Log(number_, "event %s -> %s", text.c_str(), Result(hr).c_str());
  ::VariantClear(&target);
}

// Returns a document whose first reference passes to the caller; CompleteLoad and Reload keep it
// in page_. The title is read from the script anew. The host is questioned before the caller
// installs the document, so during these calls get_Document still gives the previous page.
Document* Browser::NewDocument(const char* kind, const std::wstring& url) {
  auto* document = new Document(number_, kind, url, PageScript::Read().Find(url).title);
  // A new document asks its host how to show itself, and which content to
  // load.
  if (auto* handler = Query<IDocHostUIHandler>(clientSite_, IID_IDocHostUIHandler)) {
    // The defaults are filled in first, so a host that changes nothing shows up in the log with
    // exactly these values. The answers are logged and do not alter the document.
    DOCHOSTUIINFO info{};
    info.cbSize = sizeof(info);
    info.dwFlags = DOCHOSTUIFLAG_THEME;
    info.dwDoubleClick = DOCHOSTUIDBLCLK_SHOWPROPERTIES;
    const HRESULT hr = handler->lpVtbl->GetHostInfo(handler, &info);
    handler->lpVtbl->Release(handler);
    Log(number_, "GetHostInfo %s %s -> %s flags 0x%lX double-click %lu size %lu", kind, Utf8(url).c_str(),
        Result(hr).c_str(), static_cast<unsigned long>(info.dwFlags), static_cast<unsigned long>(info.dwDoubleClick),
        static_cast<unsigned long>(info.cbSize));
  } else {
    Log(number_, "GetHostInfo %s %s: the site offers no IDocHostUIHandler", kind, Utf8(url).c_str());
  }
  // The download control flags are an ambient property, read through the client site's IDispatch.
  // A value of a type other than VT_I4 is logged as 0 next to its actual type.
  if (auto* ambient = Query<IDispatch>(clientSite_, IID_IDispatch)) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT value;
    ::VariantInit(&value);
    const HRESULT hr = ambient->lpVtbl->Invoke(ambient, DISPID_AMBIENT_DLCONTROL, IID_NULL, LOCALE_USER_DEFAULT,
                                               DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    ambient->lpVtbl->Release(ambient);
    Log(number_, "ambient DLCONTROL -> %s type %u value 0x%lX", Result(hr).c_str(), value.vt,
        static_cast<unsigned long>(value.vt == VT_I4 ? value.lVal : 0));
    ::VariantClear(&value);
  }
  return document;
}

// Puts the pending page in place of the current one and raises its events in order:
// NavigateComplete2, TitleChange if there is a title, the events of each frame, and
// DocumentComplete for the page last.
void Browser::CompleteLoad() {
  if (!hasPending_ || closed_ || !hwnd_) return;
  // The address is copied and the flag cleared before the host is called. A Navigate made from
  // inside one of the events below then sets up a new load that is not wiped out by this one.
  const std::wstring url = pending_;
  hasPending_ = false;
  const Page page = PageScript::Read().Find(url);
  Document* document = NewDocument("page", url);
  if (page_) page_->Release();
  page_ = document;
  url_ = url;
  for (Frame* frame : frames_) frame->Release();
  frames_.clear();
  ::InvalidateRect(hwnd_, nullptr, TRUE);

  UrlEvent(DISPID_NAVIGATECOMPLETE2, "NavigateComplete2", Dispatch(), "page", url);
  if (closed_) return;
  // A page without a title raises no TitleChange. The string is passed by value here, unlike the
  // addresses in the other events.
  if (!page.title.empty()) {
    VARIANTARG title;
    ::VariantInit(&title);
    title.vt = VT_BSTR;
    title.bstrVal = Bstr(page.title);
    const std::string text = "TitleChange " + Utf8(page.title);
    const HRESULT hr = Fire(DISPID_TITLECHANGE, {title}, text);
    if (hr != CONNECT_E_NOCONNECTION) Log(number_, "event %s -> %s", text.c_str(), Result(hr).c_str());
    ::VariantClear(&title);
  }
  // Close empties frames_, so the loop must end as soon as an event has closed the browser.
  for (std::size_t i = 0; i < page.frames.size() && !closed_; ++i) {
    // The frame is added before the host is asked and stays even if its navigation is cancelled,
    // which keeps the positions in step with the script's list.
    frames_.push_back(new Frame());
    LoadFrame(i, page.frames[i]);
  }
  if (!closed_) UrlEvent(DISPID_DOCUMENTCOMPLETE, "DocumentComplete", Dispatch(), "page", url);
}

// Serves both the frames of a new page and the navigate-frame action. The range check is for the
// latter, which asks for frame 0 even on a page without frames.
void Browser::LoadFrame(std::size_t index, const std::wstring& url) {
  if (index >= frames_.size()) {
    Log(number_, "the page has no frame %u", static_cast<unsigned>(index));
    return;
  }
  Frame* frame = frames_[index];
  // Close or the load of another page releases the entries of frames_ during an event, so the
  // frame is held until its last event has been raised.
  frame->AddRef();
  if (!BeforeNavigate2(frame->Dispatch(), "frame", url) && !closed_) {
    frame->SetDocument(NewDocument("frame", url));
    UrlEvent(DISPID_NAVIGATECOMPLETE2, "NavigateComplete2", frame->Dispatch(), "frame", url);
    if (!closed_) UrlEvent(DISPID_DOCUMENTCOMPLETE, "DocumentComplete", frame->Dispatch(), "frame", url);
  }
  frame->Release();
}

// ---- the page's actions -----------------------------------------------------------------------------------

void Browser::RunActions() {
  // The whole script is read each time, and actionsDone_ is the index of the next action: with
  // three done and five now listed, indexes 3 and 4 run. This holds only while the file is
  // appended to. The index moves on before the action runs, so a timer tick inside a nested
  // message loop does not repeat it.
  const std::vector<Action> actions = PageScript::Read().ActionsOf(number_);
  while (actionsDone_ < actions.size() && !closed_) Act(actions[actionsDone_++]);
}

// Carries out one script action. A key argument is parsed with base 0, so "0x74" and "116" both
// mean F5. Input actions are posted to the window; without a window they end up in the last branch
// and are logged as unknown.
void Browser::Act(const Action& action) {
  Log(number_, "do %s %s", action.verb.c_str(), Utf8(action.argument).c_str());
  if (action.verb == "navigate") {
    // A navigation from the page itself loads at once, without the message that Navigate posts, so
    // its events are raised before the next action starts.
    if (!BeforeNavigate2(Dispatch(), "page", action.argument) && !closed_) {
      pending_ = action.argument;
      hasPending_ = true;
      CompleteLoad();
    }
  } else if (action.verb == "navigate-frame") {
    LoadFrame(0, action.argument);
  } else if (action.verb == "script-error") {
    ScriptError();
  } else if (action.verb == "download") {
    Download(action.argument);
  } else if (action.verb == "key" && hwnd_) {
    // A key typed into the page, through the program's message loop.
    const WPARAM key = std::wcstoul(action.argument.c_str(), nullptr, 0);
    ::PostMessageW(hwnd_, WM_KEYDOWN, key, 1);
    ::PostMessageW(hwnd_, WM_KEYUP, key, 0xC0000001);
  } else if (action.verb == "click" && hwnd_) {
    ::PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    ::PostMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  } else if (action.verb == "right-click" && hwnd_) {
    ::PostMessageW(hwnd_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    ::PostMessageW(hwnd_, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
  } else {
    Log(number_, "unknown action");
  }
}

// The caller owns a reference to the result in both cases: the document's handler gets an AddRef
// to match the reference that Query returns for the site. The result is null if the site offers no
// handler.
IDocHostUIHandler* Browser::HostUIHandler(const char** via) {
  if (page_ && page_->UIHandler()) {
    *via = "document";
    IDocHostUIHandler* handler = page_->UIHandler();
    handler->lpVtbl->AddRef(handler);
    return handler;
  }
  *via = "site";
  return Query<IDocHostUIHandler>(clientSite_, IID_IDocHostUIHandler);
}

// Once a handler is installed on the document, it alone is asked: if it has no command target the
// result is null, and the site is not tried. The caller releases the result.
IOleCommandTarget* Browser::HostCommandTarget(const char** via) {
  if (page_ && page_->UIHandler()) {
    *via = "document";
    return Query<IOleCommandTarget>(page_->UIHandler(), IID_IOleCommandTarget);
  }
  *via = "site";
  return Query<IOleCommandTarget>(clientSite_, IID_IOleCommandTarget);
}

void Browser::ContextMenu(POINT screen) {
  const char* via = "";
  IDocHostUIHandler* handler = HostUIHandler(&via);
  // S_FALSE stands for a menu the host did not show. It remains when there is no handler or no
  // page, so the engine's menu appears in those cases too.
  HRESULT hr = S_FALSE;
  if (handler && page_) {
    hr = handler->lpVtbl->ShowContextMenu(handler, CONTEXT_MENU_DEFAULT, &screen,
                                          reinterpret_cast<IUnknown*>(page_->Html()),
                                          reinterpret_cast<IDispatch*>(page_->BodyObject()));
  }
  ReleaseOf(handler);
  Log(number_, "ShowContextMenu %ld,%ld -> %s via %s", static_cast<long>(screen.x), static_cast<long>(screen.y),
      Result(hr).c_str(), via);
  if (hr == S_OK) return;
  // The host left the menu to the engine.
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, 1, L"Back");
  ::AppendMenuW(menu, MF_STRING, 2, L"Refresh");
  Log(number_, "engine context menu shown");
  // TPM_RETURNCMD makes the call wait and return the chosen id instead of sending a command
  // message. Only 2, Refresh, is acted on; a dismissed menu returns 0.
  if (::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd_, nullptr) == 2) Reload();
  ::DestroyMenu(menu);
}

// Reports a failed script to the host's command target and logs its decision. The E_NOINTERFACE
// set below survives if there is no target, which leads to the engine's own window.
void Browser::ScriptError() {
  if (!page_) return;
  const char* via = "";
  IOleCommandTarget* target = HostCommandTarget(&via);
  VARIANT out;
  ::VariantInit(&out);
  HRESULT hr = E_NOINTERFACE;
  if (target) {
    // The host may load another page or close the browser while it handles the command, so the
    // reporting document is held through a local reference.
    page_->AddRef();
    Document* page = page_;
    hr = page->ReportScriptError(target, &out);
    page->Release();
    target->lpVtbl->Release(target);
  }
  // Only a VT_BOOL holding VARIANT_TRUE lets scripts go on. An untouched result, or a VT_I4 of 1,
  // counts as stop.
  const bool goOn = out.vt == VT_BOOL && out.boolVal == VARIANT_TRUE;
  Log(number_, "script error -> %s output type %u value %d via %s: %s", Result(hr).c_str(), out.vt,
      out.vt == VT_BOOL ? out.boolVal : 0, via, goOn ? "scripts go on" : "scripts stop");
  ::VariantClear(&out);
  // A host that handled the command shows what it likes; otherwise the
  // engine shows its own dialog.
  if (SUCCEEDED(hr)) return;
  EngineWindow(L"Script Error");
}

// Offers the download to the manager found through the client site's IServiceProvider. If there is
// none, or it does not take the download, the engine's window appears instead.
void Browser::Download(const std::wstring& url) {
  IDownloadManager* manager = nullptr;
  HRESULT hr = E_NOINTERFACE;
  if (auto* provider = Query<IServiceProvider>(clientSite_, IID_IServiceProvider)) {
    hr = provider->lpVtbl->QueryService(provider, IID_IDownloadManager, IID_IDownloadManager,
                                        reinterpret_cast<void**>(&manager));
    provider->lpVtbl->Release(provider);
  }
  if (FAILED(hr) || !manager) {
    Log(number_, "download manager -> %s", Result(hr).c_str());
    EngineWindow(L"File Download");
    return;
  }
  IMoniker* moniker = nullptr;
  IBindCtx* context = nullptr;
  ::CreateURLMonikerEx(nullptr, url.c_str(), &moniker, URL_MK_UNIFORM);
  ::CreateBindCtx(0, &context);
  BINDINFO info{};
  info.cbSize = sizeof(info);
  hr = manager->lpVtbl->Download(manager, moniker, context, BINDVERB_GET, BINDF_ASYNCHRONOUS, &info, nullptr,
                                 url.c_str(), CP_UTF8);
  manager->lpVtbl->Release(manager);
  ReleaseOf(moniker);
  ReleaseOf(context);
  Log(number_, "Download %s -> %s", Utf8(url).c_str(), Result(hr).c_str());
  // Only exactly S_OK counts as taken over, so other success codes such as S_FALSE also bring up
  // the engine's window.
  if (hr != S_OK) EngineWindow(L"File Download");
}

// The window is a top-level one without an owner, and its handle is not kept. Closing the browser
// therefore does not remove it.
void Browser::EngineWindow(const wchar_t* title) {
  Log(number_, "engine window \"%s\" shown", Utf8(title).c_str());
  ::CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 150, nullptr, nullptr,
                    nullptr, nullptr);
}

}  // namespace standin

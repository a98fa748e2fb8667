// The browser control's host side against the scripted engine: creation,
// first navigations, event dispatch, page styling, host questions, script
// errors, downloads, keys, visibility and teardown.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "platform/headless/ScriptedBrowserEngine.h"
#include "platform/utf.h"
#include "ui/WebBrowserUI.h"
#include "ui/WindowImplBase.h"

using platform::headless::ScriptedBrowser;
using platform::headless::ScriptedBrowserEngine;
using platform::headless::ScriptedBrowserRecord;

namespace {

// Opens skinned windows holding a browser control, lets a scripted engine play the browser behind
// it, and compares two records: the calls the engine received and the callbacks the window's
// handler logged. Open builds and configures the control, Pump runs the queue so the first layout
// creates the browser, and tests then raise events through Engine(). Handlers write through this
// global pointer, which refers to the fixture's log only between SetUp and TearDown. The last
// tests read event sequences from a text file, feed them to the host, and check that the scripted
// engine raises the same sequences itself.
std::vector<std::string>* g_log = nullptr;

// With no log installed the line is dropped, so a callback that arrives after the fixture has
// withdrawn its log does no harm.
void Log(std::string line) {
  if (g_log) g_log->push_back(std::move(line));
}

std::string Utf8(const WCHAR* text) { return platform::Utf16ToUtf8(text); }
// The length comes from the BSTR's own prefix, so embedded NULs are kept, and a null BSTR counts
// as length 0 and gives an empty string. Const text takes the overload above, which reads up to
// the terminator.
std::string Utf8(BSTR text) { return platform::Utf16ToUtf8(std::u16string_view(text, ::SysStringLen(text))); }
// Anything but a string variant becomes "?", so a wrong argument type shows up as a log mismatch
// instead of being read through the wrong union member.
std::string VariantText(const VARIANT* v) { return v && v->vt == VT_BSTR ? Utf8(v->bstrVal) : std::string("?"); }

constexpr WCHAR kHome[] = u"http://game.test/login";

// Choices that InitWindow hands to the control before its first layout. homePage is a bare
// pointer, so its text must stay alive at least until the window has been created.
struct WindowOptions {
  const WCHAR* homePage = kHome;
  bool setHandler = true;
  bool autoNavigation = true;
  // BeforeNavigate2 cancels URLs that contain this text.
  std::string cancelWord = "blocked";
};

// A skinned window with the overlay's layout that is its browser's event
// handler and logs every operation it is asked.
class BrowserWindow : public WindowImplBase, public CWebBrowserEventHandler {
 public:
  explicit BrowserWindow(WindowOptions options) : options_(std::move(options)) {}

  // Null until InitWindow has run, and afterwards too if the layout has no control named
  // WebBrowser.
  CWebBrowserUI* Browser() const { return browser_; }

  LPCWSTR GetFrameClassName() const override { return _T("BrowserTestFrame"); }
  CDuiString GetLayoutFileName() override { return CDuiString(_T("loginWebWnd.xml")); }
  UILIB_RESOURCETYPE GetResourceType() const override { return UILIB_ZIPRESOURCE; }
  // The same resource number SkinWindow uses, so both take their layouts from one package.
  UINT GetResourceID() const override { return 101; }
  // Runs while the window is being created, before the browser exists. The home page and
  // auto-navigation must be set here: once the browser has been created, a new home page no longer
  // causes a navigation.
  void InitWindow() override {
    CControlUI* control = m_PaintManager.FindControl(_T("WebBrowser"));
    // The control is asked for its browser interface by name. The cast is valid only because that
    // name yields a CWebBrowserUI pointer.
    browser_ = control ? static_cast<CWebBrowserUI*>(control->GetInterface(_T("WebBrowser"))) : nullptr;
    if (!browser_) return;
    browser_->SetHomePage(options_.homePage);
    browser_->SetAutoNavigation(options_.autoNavigation);
    if (options_.setHandler) browser_->SetWebBrowserEventHandler(this);
  }
  // The window object owns itself and is deleted here, after the base class has finished with it.
  // Once a test has called DestroyWindow, its BrowserWindow pointer and the control pointer taken
  // from it must not be used.
  void OnFinalMessage(HWND hwnd) override {
    WindowImplBase::OnFinalMessage(hwnd);
    delete this;
  }

  void BeforeNavigate2(IDispatch*, VARIANT*& url, VARIANT*&, VARIANT*&, VARIANT*&, VARIANT*&,
                       VARIANT_BOOL*& Cancel) override {
    const std::string text = VariantText(url);
    Log("BeforeNavigate2 " + text);
    // The answer goes through the pointer into the engine's own flag, which is otherwise left as
    // it came. An empty cancelWord would be found at position 0 of any URL and so cancel every
    // navigation.
    if (text.find(options_.cancelWord) != std::string::npos) *Cancel = VARIANT_TRUE;
  }
  void NavigateError(IDispatch*, VARIANT*& url, VARIANT*&, VARIANT*& StatusCode, VARIANT_BOOL*&) override {
    Log("NavigateError " + VariantText(url) + " " + std::to_string(StatusCode->lVal));
  }
  void NavigateComplete2(IDispatch*, VARIANT*& url, LPCWSTR name) override {
    Log("NavigateComplete2 " + VariantText(url) + " " + Utf8(name));
  }
  // The dispatch table expects this line never to appear: the host answers progress events as
  // unknown members, and a log entry would show that it had started forwarding them.
  void ProgressChange(LONG, LONG) override { Log("ProgressChange"); }
  void NewWindow3(IDispatch**, VARIANT_BOOL*&, DWORD flags, BSTR context, BSTR url) override {
    Log("NewWindow3 " + Utf8(url) + " " + Utf8(context) + " " + std::to_string(flags));
  }
  void CommandStateChange(LONG command, VARIANT_BOOL enabled) override {
    // VARIANT_TRUE is -1, so an enabled command 2 is logged as "CommandStateChange 2 -1".
    Log("CommandStateChange " + std::to_string(command) + " " + std::to_string(enabled));
  }
  // From here on the overrides log the question and return the base class's answer, so tests see
  // both that the handler was asked and what the default reply is.
  HRESULT ShowContextMenu(DWORD id, POINT* pt, IUnknown* target, IDispatch* object) override {
    Log("ShowContextMenu");
    return CWebBrowserEventHandler::ShowContextMenu(id, pt, target, object);
  }
  // Overridden only to prove the opposite of the others: the host fills in this structure by
  // itself, and HostInfoIsAnsweredByTheHost expects no such line in the log.
  HRESULT GetHostInfo(DOCHOSTUIINFO* info) override {
    Log("GetHostInfo");
    return CWebBrowserEventHandler::GetHostInfo(info);
  }
  HRESULT ShowUI(DWORD id, IOleInPlaceActiveObject* a, IOleCommandTarget* t, IOleInPlaceFrame* f,
                 IOleInPlaceUIWindow* d) override {
    Log("ShowUI");
    return CWebBrowserEventHandler::ShowUI(id, a, t, f, d);
  }
  HRESULT HideUI() override {
    Log("HideUI");
    return CWebBrowserEventHandler::HideUI();
  }
  HRESULT UpdateUI() override {
    Log("UpdateUI");
    return CWebBrowserEventHandler::UpdateUI();
  }
  HRESULT EnableModeless(BOOL enable) override {
    Log("EnableModeless");
    return CWebBrowserEventHandler::EnableModeless(enable);
  }
  HRESULT OnDocWindowActivate(BOOL activate) override {
    Log("OnDocWindowActivate");
    return CWebBrowserEventHandler::OnDocWindowActivate(activate);
  }
  HRESULT OnFrameWindowActivate(BOOL activate) override {
    Log("OnFrameWindowActivate");
    return CWebBrowserEventHandler::OnFrameWindowActivate(activate);
  }
  HRESULT ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) override {
    Log("ResizeBorder");
    return CWebBrowserEventHandler::ResizeBorder(border, window, frame);
  }
  HRESULT TranslateAccelerator(LPMSG msg, const GUID* group, DWORD command) override {
    Log("TranslateAccelerator");
    return CWebBrowserEventHandler::TranslateAccelerator(msg, group, command);
  }
  HRESULT GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override {
    Log("GetOptionKeyPath");
    return CWebBrowserEventHandler::GetOptionKeyPath(key, reserved);
  }
  HRESULT GetDropTarget(IDropTarget* target, IDropTarget** out) override {
    Log("GetDropTarget");
    return CWebBrowserEventHandler::GetDropTarget(target, out);
  }
  HRESULT GetExternal(IDispatch** external) override {
    Log("GetExternal");
    return CWebBrowserEventHandler::GetExternal(external);
  }
  HRESULT TranslateUrl(DWORD translate, LPWSTR in, LPWSTR* out) override {
    Log("TranslateUrl");
    return CWebBrowserEventHandler::TranslateUrl(translate, in, out);
  }
  HRESULT FilterDataObject(IDataObject* object, IDataObject** out) override {
    Log("FilterDataObject");
    return CWebBrowserEventHandler::FilterDataObject(object, out);
  }
  HRESULT Download(IMoniker* m, IBindCtx* b, DWORD verb, LONG flags, BINDINFO* info, LPCOLESTR headers,
                   LPCOLESTR redirect, UINT codePage) override {
    // The redirect argument is what carries the download's address here; 65001 in the expected
    // line is the UTF-8 code page.
    Log("Download " + Utf8(redirect) + " " + std::to_string(codePage));
    return CWebBrowserEventHandler::Download(m, b, verb, flags, info, headers, redirect, codePage);
  }

 private:
  WindowOptions options_;
  CWebBrowserUI* browser_ = nullptr;
};

// A second handler, to see which one receives the events.
class OtherHandler : public CWebBrowserEventHandler {
 public:
  // The "other" prefix tells this handler's lines from those of the window, as both write to the
  // same log.
  void NavigateComplete2(IDispatch*, VARIANT*& url, LPCWSTR) override { Log("other " + VariantText(url)); }
};

// The settings the host applies to the top-level document for one document completion, in order.
// Comparisons are order-sensitive, and repeated completions append the whole list again.
const std::vector<std::string> kStyling = {"scroll=no", "overflow=hidden", "border=none", "borderStyle=none"};

// Owns the scripted engine, the log and the handles of the windows a test opened. The windows
// delete themselves, so only their handles are kept.
class BrowserHostTest : public HeadlessTest {
 protected:
  void SetUp() override {
    // The base class sets up the presenter first, and the engine has to be in place before any
    // window is pumped, since that is when the control tries to create its browser.
    HeadlessTest::SetUp();
    ::CoInitialize(nullptr);
    engine_ = std::make_unique<ScriptedBrowserEngine>();
    g_log = &log_;
  }
  void TearDown() override {
    // Windows go first, while the log, the presenter and the engine still exist, because
    // destroying one makes the host call into the engine. Some tests have already destroyed their
    // window, hence the IsWindow check.
    for (HWND hwnd : windows_)
      if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    // Cleared before the rest is taken down, so that no late callback writes to a log that is
    // about to disappear.
    g_log = nullptr;
    HeadlessTest::TearDown();
    // The engine outlives the presenter and goes before COM is shut down, the reverse of the order
    // in SetUp.
    engine_.reset();
    ::CoUninitialize();
  }

  // A 637 x 523 popup at 100,100; its browser is created at the first pump.
  BrowserWindow* Open(WindowOptions options = {}) {
    // There is no matching delete here: OnFinalMessage frees the object when its window is
    // destroyed.
    auto* window = new BrowserWindow(std::move(options));
    HWND hwnd = window->Create(nullptr, _T("browser"), WS_POPUP | WS_VISIBLE, 0, 100, 100, 637, 523);
    windows_.push_back(hwnd);
    return window;
  }
  // Pumping until the queue is empty covers creation, the first navigations and the home page's
  // queued completion. With default options the log then already holds one NavigateComplete2 line,
  // which tests clear or count in.
  BrowserWindow* OpenAndLoad(WindowOptions options = {}) {
    BrowserWindow* window = Open(std::move(options));
    Pump();
    return window;
  }
  // Tests that open a second window call this again, as they expect the browser of the window
  // opened last. A reference obtained earlier still means the earlier browser.
  ScriptedBrowser& Engine() {
    ScriptedBrowser* browser = engine_->Browser();
    EXPECT_NE(browser, nullptr);
    return *browser;
  }
  // Can still be read after the browser object is gone; the teardown tests rely on that to check
  // the destroyed flag.
  const ScriptedBrowserRecord& Record() { return engine_->Record(); }

  std::unique_ptr<ScriptedBrowserEngine> engine_;
  std::vector<std::string> log_;
  std::vector<HWND> windows_;
};

// ---- creation ------------------------------------------------------------------------------

TEST_F(BrowserHostTest, CreatesTheBrowserAtTheFirstLayoutInOrder) {
  BrowserWindow* window = Open();
  // Open does not pump, so this sees the state between building the layout and the first pass of
  // the message loop.
  EXPECT_EQ(engine_->CreateAttempts(), 0) << "nothing is created while the layout is built";
  Pump();
  ASSERT_EQ(engine_->Created(), 1);
  // Both first navigations come before Advise. That order is why their BeforeNavigate2 events
  // never reach the handler, so moving Advise forward would change what handlers see.
  const std::vector<std::string> expected = {"GetMiscStatus",
                                             "SetClientSite",
                                             "InitNew",
                                             "SetHostNames UIActiveX",
                                             "DoVerb -5",
                                             "SetSite",
                                             "Navigate2 about:blank",
                                             "Navigate2 http://game.test/login",
                                             "Advise"};
  EXPECT_EQ(Record().calls, expected);

  // The engine's window is a visible child of the window at the control's
  // rectangle.
  const HWND page = Engine().Window();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(::GetParent(page), window->GetHWND());
  EXPECT_TRUE(::IsWindowVisible(page));
  const RECT pos = window->Browser()->GetPos();
  RECT rc{};
  ::GetWindowRect(page, &rc);
  // The page's rectangle is in screen coordinates and the control's in client coordinates, so the
  // client origin is subtracted: a page at screen x 100 with the origin at 100 is at client x 0.
  POINT origin{0, 0};
  ::ClientToScreen(window->GetHWND(), &origin);
  EXPECT_EQ(rc.left - origin.x, pos.left);
  EXPECT_EQ(rc.top - origin.y, pos.top);
  EXPECT_EQ(rc.right - rc.left, pos.right - pos.left);
  EXPECT_EQ(rc.bottom - rc.top, pos.bottom - pos.top);
  // Two empty rectangles would also have matched above; this makes sure there was a real size to
  // compare.
  EXPECT_GT(pos.right - pos.left, 0);

  IWebBrowser2* browser = window->Browser()->GetWebBrowser2();
  EXPECT_NE(browser, nullptr);
  // GetWebBrowser2 hands out a reference of the caller's own, which has to be released or the
  // browser would outlive its window.
  if (browser) browser->Release();
}

TEST_F(BrowserHostTest, ClientSiteComesBeforeOrAfterInitNewByTheMiscStatus) {
  // A status bit decides whether the object gets its client site before or after InitNew;
  // firstCalls holds the three opening calls for that status.
  struct Case {
    DWORD status;
    std::vector<std::string> firstCalls;
  };
  const Case cases[] = {
      {OLEMISC_SETCLIENTSITEFIRST, {"GetMiscStatus", "SetClientSite", "InitNew"}},
      {0, {"GetMiscStatus", "InitNew", "SetClientSite"}},
  };
  for (const Case& c : cases) {
    // Set before the window opens, because the host asks for the status as its first step of
    // creation.
    engine_->SetMiscStatus(c.status);
    Open();
    Pump();
    const auto& calls = Record().calls;
    // Fatal on failure, since the next line takes an iterator three places past the beginning.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3), c.firstCalls) << c.status;
  }
}

TEST_F(BrowserHostTest, LaterLayoutsMoveTheBrowserButNeverCreateAnother) {
  BrowserWindow* window = OpenAndLoad();
  ::SetWindowPos(window->GetHWND(), nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  // The count covers failed and successful attempts alike, so 1 means the resize did not even try
  // to create a second browser.
  EXPECT_EQ(engine_->CreateAttempts(), 1);
  ASSERT_FALSE(Record().positions.empty());
  // In this layout the browser fills the window, so its last position has the window's new size,
  // 800 by 600.
  const RECT last = Record().positions.back();
  EXPECT_EQ(last.right - last.left, 800);
  EXPECT_EQ(last.bottom - last.top, 600);
  RECT rc{};
  ::GetClientRect(Engine().Window(), &rc);
  EXPECT_EQ(rc.right, 800);
  EXPECT_EQ(rc.bottom, 600);
}

TEST_F(BrowserHostTest, AFailedCreationStaysFailed) {
  struct Case {
    ScriptedBrowserEngine::Failure step;
    // The last call expected on the object's record. It is null for a failure in Create, where no
    // object came into being and there is nothing to inspect.
    const char* lastCall;
  };
  const Case cases[] = {
      {ScriptedBrowserEngine::Failure::Create, nullptr},
      {ScriptedBrowserEngine::Failure::InitNew, "SetClientSite(null)"},
      {ScriptedBrowserEngine::Failure::Activate, "SetClientSite(null)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    // Dropped in a step of its own so that the old engine is gone before the next is built;
    // assigning directly would construct the new one while the old one still existed.
    engine_.reset();
    engine_ = std::make_unique<ScriptedBrowserEngine>();
    engine_->FailAt(c.step);
    BrowserWindow* window = OpenAndLoad();
    EXPECT_EQ(engine_->CreateAttempts(), 1);
    CWebBrowserUI* control = window->Browser();
    EXPECT_EQ(control->GetWebBrowser2(), nullptr);
    // Both calls must be harmless on a control without a browser. The checks below confirm that
    // neither reached the half-made object.
    control->Refresh();
    control->Navigate2(u"http://game.test/other");
    if (c.lastCall) {
      // The half-made object was closed and let go; it navigated nowhere.
      EXPECT_EQ(Record().calls.back(), c.lastCall);
      EXPECT_TRUE(Record().navigations.empty());
      EXPECT_EQ(Record().refreshes, 0);
      EXPECT_TRUE(Record().destroyed);
    }
    // The fault is lifted before the resize, so another attempt would now succeed. An unchanged
    // count therefore shows that the control gave up, not that it failed twice.
    engine_->FailAt(ScriptedBrowserEngine::Failure::None);
    ::SetWindowPos(window->GetHWND(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    EXPECT_EQ(engine_->CreateAttempts(), 1) << "a failed creation is not tried again";
    EXPECT_TRUE(log_.empty());
    ::DestroyWindow(window->GetHWND());
  }
}

TEST_F(BrowserHostTest, FirstNavigationsNeedAutoNavigationAndAHomePage) {
  struct Case {
    bool autoNavigation;
    const WCHAR* homePage;
    // Both conditions are needed: with either missing, even the blank page that normally precedes
    // the home page is skipped.
    std::vector<std::u16string> navigations;
  };
  const Case cases[] = {
      {true, kHome, {u"about:blank", kHome}},
      {false, kHome, {}},
      {true, u"", {}},
  };
  for (const Case& c : cases) {
    WindowOptions options;
    options.autoNavigation = c.autoNavigation;
    options.homePage = c.homePage;
    OpenAndLoad(options);
    EXPECT_EQ(Record().navigations, c.navigations) << c.autoNavigation;
    // The event sink is connected whether or not anything was navigated to, so later events still
    // arrive.
    EXPECT_EQ(Record().calls.back(), "Advise");
  }
  // Without a first navigation nothing at all reached the handler.
  EXPECT_EQ(log_, (std::vector<std::string>{"NavigateComplete2 http://game.test/login WebBrowser"}));
}

TEST_F(BrowserHostTest, EventsBeforeTheSinkIsConnectedAreLost) {
  OpenAndLoad();
  // BeforeNavigate2 of the two first navigations came before Advise; the
  // home page's completion came afterwards, from the message queue.
  const auto& events = Record().events;
  // Two BeforeNavigate2 events, for the blank page and the home page, then the home page's
  // NavigateComplete2 and DocumentComplete. The fourth is delivered but stays with the host, so
  // the log has only one line.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].id, DISPID_BEFORENAVIGATE2);
  EXPECT_FALSE(events[0].delivered);
  EXPECT_FALSE(events[1].delivered);
  EXPECT_TRUE(events[2].delivered);
  EXPECT_TRUE(events[3].delivered);
  EXPECT_EQ(log_, (std::vector<std::string>{"NavigateComplete2 http://game.test/login WebBrowser"}));
}

TEST_F(BrowserHostTest, SetHomePageAfterCreationChangesNothing) {
  BrowserWindow* window = OpenAndLoad();
  // The resize that follows causes another layout, which would be the occasion for a late
  // navigation if the control looked at the home page again.
  window->Browser()->SetHomePage(u"http://game.test/elsewhere");
  ::SetWindowPos(window->GetHWND(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  EXPECT_EQ(Record().navigations, (std::vector<std::u16string>{u"about:blank", kHome}));
}

TEST_F(BrowserHostTest, DelayCreateOffCreatesAtOnceAndANewClassIdAllowsAnotherAttempt) {
  CWebBrowserUI control;
  // Turning the delay off tries to create the browser at once, inside SetAttribute, without
  // waiting for a layout.
  control.SetAttribute(u"delaycreate", u"false");
  // Outside a window the attempt fails (no window to activate in) and is
  // not repeated by positioning.
  EXPECT_EQ(engine_->CreateAttempts(), 1);
  control.SetPos(RECT{0, 0, 10, 10});
  EXPECT_EQ(engine_->CreateAttempts(), 1);
  // A class id that is accepted clears the earlier failure and, with the delay off, leads straight
  // to attempt number two. The null id below is rejected before any attempt, so the count stays at
  // 2.
  control.SetAttribute(u"clsid", u"Shell.Explorer.2");
  EXPECT_EQ(engine_->CreateAttempts(), 2);
  control.SetAttribute(u"clsid", u"{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(engine_->CreateAttempts(), 2) << "a null class id is refused";
}

TEST_F(BrowserHostTest, AttributesReadTheirValues) {
  CWebBrowserUI control;
  EXPECT_EQ(control.GetClsid(), CLSID_WebBrowser);
  // An arbitrary id that differs from the default, so that the two rejected values after it can be
  // seen to leave the current id alone instead of restoring the default.
  const CLSID other = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_TRUE(control.SetClsid(other));
  control.SetAttribute(u"clsid", u"{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(control.GetClsid(), other);
  control.SetAttribute(u"clsid", u"No.Such.Program");
  EXPECT_EQ(control.GetClsid(), other);
  // Lower-case hex digits are accepted in the braced form.
  control.SetAttribute(u"clsid", u"{8856f961-340a-11d0-a96b-00c04fd705a2}");
  EXPECT_EQ(control.GetClsid(), CLSID_WebBrowser);

  control.SetAttribute(u"autonavi", u"true");
  EXPECT_TRUE(control.IsAutoNavigation());
  // Follows a successful "true", so the result shows that an unrecognised value switches the
  // setting off; it is not ignored.
  control.SetAttribute(u"autonavi", u"TRUE");
  EXPECT_FALSE(control.IsAutoNavigation()) << "values are compared case-sensitively";
  control.SetAttribute(u"delaycreate", u"true");
  EXPECT_TRUE(control.IsDelayCreate());
  control.SetAttribute(u"homepage", u"http://a.test/");
  EXPECT_EQ(control.GetHomePage(), u"http://a.test/");
  control.SetAttribute(u"modulename", u"ieframe.dll");
  EXPECT_EQ(control.GetModuleName(), u"ieframe.dll");
  // The class id changed twice above, yet nothing was created, because the delay was never turned
  // off.
  EXPECT_EQ(engine_->CreateAttempts(), 0);
}

// ---- events ------------------------------------------------------------------------------

TEST_F(BrowserHostTest, EventDispatchTable) {
  struct Case {
    const char* name;
    // A plain function pointer, which the table's lambdas can convert to because they capture
    // nothing.
    void (*raise)(ScriptedBrowser&);
    DISPID id;
    HRESULT result;
    std::vector<std::string> log;  // with a handler
  };
  // DocumentComplete and StatusTextChange are accepted by the host but not passed on, so their log
  // is empty although the result is S_OK. ProgressChange is the one row the sink rejects.
  const Case cases[] = {
      {"BeforeNavigate2", [](ScriptedBrowser& b) { b.RaiseBeforeNavigate2(u"http://game.test/next"); },
       DISPID_BEFORENAVIGATE2, S_OK, {"BeforeNavigate2 http://game.test/next"}},
      {"NavigateComplete2", [](ScriptedBrowser& b) { b.RaiseNavigateComplete2(u"http://game.test/next"); },
       DISPID_NAVIGATECOMPLETE2, S_OK, {"NavigateComplete2 http://game.test/next WebBrowser"}},
      {"DocumentComplete", [](ScriptedBrowser& b) { b.RaiseDocumentComplete(u"http://game.test/next"); },
       DISPID_DOCUMENTCOMPLETE, S_OK, {}},
      {"NavigateError", [](ScriptedBrowser& b) { b.RaiseNavigateError(u"http://game.test/gone", 404); },
       DISPID_NAVIGATEERROR, S_OK, {"NavigateError http://game.test/gone 404"}},
      {"NewWindow3", [](ScriptedBrowser& b) { b.RaiseNewWindow3(u"http://game.test/pop", u"http://game.test/", 6); },
       DISPID_NEWWINDOW3, S_OK, {"NewWindow3 http://game.test/pop http://game.test/ 6"}},
      {"CommandStateChange", [](ScriptedBrowser& b) { b.RaiseCommandStateChange(2, true); },
       DISPID_COMMANDSTATECHANGE, S_OK, {"CommandStateChange 2 -1"}},
      {"StatusTextChange", [](ScriptedBrowser& b) { b.RaiseStatusTextChange(u"Done"); }, DISPID_STATUSTEXTCHANGE,
       S_OK, {}},
      {"ProgressChange", [](ScriptedBrowser& b) { b.RaiseProgressChange(5, 10); }, DISPID_PROGRESSCHANGE,
       DISP_E_MEMBERNOTFOUND, {}},
  };
  // The result codes must be the same in both passes: having a handler changes only what is
  // logged, never what the engine is told.
  for (bool withHandler : {true, false}) {
    WindowOptions options;
    options.setHandler = withHandler;
    OpenAndLoad(options);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withHandler ? " with handler" : " without handler"));
      log_.clear();
      c.raise(Engine());
      ASSERT_FALSE(Record().events.empty());
      EXPECT_EQ(Record().events.back().id, c.id);
      // Delivered means that the sink was called, which holds even for the row it answers with an
      // error.
      EXPECT_TRUE(Record().events.back().delivered);
      EXPECT_EQ(Record().events.back().result, c.result);
      EXPECT_EQ(log_, withHandler ? c.log : std::vector<std::string>{});
    }
  }
}

TEST_F(BrowserHostTest, TheSinkWantsIidNullAndAnswersTheDownloadControlAmbient) {
  OpenAndLoad();
  ScriptedBrowser& engine = Engine();
  // An argument list with no entries. The host has to check the count before it reads the
  // arguments an event normally carries.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT result;
  ::VariantInit(&result);
  // IDispatch::Invoke reserves its interface id, which must be IID_NULL. The sink checks that
  // before it looks at the member, so known members fail too.
  EXPECT_EQ(engine.InvokeSink(DISPID_BEFORENAVIGATE2, IID_IDispatch, &none, &result), E_INVALIDARG);
  EXPECT_EQ(engine.InvokeSink(DISPID_AMBIENT_DLCONTROL, IID_IDispatch, &none, &result), E_INVALIDARG);
  EXPECT_EQ(engine.InvokeSink(9999, IID_NULL, &none, &result), DISP_E_MEMBERNOTFOUND);
  // Malformed arguments reach no handler but are still answered.
  EXPECT_EQ(engine.InvokeSink(DISPID_BEFORENAVIGATE2, IID_NULL, &none, &result), S_OK);
  EXPECT_EQ(engine.InvokeSink(DISPID_AMBIENT_DLCONTROL, IID_NULL, &none, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 0x30);
  ::VariantInit(&result);
  EXPECT_EQ(engine.ReadAmbient(DISPID_AMBIENT_DLCONTROL, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  // The same value as the 0x30 above: 0x10 for images combined with 0x20 for videos. Sink and
  // ambient lookup have to agree.
  EXPECT_EQ(result.lVal, DLCTL_DLIMAGES | DLCTL_VIDEOS);
  EXPECT_EQ(log_.size(), 1u) << "only the home page's completion";
}

TEST_F(BrowserHostTest, HandlerAnswersReachTheEngine) {
  OpenAndLoad();
  ScriptedBrowser& engine = Engine();
  // The return value is the cancel flag after the handler has run; the address contains the
  // window's default cancel word.
  EXPECT_TRUE(engine.RaiseBeforeNavigate2(u"http://game.test/blocked"));
  EXPECT_FALSE(engine.RaiseBeforeNavigate2(u"http://game.test/fine"));
  // A cancelled frame load stops before any document is made, so the next line finds no frame
  // document.
  EXPECT_FALSE(engine.LoadPage(u"http://game.test/blocked/frame", true));
  EXPECT_EQ(engine.FrameDocument(), nullptr);
  // Defaults: neither the error page nor a new window is refused.
  EXPECT_FALSE(engine.RaiseNavigateError(u"http://game.test/gone", 404));
  const auto answer = engine.RaiseNewWindow3(u"http://game.test/pop", u"http://game.test/");
  EXPECT_FALSE(answer.cancel);
  EXPECT_EQ(answer.dispatch, nullptr);
}

TEST_F(BrowserHostTest, AHandlerSetLaterGetsLaterEventsAndNullKeepsIt) {
  WindowOptions options;
  options.setHandler = false;
  BrowserWindow* window = OpenAndLoad(options);
  EXPECT_TRUE(log_.empty());
  CWebBrowserUI* control = window->Browser();
  control->SetWebBrowserEventHandler(window);
  Engine().LoadPage(u"http://game.test/a");
  // A null handler is ignored, not taken as a request to disconnect, so the completion of page b
  // still goes to the window.
  control->SetWebBrowserEventHandler(nullptr);
  Engine().RaiseNavigateComplete2(u"http://game.test/b");
  OtherHandler other;
  control->SetWebBrowserEventHandler(&other);
  Engine().RaiseNavigateComplete2(u"http://game.test/c");
  // The other handler lives on this test's stack while the window stays open until TearDown, so
  // the control must be given a handler that lasts as long as it does.
  control->SetWebBrowserEventHandler(window);
  const std::vector<std::string> expected = {"BeforeNavigate2 http://game.test/a",
                                             "NavigateComplete2 http://game.test/a WebBrowser",
                                             "NavigateComplete2 http://game.test/b WebBrowser",
                                             "other http://game.test/c"};
  EXPECT_EQ(log_, expected);
}

// ---- the top-level document ---------------------------------------------------------------------

TEST_F(BrowserHostTest, EveryCompletionStylesAndEquipsTheTopLevelDocument) {
  OpenAndLoad();
  ScriptedBrowser& engine = Engine();
  ASSERT_NE(engine.TopDocument(), nullptr);
  EXPECT_EQ(engine.TopDocument()->url, kHome);
  EXPECT_EQ(engine.TopDocument()->styling, kStyling);
  EXPECT_EQ(engine.TopDocument()->uiHandlerSets, 1);

  // A frame's load works on the top-level document again, never on the
  // frame's own.
  ASSERT_TRUE(engine.LoadPage(u"http://game.test/frame", true));
  // Four entries from the home page's load plus four from the frame's, eight in all on the one
  // top-level document.
  std::vector<std::string> twice = kStyling;
  twice.insert(twice.end(), kStyling.begin(), kStyling.end());
  EXPECT_EQ(engine.TopDocument()->styling, twice);
  EXPECT_EQ(engine.TopDocument()->uiHandlerSets, 2);
  ASSERT_NE(engine.FrameDocument(), nullptr);
  EXPECT_TRUE(engine.FrameDocument()->styling.empty());
  EXPECT_EQ(engine.FrameDocument()->uiHandlerSets, 0);
  EXPECT_EQ(log_.back(), "NavigateComplete2 http://game.test/frame WebBrowser");
}

TEST_F(BrowserHostTest, StylingWithoutABodyEndsQuietly) {
  OpenAndLoad();
  ScriptedBrowser& engine = Engine();
  // Without a body the host cannot apply its settings. The list stays at the four entries of the
  // first load, and the event still reports success.
  engine.TopDocument()->hasBody = false;
  engine.RaiseDocumentComplete(kHome);
  EXPECT_EQ(Record().events.back().result, S_OK);
  EXPECT_EQ(engine.TopDocument()->styling, kStyling);
}

TEST_F(BrowserHostTest, NoContextMenuOnceTheFirstNavigationCompleted) {
  OpenAndLoad();
  IDocHostUIHandler* handler = Engine().DocumentUIHandler();
  ASSERT_NE(handler, nullptr);
  POINT pt{10, 10};
  log_.clear();
  // S_OK tells the engine that the host has dealt with the menu, so the engine shows none of its
  // own.
  EXPECT_EQ(handler->ShowContextMenu(0, &pt, nullptr, nullptr), S_OK);
  EXPECT_EQ(log_, (std::vector<std::string>{"ShowContextMenu"}));
}

TEST_F(BrowserHostTest, HostInfoIsAnsweredByTheHost) {
  OpenAndLoad();
  IDocHostUIHandler* handler = Engine().DocumentUIHandler();
  ASSERT_NE(handler, nullptr);
  log_.clear();
  DOCHOSTUIINFO info{};
  // Odd starting values show which fields are replaced and which are kept: the size 99 becomes 20,
  // the double-click setting 2 becomes 0, and the flags are only added to, 0x40000 with 0xC giving
  // 0x4000C.
  info.cbSize = 99;
  info.dwFlags = 0x40000;
  info.dwDoubleClick = 2;
  EXPECT_EQ(handler->GetHostInfo(&info), S_OK);
  EXPECT_EQ(info.dwFlags, 0x40000u | 0xCu);
  EXPECT_EQ(info.dwDoubleClick, 0u);
  EXPECT_EQ(info.cbSize, 20u);
  EXPECT_EQ(handler->GetHostInfo(nullptr), E_INVALIDARG);
  EXPECT_TRUE(log_.empty()) << "the handler's GetHostInfo is never asked";
}

TEST_F(BrowserHostTest, OtherHostQuestionsGoToTheHandler) {
  for (bool withHandler : {true, false}) {
    WindowOptions options;
    options.setHandler = withHandler;
    OpenAndLoad(options);
    IDocHostUIHandler* h = Engine().DocumentUIHandler();
    ASSERT_NE(h, nullptr);
    log_.clear();
    MSG msg{};
    // The out values start as a non-null address, so finding null afterwards proves that the call
    // wrote to them, with or without a handler.
    LPOLESTR key = reinterpret_cast<LPOLESTR>(&msg);
    LPWSTR translated = reinterpret_cast<LPWSTR>(&msg);
    IDataObject* replacement = reinterpret_cast<IDataObject*>(&msg);
    RECT border{};
    WCHAR url[] = u"http://game.test/";
    struct Case {
      const char* name;
      HRESULT answer;
    };
    // The calls are made while this list is built. Elements of a braced list are evaluated from
    // left to right, so the log has to match the order of the rows; adding a question means adding
    // a row, not a separate call.
    const std::vector<std::pair<Case, HRESULT>> asked = {
        {{"ShowUI", S_FALSE}, h->ShowUI(0, nullptr, nullptr, nullptr, nullptr)},
        {{"HideUI", S_OK}, h->HideUI()},
        {{"UpdateUI", S_OK}, h->UpdateUI()},
        {{"EnableModeless", S_OK}, h->EnableModeless(TRUE)},
        {{"OnDocWindowActivate", S_OK}, h->OnDocWindowActivate(TRUE)},
        {{"OnFrameWindowActivate", S_OK}, h->OnFrameWindowActivate(TRUE)},
        {{"ResizeBorder", S_OK}, h->ResizeBorder(&border, nullptr, TRUE)},
        {{"TranslateAccelerator", S_FALSE}, h->TranslateAccelerator(&msg, nullptr, 0)},
        {{"GetOptionKeyPath", S_OK}, h->GetOptionKeyPath(&key, 0)},
        {{"GetDropTarget", E_NOTIMPL}, h->GetDropTarget(nullptr, nullptr)},
        {{"GetExternal", E_NOTIMPL}, h->GetExternal(nullptr)},
        {{"TranslateUrl", S_OK}, h->TranslateUrl(0, url, &translated)},
        {{"FilterDataObject", S_OK}, h->FilterDataObject(nullptr, &replacement)},
        {{"ShowContextMenu", S_OK}, h->ShowContextMenu(0, nullptr, nullptr, nullptr)},
    };
    std::vector<std::string> names;
    for (const auto& [c, got] : asked) {
      EXPECT_EQ(got, c.answer) << c.name;
      names.push_back(c.name);
    }
    // Without a handler the host gives the same answers by itself and the log stays empty.
    EXPECT_EQ(log_, withHandler ? names : std::vector<std::string>{});
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(translated, nullptr);
    EXPECT_EQ(replacement, nullptr);
  }
}

TEST_F(BrowserHostTest, TheUIHandlerOffersItsFourInterfacesAlsoThroughTheSite) {
  OpenAndLoad();
  IDocHostUIHandler* handler = Engine().DocumentUIHandler();
  ASSERT_NE(handler, nullptr);
  // The document and the client site must lead to the same handler object, not to two separate
  // ones.
  EXPECT_EQ(Engine().SiteUIHandler(), handler);
  const std::pair<const IID*, bool> cases[] = {
      {&IID_IDocHostUIHandler, true}, {&IID_IDispatch, true},     {&IID_IServiceProvider, true},
      {&IID_IOleCommandTarget, true}, {&IID_IOleObject, false},   {&IID_IWebBrowser2, false},
  };
  for (const auto& [iid, offered] : cases) {
    // Starts non-null so that a refused interface is seen to reset the caller's pointer, as COM
    // requires.
    void* object = reinterpret_cast<void*>(1);
    const HRESULT hr = handler->QueryInterface(*iid, &object);
    EXPECT_EQ(SUCCEEDED(hr), offered);
    EXPECT_EQ(object != nullptr, offered);
    // A successful query adds a reference, which is given back here so that the teardown count
    // stays right.
    if (object) static_cast<IUnknown*>(object)->Release();
  }
}

// ---- script errors and downloads ---------------------------------------------------------------

TEST_F(BrowserHostTest, ScriptErrorsAreReadAndSwallowed) {
  OpenAndLoad();
  ScriptedBrowser& engine = Engine();
  VARIANT out;
  ::VariantInit(&out);
  EXPECT_EQ(engine.RaiseScriptError(&out), S_OK);
  EXPECT_EQ(out.vt, VT_BOOL);
  // True tells the engine to go on running the page's scripts; together with S_OK no error dialog
  // is shown.
  EXPECT_EQ(out.boolVal, VARIANT_TRUE);
  // The host reads these five in this order. The order matters because the next test expects the
  // result of the last read to become the answer.
  const std::vector<std::u16string> read = {u"errorLine", u"errorCharacter", u"errorCode", u"errorMessage",
                                            u"errorUrl"};
  EXPECT_EQ(engine.TopDocument()->errorPropertiesRead, read);
}

TEST_F(BrowserHostTest, AScriptErrorAnswersTheLastRead) {
  struct Case {
    std::u16string missing;
    bool hasEvent;
    HRESULT result;
  };
  // A missing errorLine is covered up by the later reads that succeed, while a missing errorUrl is
  // the last read and its error is returned. With no event object nothing can be read and the
  // answer is E_FAIL.
  const Case cases[] = {
      {u"errorLine", true, S_OK},
      {u"errorUrl", true, DISP_E_UNKNOWNNAME},
      {u"", false, E_FAIL},
  };
  OpenAndLoad();
  ScriptedBrowser& engine = Engine();
  for (const Case& c : cases) {
    // Both settings are written in each round, so no case inherits the missing property or event
    // of the one before.
    engine.TopDocument()->missingProperty = c.missing;
    engine.TopDocument()->hasEvent = c.hasEvent;
    VARIANT out;
    ::VariantInit(&out);
    EXPECT_EQ(engine.RaiseScriptError(&out), c.result);
    EXPECT_EQ(out.vt, VT_BOOL) << "the page's scripts keep running in every case";
    EXPECT_EQ(out.boolVal, VARIANT_TRUE);
  }
}

TEST_F(BrowserHostTest, OtherCommandsAreNotSupported) {
  OpenAndLoad();
  ScriptedBrowser& engine = Engine();
  const GUID otherGroup = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // The group is judged before the command: the right group with another command is unsupported,
  // while the script-error command under a foreign or null group gets the unknown-group answer.
  EXPECT_EQ(engine.ExecHostCommand(&CGID_DocHostCommandHandler, 41, nullptr, nullptr), OLECMDERR_E_NOTSUPPORTED);
  EXPECT_EQ(engine.ExecHostCommand(&otherGroup, OLECMDID_SHOWSCRIPTERROR, nullptr, nullptr),
            OLECMDERR_E_UNKNOWNGROUP);
  EXPECT_EQ(engine.ExecHostCommand(nullptr, OLECMDID_SHOWSCRIPTERROR, nullptr, nullptr), OLECMDERR_E_UNKNOWNGROUP);
  IOleCommandTarget* target = nullptr;
  ASSERT_EQ(engine.DocumentUIHandler()->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&target)),
            S_OK);
  OLECMD command{OLECMDID_SHOWSCRIPTERROR, 0};
  // The status query refuses even the script-error command that the host does carry out when it is
  // executed.
  EXPECT_EQ(target->QueryStatus(&CGID_DocHostCommandHandler, 1, &command, nullptr), OLECMDERR_E_NOTSUPPORTED);
  target->Release();
}

TEST_F(BrowserHostTest, DownloadsAreSwallowed) {
  for (bool withHandler : {true, false}) {
    WindowOptions options;
    options.setHandler = withHandler;
    OpenAndLoad(options);
    log_.clear();
    // S_OK claims the download for the host, which then does nothing with it; the handler is
    // merely told.
    EXPECT_EQ(Engine().StartDownload(u"http://game.test/setup.exe"), S_OK);
    EXPECT_EQ(log_, withHandler ? std::vector<std::string>{"Download http://game.test/setup.exe 65001"}
                                : std::vector<std::string>{});
  }
  void* object = reinterpret_cast<void*>(1);
  // Service and interface must both be the download manager's. This call has the right service
  // with the wrong interface and the one further down the reverse, and both must clear the
  // pointer.
  EXPECT_EQ(Engine().QueryHostService(SID_SDownloadManager, IID_IUnknown, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  object = reinterpret_cast<void*>(1);
  EXPECT_EQ(Engine().QueryHostService(IID_IWebBrowser2, IID_IDownloadManager, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

// ---- the control's own operations -------------------------------------------------------------------

TEST_F(BrowserHostTest, RefreshAndNavigateGoToTheBrowser) {
  BrowserWindow* window = OpenAndLoad();
  CWebBrowserUI* control = window->Browser();
  control->Refresh();
  // A null address is ignored, so three navigations remain: the blank page, the home page and the
  // one below.
  control->Navigate2(nullptr);
  control->Navigate2(u"http://game.test/next");
  EXPECT_EQ(Record().refreshes, 1);
  EXPECT_EQ(Record().navigations.back(), u"http://game.test/next");
  EXPECT_EQ(Record().navigations.size(), 3u);
}

TEST_F(BrowserHostTest, RefreshBeforeCreationDoesNothing) {
  BrowserWindow* window = Open();
  // Nothing has been pumped yet, so there is no browser. The request is dropped rather than
  // remembered, as the list after the pump shows only the two first navigations.
  window->Browser()->Refresh();
  window->Browser()->Navigate2(u"http://game.test/next");
  EXPECT_EQ(window->Browser()->GetWebBrowser2(), nullptr);
  Pump();
  EXPECT_EQ(Record().refreshes, 0);
  EXPECT_EQ(Record().navigations, (std::vector<std::u16string>{u"about:blank", kHome}));
}

TEST_F(BrowserHostTest, VisibilityFollowsTheControl) {
  BrowserWindow* window = OpenAndLoad();
  const HWND page = Engine().Window();
  window->Browser()->SetVisible(false);
  // The page is a window of its own, so hiding the control has to hide that window as well; the
  // control's own drawing state would not affect it.
  EXPECT_FALSE(::IsWindowVisible(page));
  window->Browser()->SetVisible(true);
  EXPECT_TRUE(::IsWindowVisible(page));
}

TEST_F(BrowserHostTest, KeysForThePageGoToTheBrowser) {
  BrowserWindow* window = OpenAndLoad();
  CWebBrowserUI* control = window->Browser();
  const HWND page = Engine().Window();
  MSG key{page, WM_KEYDOWN, VK_F5, 0, 0, {}};

  ::SetFocus(window->GetHWND());
  // The message is addressed to the page, but focus decides: while it is on the outer window, the
  // browser is not offered the key.
  EXPECT_EQ(control->TranslateAccelerator(&key), S_FALSE) << "focus outside the browser";
  EXPECT_TRUE(Record().keys.empty());

  ::SetFocus(page);
  engine_->SetAcceleratorAnswer(S_OK);
  EXPECT_EQ(control->TranslateAccelerator(&key), S_OK);
  MSG move{page, WM_MOUSEMOVE, 0, 0, 0, {}};
  EXPECT_EQ(control->TranslateAccelerator(&move), S_FALSE);
  // The mouse message was turned away by the control itself and never reached the engine.
  EXPECT_EQ(Record().keys.size(), 1u);

  // Through the kit's pre-translation: a key the browser takes is consumed.
  EXPECT_TRUE(UIProcess::TranslateMessage(&key));
  engine_->SetAcceleratorAnswer(S_FALSE);
  EXPECT_FALSE(UIProcess::TranslateMessage(&key));
  // One key from the direct call and two through the kit. The engine is offered the last one too,
  // although it declines it and the kit then lets it pass on.
  ASSERT_EQ(Record().keys.size(), 3u);
  EXPECT_EQ(Record().keys.back().wParam, VK_F5);

  CWebBrowserUI lone;
  // A control that never had a browser answers E_NOTIMPL, widened to the method's result type for
  // the comparison.
  EXPECT_EQ(lone.TranslateAccelerator(&key), static_cast<LRESULT>(E_NOTIMPL));
}

// ---- teardown -------------------------------------------------------------------------------------

TEST_F(BrowserHostTest, TeardownDisconnectsClosesAndReleases) {
  BrowserWindow* window = OpenAndLoad();
  ScriptedBrowser* engine = &Engine();
  // An extra reference keeps the browser object alive after its window is gone, so that events can
  // still be raised on it.
  engine->AddRef();
  ::DestroyWindow(window->GetHWND());
  const auto& calls = Record().calls;
  ASSERT_GE(calls.size(), 4u);
  // The sink and the site are disconnected before the object is closed, and the client site is
  // taken away last.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
            (std::vector<std::string>{"Unadvise", "SetSite(null)", "Close", "SetClientSite(null)"}));
  EXPECT_FALSE(Record().destroyed);

  log_.clear();
  EXPECT_FALSE(engine->LoadPage(u"http://game.test/late"));
  engine->RaiseNavigateComplete2(u"http://game.test/late");
  EXPECT_TRUE(log_.empty()) << "no event after teardown";
  EXPECT_FALSE(Record().events.back().delivered);
  // The test's reference was the only one left, so giving it back destroys the object.
  engine->Release();
  EXPECT_TRUE(Record().destroyed);
}

TEST_F(BrowserHostTest, TeardownLeavesNoReferenceBehind) {
  BrowserWindow* window = OpenAndLoad();
  IWebBrowser2* browser = window->Browser()->GetWebBrowser2();
  ASSERT_NE(browser, nullptr);
  // The test returns its own reference first; if the object is still not destroyed after the
  // window closes, the host has kept one.
  browser->Release();
  ::DestroyWindow(window->GetHWND());
  EXPECT_TRUE(Record().destroyed);
}

// ---- the engines' event order ---------------------------------------------------------------------

// One row of tests/browser_event_order.txt, the order of events every engine
// behind the host keeps; the stand-in browser of the Windows tests is held
// to the same rows.
struct EventRow {
  std::string situation;
  std::string action;
  // In the order they must be raised, with the address placeholders already filled in.
  std::vector<std::string> events;
};

// Strips spaces only, not tabs, and gives an empty string for blank text. For "  a b " the first
// kept position is 2 and the last 4, so three characters are taken: "a b".
std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<EventRow> ReadEventRows() {
  // The keyword address contains "blocked", which is the text both handlers cancel on.
  const std::pair<const char*, const char*> addresses[] = {{"{page}", "http://game.test/page"},
                                                           {"{other}", "http://game.test/other"},
                                                           {"{frame}", "http://game.test/frame"},
                                                           {"{keyword}", "http://game.test/blocked"}};
  // A file that cannot be opened gives no rows and no error here; the tests that demand at least
  // six rows catch that case.
  std::ifstream in(MC_SOURCE_DIR "/tests/browser_event_order.txt");
  std::vector<EventRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Replaces repeated placeholders one at a time. The loop ends because none of the addresses
    // contains a placeholder.
    for (const auto& [name, url] : addresses)
      for (auto at = line.find(name); at != std::string::npos; at = line.find(name))
        line.replace(at, std::string(name).size(), url);
    std::istringstream fields(line);
    EventRow row;
    std::string events;
    // A line has the form "situation | action | event; event". The third read runs to the end of
    // the line, so only the first two bars separate fields.
    std::getline(fields, row.situation, '|');
    std::getline(fields, row.action, '|');
    std::getline(fields, events);
    row.situation = Trim(row.situation);
    row.action = Trim(row.action);
    std::istringstream list(events);
    for (std::string event; std::getline(list, event, ';');) row.events.push_back(Trim(event));
    rows.push_back(row);
  }
  return rows;
}

struct RowEvent {
  std::string name;
  bool frame = false;
  std::u16string url;
  bool cancel = false;
};

RowEvent ParseRowEvent(const std::string& text) {
  std::istringstream in(text);
  RowEvent event;
  std::string kind, url, cancel;
  in >> event.name >> kind >> url >> cancel;
  event.frame = kind == "frame";
  event.url = platform::Utf8ToUtf16(url);
  event.cancel = cancel == "cancel";
  return event;
}

// Records the navigation events a handler receives in the rows' words; the
// page is the control's browser, any other dispatch a frame.
class RowRecorder : public CWebBrowserEventHandler {
 public:
  explicit RowRecorder(CWebBrowserUI* control) : control_(control) {}
  std::vector<std::string> seen;

  void BeforeNavigate2(IDispatch* frame, VARIANT*& url, VARIANT*&, VARIANT*&, VARIANT*&, VARIANT*&,
                       VARIANT_BOOL*& Cancel) override {
    const std::string text = VariantText(url);
    if (text.find("blocked") != std::string::npos) *Cancel = VARIANT_TRUE;
    // Built after the flag was set, so that the text matches a row's wording including its
    // trailing "cancel".
    seen.push_back("BeforeNavigate2 " + Kind(frame) + " " + text + (*Cancel ? " cancel" : ""));
  }
  void NavigateComplete2(IDispatch* frame, VARIANT*& url, LPCWSTR) override {
    seen.push_back("NavigateComplete2 " + Kind(frame) + " " + VariantText(url));
  }

 private:
  std::string Kind(IDispatch* frame) {
    IWebBrowser2* browser = control_->GetWebBrowser2();
    // Both sides are compared as IDispatch pointers, since the browser's pointer may differ in
    // value from its base. With no browser, any dispatch counts as a frame.
    const bool page = browser && frame == static_cast<IDispatch*>(browser);
    if (browser) browser->Release();
    return page ? "page" : "frame";
  }
  CWebBrowserUI* control_;
};

std::string EventName(DISPID id) {
  switch (id) {
    case DISPID_BEFORENAVIGATE2:
      return "BeforeNavigate2";
    case DISPID_NAVIGATECOMPLETE2:
      return "NavigateComplete2";
    case DISPID_DOCUMENTCOMPLETE:
      return "DocumentComplete";
    case DISPID_NAVIGATEERROR:
      return "NavigateError";
    default:
      // An event the rows do not know keeps its number, so it shows up in the mismatch instead of
      // being lost.
      return "event " + std::to_string(id);
  }
}

// The events of a row that reach a handler (DocumentComplete stays with the
// host).
std::vector<std::string> HandlerPart(const EventRow& row) {
  std::vector<std::string> out;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  for (const std::string& event : row.events)
    if (event.rfind("DocumentComplete", 0) != 0) out.push_back(event);
  return out;
}

TEST_F(BrowserHostTest, TheEventRowsAreReadable) {
  const std::vector<EventRow> rows = ReadEventRows();
  ASSERT_GE(rows.size(), 6u);
  for (const EventRow& row : rows) {
    SCOPED_TRACE(row.situation);
    ASSERT_FALSE(row.events.empty());
    for (const std::string& event : row.events) {
      const RowEvent e = ParseRowEvent(event);
      EXPECT_TRUE(e.name == "BeforeNavigate2" || e.name == "NavigateComplete2" || e.name == "DocumentComplete")
          << event;
      EXPECT_EQ(e.url.rfind(u"http://game.test/", 0), 0u) << event;
      // Ties the file to the handlers' rule: an event is marked as cancelled exactly when its
      // address contains the blocked word. A row that broke this could not pass the tests below.
      EXPECT_EQ(e.cancel, e.url.find(u"blocked") != std::u16string::npos) << event;
    }
  }
}

TEST_F(BrowserHostTest, TheHostTakesEveryEventRow) {
  for (const EventRow& row : ReadEventRows()) {
    SCOPED_TRACE(row.situation);
    BrowserWindow* window = OpenAndLoad();
    ScriptedBrowser& engine = Engine();
    // Lives for one row only, so the window's own handler is put back before the recorder goes out
    // of scope.
    RowRecorder recorder(window->Browser());
    window->Browser()->SetWebBrowserEventHandler(&recorder);
    platform::headless::ScriptedDocumentRecord* top = engine.TopDocument();
    // Loading the home page has already equipped and styled this document, so the row is judged by
    // the increase from these two starting values.
    const int handlerSets = top->uiHandlerSets;
    const std::size_t styling = top->styling.size();
    int completions = 0, documents = 0;
    for (const std::string& text : row.events) {
      const RowEvent e = ParseRowEvent(text);
      if (e.name == "BeforeNavigate2") {
        EXPECT_EQ(engine.RaiseBeforeNavigate2(e.url, e.frame), e.cancel) << text;
      } else if (e.name == "NavigateComplete2") {
        engine.RaiseNavigateComplete2(e.url, e.frame);
        ++completions;
      } else {
        engine.RaiseDocumentComplete(e.url, e.frame);
        ++documents;
      }
    }
    EXPECT_EQ(recorder.seen, HandlerPart(row));
    // Every completion equips the top-level document and every document
    // completion styles it, whichever frame they name.
    EXPECT_EQ(top->uiHandlerSets - handlerSets, completions);
    // One full set of settings for each document completion: two of them add 4 x 2 = 8 entries.
    EXPECT_EQ(top->styling.size() - styling, kStyling.size() * documents);
    window->Browser()->SetWebBrowserEventHandler(window);
    ::DestroyWindow(window->GetHWND());
  }
}

TEST_F(BrowserHostTest, TheScriptedEngineRaisesTheEventRows) {
  int played = 0;
  for (const EventRow& row : ReadEventRows()) {
    SCOPED_TRACE(row.situation);
    // "navigate URL", "navigate-frame URL" or "navigate URL with frame FRAME".
    std::istringstream action(row.action);
    // "navigate URL with frame FRAME" fills all five words. The shorter forms leave the last ones
    // empty, and an empty frame means that the page has none.
    std::string verb, url, with, kind, frame;
    action >> verb >> url >> with >> kind >> frame;
    // Registered before the window opens and tied to the row's address, so that loading that page
    // further down also loads the frame.
    if (!frame.empty()) engine_->SetPageFrame(platform::Utf8ToUtf16(url), platform::Utf8ToUtf16(frame));
    BrowserWindow* window = OpenAndLoad();
    ScriptedBrowser& engine = Engine();
    RowRecorder recorder(window->Browser());
    window->Browser()->SetWebBrowserEventHandler(&recorder);
    // Skips the events of the home page's load, leaving only those the row's action causes.
    const std::size_t before = Record().events.size();
    engine.LoadPage(platform::Utf8ToUtf16(url), verb == "navigate-frame");
    std::vector<std::string> names;
    for (std::size_t i = before; i < Record().events.size(); ++i) names.push_back(EventName(Record().events[i].id));
    std::vector<std::string> expectedNames;
    for (const std::string& text : row.events) expectedNames.push_back(ParseRowEvent(text).name);
    // The engine's record includes DocumentComplete, so it is held to the whole row, whereas the
    // recorder below sees only the handler's share.
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(recorder.seen, HandlerPart(row));
    window->Browser()->SetWebBrowserEventHandler(window);
    ::DestroyWindow(window->GetHWND());
    ++played;
  }
  // Without this count an empty list of rows would let the test pass without having played
  // anything.
  EXPECT_GE(played, 6);
}

}  // namespace

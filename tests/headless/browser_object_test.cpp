// The browser object both engines share, met directly through its COM
// interfaces (here behind the scripted engine): the connection point and its
// sinks, what a closed browser still does, sinks that disconnect or end the
// browser from inside an event, and the browser's child window.
#include <functional>
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "platform/core/ComObject.h"
#include "platform/headless/ScriptedBrowserEngine.h"

using platform::headless::ScriptedBrowser;
using platform::headless::ScriptedBrowserEngine;

namespace {

// An event sink that writes "name dispid" for every event into a shared log
// and remembers which interfaces it was asked for; it may act inside an
// event.
class Sink final : public platform::core::DispatchObject<IDispatch> {
 public:
  // With offersEvents false the sink refuses DIID_DWebBrowserEvents2 and answers only IUnknown and
  // IDispatch, which makes the connection point fall back to plain IDispatch.
  Sink(std::string name, std::vector<std::string>* log, bool offersEvents = true)
      : name_(std::move(name)), log_(log), offersEvents_(offersEvents) {}

  std::vector<IID> asked;
  // Runs inside Invoke after the event is logged, so an event whose handler disconnects or closes
  // the browser still shows in the log.
  std::function<void()> onEvent;

  // Reads the count by raising and dropping it: with two references held, AddRef returns 3 and the
  // result is 2. The caller must itself hold a reference, or the Release here would be the last
  // one.
  ULONG References() {
    const ULONG count = AddRef();
    Release();
    return count - 1;
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Recorded before the answer is chosen, so refused interfaces are listed too, in the order
    // they were asked for.
    asked.push_back(iid);
    // The events interface is a dispinterface, called through IDispatch::Invoke, so one IDispatch
    // pointer serves all three ids.
    if (iid == IID_IUnknown || iid == IID_IDispatch || (offersEvents_ && iid == DIID_DWebBrowserEvents2))
      return platform::core::Hand<IDispatch>(this, object);
    return E_NOINTERFACE;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    log_->push_back(name_ + " " + std::to_string(id));
    if (onEvent) onEvent();
    return S_OK;
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
  bool offersEvents_;
};

// Neither IDispatch nor the events: nothing to call.
class Stranger final : public platform::core::ComObject<IUnknown> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    return iid == IID_IUnknown ? platform::core::Hand<IUnknown>(this, object) : E_NOINTERFACE;
  }
};

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Holds one browser and its event connection point for each test. Both are raw counted pointers,
// so a test that releases one early must also null it, or TearDown releases it again.
class BrowserObjectTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ::CoInitialize(nullptr);
    // Browser() reaches the COM object through this engine, so the engine is in place before the
    // object is created.
    engine_ = std::make_unique<ScriptedBrowserEngine>();
    ASSERT_EQ(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_ALL, IID_IOleObject,
                                 reinterpret_cast<void**>(&object_)),
              S_OK);
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(object_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    // Plain IDispatch is no name for the event source, even though sinks may be called through it;
    // only the events' own id finds the point.
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, &point_), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point_), S_OK);
    container->Release();
  }
  void TearDown() override {
    if (point_) point_->Release();
    if (object_) object_->Release();
    // A test may already have destroyed its parent window. Only the latest one is remembered here,
    // so a test that calls Parent() twice has to end the first itself.
    if (parent_ && ::IsWindow(parent_)) ::DestroyWindow(parent_);
    // The engine goes only after the fixture's references to the browser and its point are
    // released.
    engine_.reset();
    HeadlessTest::TearDown();
    ::CoUninitialize();
  }

  ScriptedBrowser& Browser() { return *engine_->Browser(); }

  // The popup style has no border or caption, so the client area starts at screen position 50, 60
  // and child positions can be worked out from there. On a second call the class is already
  // registered; that registration fails and the existing class is used.
  HWND Parent() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = u"BrowserObjectParent";
    ::RegisterClassW(&wc);
    parent_ = ::CreateWindowExW(0, u"BrowserObjectParent", u"parent", WS_POPUP | WS_VISIBLE, 50, 60, 400, 300,
                                nullptr, nullptr, wc.hInstance, nullptr);
    return parent_;
  }

  std::unique_ptr<ScriptedBrowserEngine> engine_;
  IOleObject* object_ = nullptr;
  IConnectionPoint* point_ = nullptr;
  HWND parent_ = nullptr;
  std::vector<std::string> log_;
};

TEST_F(BrowserObjectTest, AnyNumberOfSinksHearEveryEventInTheOrderTheyConnected) {
  auto* first = new Sink("first", &log_);
  auto* second = new Sink("second", &log_, /*offersEvents=*/false);
  DWORD a = 0, b = 0;
  ASSERT_EQ(point_->Advise(first, &a), S_OK);
  ASSERT_EQ(point_->Advise(second, &b), S_OK);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  // The events' own interface is asked for first; a sink that answers only
  // IDispatch is called through it.
  ASSERT_FALSE(first->asked.empty());
  EXPECT_EQ(first->asked.front(), DIID_DWebBrowserEvents2);
  EXPECT_EQ(second->asked.front(), DIID_DWebBrowserEvents2);

  Browser().RaiseNavigateComplete2(u"http://game.test/a");
  // Ids 252 and 259 are NavigateComplete2 and DocumentComplete. Both sinks share one log, so the
  // comparison checks the calling order as well as delivery.
  EXPECT_EQ(log_, (std::vector<std::string>{"first 252", "second 252"}));

  log_.clear();
  EXPECT_EQ(point_->Unadvise(a), S_OK);
  EXPECT_EQ(point_->Unadvise(a), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(first->References(), 1u) << "the connection's reference went with it";
  Browser().RaiseDocumentComplete(u"http://game.test/a");
  EXPECT_EQ(log_, (std::vector<std::string>{"second 259"}));

  auto* stranger = new Stranger;
  // Starts at a nonzero value so that the check below proves a refused Advise clears the cookie.
  DWORD c = 7;
  EXPECT_EQ(point_->Advise(stranger, &c), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(c, 0u);
  EXPECT_EQ(point_->Advise(nullptr, &c), E_POINTER);
  stranger->Release();
  first->Release();
  second->Release();
}

TEST_F(BrowserObjectTest, AClosedBrowserLetsGoOfItsSinksAndDoesNothingMore) {
  auto* sink = new Sink("sink", &log_);
  DWORD cookie = 0;
  ASSERT_EQ(point_->Advise(sink, &cookie), S_OK);
  // One reference from new and one held by the connection; Close must give back the second.
  EXPECT_EQ(sink->References(), 2u);
  ASSERT_EQ(object_->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(sink->References(), 1u);

  EXPECT_FALSE(Browser().LoadPage(u"http://game.test/late"));
  Browser().RaiseNavigateComplete2(u"http://game.test/late");
  EXPECT_TRUE(log_.empty());
  DWORD again = 7;
  EXPECT_EQ(point_->Advise(sink, &again), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(again, 0u);
  // Close ended the connection, so a cookie that was valid before it no longer names anything.
  EXPECT_EQ(point_->Unadvise(cookie), CONNECT_E_NOCONNECTION);

  IWebBrowser2* browser = nullptr;
  ASSERT_EQ(object_->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)), S_OK);
  VARIANT url;
  ::VariantInit(&url);
  url.vt = VT_BSTR;
  url.bstrVal = ::SysAllocString(u"http://game.test/late");
  EXPECT_EQ(browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(browser->Refresh(), E_FAIL);
  ::VariantClear(&url);
  browser->Release();
  const RECT where{0, 0, 10, 10};
  // The parent is a real window, so the failure comes from the closed browser and not from a bad
  // handle.
  EXPECT_EQ(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, Parent(), &where), E_FAIL);
  EXPECT_EQ(Browser().StartDownload(u"http://game.test/setup.exe"), E_NOINTERFACE) << "the host is asked nothing";
  // Closing a second time succeeds and raises no event.
  EXPECT_EQ(object_->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_TRUE(log_.empty());
  sink->Release();
}

TEST_F(BrowserObjectTest, ASinkMayDisconnectOrEndTheBrowserInsideAnEvent) {
  auto* leaving = new Sink("leaving", &log_);
  auto* staying = new Sink("staying", &log_);
  DWORD leavingCookie = 0, stayingCookie = 0;
  ASSERT_EQ(point_->Advise(leaving, &leavingCookie), S_OK);
  ASSERT_EQ(point_->Advise(staying, &stayingCookie), S_OK);
  // Disconnecting in the middle of a delivery must not make the next sink miss that event: staying
  // still gets 252, and leaving is gone by 259.
  leaving->onEvent = [&] { point_->Unadvise(leavingCookie); };
  Browser().RaiseNavigateComplete2(u"http://game.test/a");
  Browser().RaiseDocumentComplete(u"http://game.test/a");
  EXPECT_EQ(log_, (std::vector<std::string>{"leaving 252", "staying 252", "staying 259"}));

  // The host tears the browser down and lets go of it from inside an event:
  // the event ends quietly, and no later sink hears it.
  auto* last = new Sink("last", &log_);
  DWORD lastCookie = 0;
  ASSERT_EQ(point_->Advise(last, &lastCookie), S_OK);
  log_.clear();
  staying->onEvent = [&] {
    staying->onEvent = nullptr;
    point_->Release();
    // Nulled, as object_ is below, so that TearDown does not release it again.
    point_ = nullptr;
    object_->Close(OLECLOSE_NOSAVE);
    object_->Release();
    object_ = nullptr;
  };
  EXPECT_EQ(engine_->Browser()->LoadPage(u"http://game.test/b"), true);
  // The load stops at its first event: neither 252 nor 259 follows, though LoadPage still returns
  // true.
  EXPECT_EQ(log_, (std::vector<std::string>{"staying 250"}));
  // The record is read from the engine, which outlives the browser.
  EXPECT_TRUE(engine_->Record().destroyed);
  for (Sink* sink : {leaving, staying, last}) {
    EXPECT_EQ(sink->References(), 1u);
    sink->Release();
  }
}

TEST_F(BrowserObjectTest, TheWindowIsAChildAtItsPlaceAndMayGoWithItsParent) {
  const HWND parent = Parent();
  const RECT where{10, 20, 110, 70};
  ASSERT_EQ(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, parent, &where), S_OK);
  IOleInPlaceObject* inPlace = nullptr;
  ASSERT_EQ(object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)), S_OK);
  HWND window = nullptr;
  ASSERT_EQ(inPlace->GetWindow(&window), S_OK);
  EXPECT_EQ(::GetParent(window), parent);
  RECT rc{};
  ::GetWindowRect(window, &rc);
  // Screen position is the parent's origin plus the rectangle's corner: 50 + 10 = 60 across and 60
  // + 20 = 80 down. The width is 110 - 10 = 100.
  EXPECT_EQ(rc.left, 60);
  EXPECT_EQ(rc.top, 80);
  EXPECT_EQ(rc.right - rc.left, 100);

  // Activating again moves the window it has, and shows it.
  ::ShowWindow(window, SW_HIDE);
  const RECT elsewhere{30, 40, 230, 140};
  ASSERT_EQ(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, parent, &elsewhere), S_OK);
  HWND same = nullptr;
  inPlace->GetWindow(&same);
  EXPECT_EQ(same, window);
  EXPECT_TRUE(::IsWindowVisible(window));
  ::GetWindowRect(window, &rc);
  // Again from the parent's origin: 50 + 30 = 80, with a width of 230 - 30 = 200.
  EXPECT_EQ(rc.left, 80);
  EXPECT_EQ(rc.right - rc.left, 200);

  // The parent goes and takes the window with it.
  ::DestroyWindow(parent);
  EXPECT_FALSE(::IsWindow(window));
  // A non-null start value shows that the failing GetWindow clears its result.
  HWND none = reinterpret_cast<HWND>(1);
  EXPECT_EQ(inPlace->GetWindow(&none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(inPlace->SetObjectRects(&where, &where), E_FAIL);

  // In a new parent the browser makes a new window, which deactivation ends.
  ASSERT_EQ(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, Parent(), &where), S_OK);
  ASSERT_EQ(inPlace->GetWindow(&window), S_OK);
  EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
  EXPECT_FALSE(::IsWindow(window));
  // parent_ is still a live window here, so the verb alone is the reason for the refusal.
  EXPECT_EQ(object_->DoVerb(0, nullptr, nullptr, 0, parent_, &where), E_NOTIMPL) << "only in-place activation";
  inPlace->Release();
}

}  // namespace

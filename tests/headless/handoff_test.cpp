// The whole road of a run on the headless window system with the scripted
// browser: login page in the overlay, the game hand-off, the play window.
#include <functional>
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "app/startup/Startup.h"
#include "login/MicroClientLogin.h"
#include "login/MircroClientWebFrame.h"
#include "platform/headless/ScriptedBrowserEngine.h"
#include "play/MircroClientPlayFrame.h"
#include "ui/ControlUI.h"

namespace {

using platform::headless::ScriptedBrowserEngine;

const std::u16string kLoginUrl = u"http://127.0.0.1:8077/client";
// Contains "client=", the text that turns a navigation into a hand-off.
const std::u16string kGameUrl = u"http://127.0.0.1:8077/game?client=1&server=3";

class HandOffTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    engine_ = std::make_unique<ScriptedBrowserEngine>();
    // Given to the engine before the run, so the page can report it when the play window loads the
    // address; the tests read it back as the window's text.
    engine_->SetPageTitle(kGameUrl, u"Morvane - 永恒之战");
  }
  void TearDown() override {
    // Reset by hand, because a member left alone would live on past the base teardown.
    engine_.reset();
    HeadlessTest::TearDown();
  }

  CMicroClientLogin* Login() { return LoginWindowInstance(); }
  CMircroClientWebFrame* Overlay() { return Login()->GetWebFrame(); }
  // Browsers are numbered in order of creation: 0 is the overlay's, 1 is the play window's.
  platform::headless::ScriptedBrowser* OverlayBrowser() { return engine_->Browser(0); }

  // Searches the live windows, and answers null until a hand-off has created the play window. The
  // class name is checked first because only then is the user data read as a CWindowWnd; since the
  // login window and the overlay share that class, the dynamic_cast has to pick the right one. The
  // buffer called title receives the class name.
  CMircroClientPlayFrame* Play() {
    for (HWND h : platform::AllWindows()) {
      WCHAR title[64] = {};
      ::GetClassNameW(h, title, 64);
      if (std::u16string(title) != u"QumoClientFrame") continue;
      auto* w = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
      if (auto* play = dynamic_cast<CMircroClientPlayFrame*>(w)) return play;
    }
    return nullptr;
  }

  std::unique_ptr<ScriptedBrowserEngine> engine_;
};

TEST_F(HandOffTest, TheLoginPageOpensAfterBlankAndTheOverlayFollowsTheLoginWindow) {
  const int code = Run({[&] {
    // A failed ASSERT inside a step returns from that lambda only; the run itself goes on.
    ASSERT_NE(OverlayBrowser(), nullptr);
    const auto& navigations = OverlayBrowser()->Record().navigations;
    ASSERT_EQ(navigations.size(), 2u);
    EXPECT_EQ(navigations[0], u"about:blank");
    EXPECT_EQ(navigations[1], kLoginUrl);

    RECT login{}, overlay{};
    ::GetWindowRect(Login()->GetHWND(), &login);
    ::GetWindowRect(Overlay()->GetHWND(), &overlay);
    EXPECT_EQ(login.right - login.left, 1158);
    // The login window is centred in the 1920 x 1040 work area: (1920 - 1158) / 2 = 381 and (1040
    // - 730) / 2 = 155.
    EXPECT_EQ(login.left, (1920 - 1158) / 2);
    EXPECT_EQ(login.top, (1040 - 730) / 2);
    // The overlay covers 570,270 to 1052,640 within the login window, which gives 1052 - 570 = 482
    // and 640 - 270 = 370.
    EXPECT_EQ(overlay.left - login.left, 570);
    EXPECT_EQ(overlay.top - login.top, 270);
    EXPECT_EQ(overlay.right - overlay.left, 482);
    EXPECT_EQ(overlay.bottom - overlay.top, 370);

    ::SetWindowPos(Login()->GetHWND(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::GetWindowRect(Overlay()->GetHWND(), &overlay);
    // Nothing pumps messages between the move and this check, so the overlay has to follow within
    // the SetWindowPos call itself.
    EXPECT_EQ(overlay.left, 10 + 570);
    EXPECT_EQ(overlay.top, 20 + 270);
  }});
  EXPECT_EQ(code, 0);
}

TEST_F(HandOffTest, AKeywordNavigationIsCancelledAndOpensTheMaximisedPlayWindow) {
  Run({[&] {
         // LoadPage answers true when the navigation went ahead and false when it was cancelled.
         // This address has "client" but no "=" after it, and the next one differs in case, so
         // both go through.
         EXPECT_TRUE(OverlayBrowser()->LoadPage(u"http://127.0.0.1:8077/client/notice")) << "no keyword, no hand-off";
         EXPECT_EQ(Play(), nullptr);
         EXPECT_TRUE(OverlayBrowser()->LoadPage(u"http://127.0.0.1:8077/game?Client=1")) << "matched case-sensitively";
         EXPECT_EQ(Play(), nullptr);
         EXPECT_FALSE(OverlayBrowser()->LoadPage(kGameUrl)) << "the overlay never goes to the game";
       },
       [&] {
         CMircroClientPlayFrame* play = Play();
         ASSERT_NE(play, nullptr);
         EXPECT_EQ(play->GetGameURL().str(), kGameUrl);
         EXPECT_FALSE(::IsWindowVisible(Login()->GetHWND()));
         EXPECT_FALSE(::IsWindowVisible(Overlay()->GetHWND()));
         EXPECT_TRUE(platform::GetWindowSurface(Login()->GetHWND())->pixels.empty())
             << "the hidden login window keeps no pixels while the game plays";
         EXPECT_TRUE(::IsZoomed(play->GetHWND()));
         RECT rc{};
         ::GetWindowRect(play->GetHWND(), &rc);
         // Maximised means the work area, 1040 rows, and not the 1080 of the whole screen.
         EXPECT_EQ(rc.right - rc.left, 1920);
         EXPECT_EQ(rc.bottom - rc.top, 1040);
         const auto& record = engine_->Record(1);
         // Only the last address has to be the game's; what the browser opened before it is left
         // free.
         ASSERT_GE(record.navigations.size(), 2u);
         EXPECT_EQ(record.navigations.back(), kGameUrl);
         WCHAR title[64] = {};
         ::GetWindowTextW(play->GetHWND(), title, 64);
         EXPECT_EQ(std::u16string(title), u"Morvane - 永恒之战");

         // A second keyword navigation, from a frame, opens no second window.
         ::ShowWindow(play->GetHWND(), SW_RESTORE);
         // The window was restored just before, so the IsZoomed check below proves that this
         // navigation maximises it again. The new address is dropped: client=quick does not
         // replace the first game address.
         EXPECT_FALSE(OverlayBrowser()->LoadPage(u"http://127.0.0.1:8077/game?client=quick", true));
         EXPECT_EQ(Play(), play);
         EXPECT_EQ(play->GetGameURL().str(), kGameUrl);
         EXPECT_TRUE(::IsZoomed(play->GetHWND()));
         EXPECT_EQ(engine_->Created(), 2);
       }});
}

// A key typed into a page is the page's: Tab does not walk the skinned
// window's buttons (which would also take the focus away from the page), so
// Return cannot press one of them. Keys addressed to the skinned window
// itself still walk its buttons.
TEST_F(HandOffTest, KeysTypedIntoAPageStayWithThePage) {
  const auto typeIntoPage = [&](WindowImplBase* window, HWND page, const char* what) {
    SCOPED_TRACE(what);
    // Puts the skin's own key handling in front of the pressed keys; without it the test could not
    // show that this handling leaves a page's keys alone. Nothing here removes it again, so the
    // keys pressed later in the step are meant to meet it too.
    presenter_->SetPreTranslate([](const MSG& msg) { return UIProcess::TranslateMessage(&msg); });
    ::SetFocus(page);
    ASSERT_EQ(::GetFocus(), page);
    // Tab before Return is the order that would first focus a button and then press it, and Escape
    // is the key that closes a window with default keys.
    for (WPARAM vk : {VK_TAB, VK_RETURN, VK_TAB, VK_ESCAPE, VK_RETURN}) screen().PressKey(vk);
    EXPECT_EQ(::GetFocus(), page) << "the page keeps the keyboard";
    EXPECT_EQ(window->GetPaintManager().GetFocus(), nullptr) << "no button of the window took the focus";
    EXPECT_TRUE(::IsWindowVisible(window->GetHWND()));
    EXPECT_FALSE(::IsIconic(window->GetHWND())) << "Return pressed no button";
  };
  Run({[&] {
         typeIntoPage(Login(), OverlayBrowser()->Window(), "login page");
         EXPECT_TRUE(::IsWindowVisible(Overlay()->GetHWND()));

         // The counter-check: the same keys do work when the skinned window has the focus, so the
         // silence above is not a dead keyboard.
         HWND login = Login()->GetHWND();
         ::SetFocus(login);
         screen().PressKey(VK_TAB);
         ASSERT_NE(Login()->GetPaintManager().GetFocus(), nullptr) << "Tab in the window itself walks its buttons";
         EXPECT_EQ(Login()->GetPaintManager().GetFocus()->GetName(), CDuiString(_T("minbtn")));
         screen().PressKey(VK_RETURN);
         EXPECT_TRUE(::IsIconic(login)) << "and Return presses the focused one";
         ::ShowWindow(login, SW_RESTORE);
         OverlayBrowser()->LoadPage(kGameUrl);
       },
       [&] {
         ASSERT_NE(Play(), nullptr);
         typeIntoPage(Play(), engine_->Browser(1)->Window(), "game page");
       }});
}

TEST_F(HandOffTest, TheGameAddressIsCutAtHttpOnlyAfterOtherText) {
  struct Case {
    std::u16string url;
    std::u16string game;
  };
  // In the first two cases the address starts at position 0 and is kept whole. In the third it
  // starts at position 5, and the "jump:" before it is cut off.
  const Case cases[] = {
      {u"http://127.0.0.1:8077/game?client=1", u"http://127.0.0.1:8077/game?client=1"},
      {u"https://example.test/game?client=1", u"https://example.test/game?client=1"},
      {u"jump:http://127.0.0.1:8077/game?client=2", u"http://127.0.0.1:8077/game?client=2"},
  };
  for (const Case& c : cases) {
    // The addresses are plain ASCII, so narrowing each unit to char loses nothing.
    SCOPED_TRACE(std::string(c.url.begin(), c.url.end()));
    // Each case needs a fresh fixture. The calls stay balanced, because the framework's own SetUp
    // comes before the first of these and its TearDown after the last.
    TearDown();
    SetUp();
    std::u16string game;
    Run({[&] { EXPECT_FALSE(OverlayBrowser()->LoadPage(c.url, true)); }, [&] { game = Play()->GetGameURL().str(); }});
    EXPECT_EQ(game, c.game);
  }
}

TEST_F(HandOffTest, AKeywordInAnAddressOfAnotherSchemeIsOnlyCancelled) {
  Run({[&] {
         // Cancelling and handing off are separate decisions: each of these contains "client=" and
         // is therefore stopped, but none is an http or https address, so no play window opens and
         // the login windows stay in view.
         for (const std::u16string url : {u"data:text/html,<title>pwned</title>client=1",
                                          u"file:///etc/passwd?client=1", u"javascript:void('client=1')"}) {
           EXPECT_FALSE(OverlayBrowser()->LoadPage(url)) << "cancelled all the same";
           EXPECT_EQ(Play(), nullptr);
           EXPECT_TRUE(::IsWindowVisible(Login()->GetHWND()));
           EXPECT_TRUE(::IsWindowVisible(Overlay()->GetHWND()));
         }
         EXPECT_FALSE(OverlayBrowser()->LoadPage(kGameUrl));
       },
       [&] {
         // The game's own address still hands off, as the first one.
         ASSERT_NE(Play(), nullptr);
         EXPECT_EQ(Play()->GetGameURL().str(), kGameUrl);
         EXPECT_FALSE(::IsWindowVisible(Login()->GetHWND()));
         // One browser for the overlay and one for the play window: the three refused addresses
         // created none.
         EXPECT_EQ(engine_->Created(), 2);
         EXPECT_EQ(engine_->Record(1).navigations.back(), kGameUrl);

         // Once the game runs, another scheme neither hides nor maximises anything.
         ::ShowWindow(Play()->GetHWND(), SW_RESTORE);
         // The window has just been restored, so a wrongly accepted address would show itself by
         // maximising it.
         EXPECT_FALSE(OverlayBrowser()->LoadPage(u"data:text/html,client=2", true));
         EXPECT_FALSE(::IsZoomed(Play()->GetHWND()));
         EXPECT_EQ(Play()->GetGameURL().str(), kGameUrl);
       }});
}

TEST_F(HandOffTest, PlayWindowButtonsTitleAndFullScreen) {
  Run({[&] { OverlayBrowser()->LoadPage(kGameUrl); },
       [&] {
         CMircroClientPlayFrame* play = Play();
         ASSERT_NE(play, nullptr);
         HWND hwnd = play->GetHWND();
         auto& pm = play->GetPaintManager();
         // Clicks the middle of a control. The place is read again on each call because the
         // buttons move with the window's size, which is why a Pump stands between a change of
         // size and the next click.
         auto click = [&](const WCHAR* name) {
           RECT r = pm.FindControl(name)->GetPos();
           screen().ClickClient(hwnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
         };
         EXPECT_NE(pm.GetImageEx(_T("Logo.png")), nullptr) << "the logo is registered";

         // An empty title changes nothing.
         engine_->SetPageTitle(u"http://127.0.0.1:8077/blank", u"");
         engine_->Browser(1)->LoadPage(u"http://127.0.0.1:8077/blank");
         WCHAR title[64] = {};
         ::GetWindowTextW(hwnd, title, 64);
         EXPECT_EQ(std::u16string(title), u"Morvane - 永恒之战");

         // Compared with the count just before the click, so earlier refreshes do not matter.
         const int refreshes = engine_->Record(1).refreshes;
         click(_T("reenterbtn"));
         EXPECT_EQ(engine_->Record(1).refreshes, refreshes + 1);

         click(_T("restorebtn"));
         EXPECT_FALSE(::IsZoomed(hwnd));
         // The two buttons take turns: the one that would change nothing is hidden.
         EXPECT_TRUE(pm.FindControl(_T("maxbtn"))->IsVisible());
         EXPECT_FALSE(pm.FindControl(_T("restorebtn"))->IsVisible());
         Pump();
         click(_T("maxbtn"));
         EXPECT_TRUE(::IsZoomed(hwnd));
         Pump();

         click(_T("closebtn"));
         // No answer was queued for this box, and it counts as No.
         ASSERT_FALSE(screen().MessageBoxes().empty());
         EXPECT_EQ(screen().MessageBoxes().back().text, u"正在游戏是否退出？");
         EXPECT_EQ(screen().MessageBoxes().back().type, MB_YESNO | MB_ICONINFORMATION);
         EXPECT_TRUE(::IsWindow(hwnd)) << "No keeps playing";
         ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
         EXPECT_EQ(screen().MessageBoxes().size(), 2u) << "a system close asks too";
         EXPECT_TRUE(::IsWindow(hwnd));

         // Reads one pixel of the title band, row 5 and column 400; at a width of 1920 that is
         // index 5 * 1920 + 400 = 10000. It pumps first so that pending painting is done, and
         // answers 0 when there is no surface to read.
         auto titleBand = [&] {
           Pump();
           const platform::Surface* surface = platform::GetWindowSurface(hwnd);
           return surface && surface->width > 200 ? surface->pixels[5 * static_cast<size_t>(surface->width) + 400] : 0u;
         };
         const std::uint32_t band = titleBand();
         // The mask drops the top byte, so a pixel that is opaque but black does not pass as
         // drawn.
         EXPECT_NE(band & 0x00FFFFFFu, 0u) << "the title band is drawn";
         ::SendMessageW(hwnd, WM_KEYDOWN, VK_F8, 0);
         EXPECT_EQ(titleBand(), band) << "full screen keeps the skin drawn";
         // With WS_VISIBLE masked out the style must be WS_POPUP and nothing more, so a frame
         // style left behind would fail here.
         EXPECT_EQ(static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE)) & ~WS_VISIBLE, WS_POPUP);
         RECT rc{};
         ::GetWindowRect(hwnd, &rc);
         // Full screen takes all 1080 rows, 40 more than the maximised window.
         EXPECT_TRUE(rc.left == 0 && rc.top == 0 && rc.right == 1920 && rc.bottom == 1080);
         ::SendMessageW(hwnd, WM_KEYDOWN, VK_F8, 0);
         EXPECT_EQ(static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE)) & ~WS_VISIBLE, WS_MAXIMIZE);
         ::GetWindowRect(hwnd, &rc);
         EXPECT_TRUE(rc.left == 0 && rc.top == 0 && rc.right == 1920 && rc.bottom == 1040);
         // The buttons still answer after the round trip through full screen.
         Pump();
         platform::WindowView view;
         ASSERT_TRUE(platform::GetWindowView(hwnd, &view));
         EXPECT_TRUE(view.visible);
         // The skin's round corners shape the window; the shape follows it
         // back to its maximised size, so no button falls outside.
         ASSERT_TRUE(view.hasRegion);
         // The region reaches one past the window on each axis: 1921 and 1041 for 1920 x 1040.
         EXPECT_TRUE(view.regionRect.left == 0 && view.regionRect.top == 0 && view.regionRect.right == 1921 &&
                     view.regionRect.bottom == 1041);
         EXPECT_EQ(view.regionEllipse.cx, 5);
         EXPECT_EQ(view.regionEllipse.cy, 5);
         click(_T("closebtn"));
         // The third question: the first came from the close button, the second from the system
         // close.
         EXPECT_EQ(screen().MessageBoxes().size(), 3u);

         click(_T("hidebtn"));
         // Hidden but not destroyed, so the next step still finds the window through Play().
         EXPECT_FALSE(::IsWindowVisible(hwnd));
       },
       [&] {
         // Yes in the exit question ends the whole program.
         screen().QueueMessageBoxAnswer(IDYES);
         ::PostMessageW(Play()->GetHWND(), WM_CLOSE, 0, 0);
       }});
  EXPECT_TRUE(platform::AllWindows().empty());
}

}  // namespace

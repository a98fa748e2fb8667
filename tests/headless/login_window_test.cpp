/*
 * Checks the login window and the overlay lying on it: where the configuration puts their parts,
 * the close question, minimising and hiding, and how the overlay keeps its offset. Most cases hand
 * Run a list of steps that act while the program runs, and what one step posts is examined in the
 * next. Two cases call the code directly instead, one for the overlay's follow rule and one for
 * the choice of client size. The last fixture swaps the configuration resource before the run, so
 * the program starts from other values.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "HeadlessFixture.h"
#include "app/startup/Startup.h"
#include "login/MicroClientLogin.h"
#include "login/MircroClientWebFrame.h"
#include "platform/resources.h"
#include "ui/ControlUI.h"

namespace {

class LoginWindowTest : public HeadlessTest {
 protected:
  // Clicks the middle of the button's current place; for a minimise button at 933,218 to 980,268
  // that is 956,243. The name must belong to a control of the login layout, as the result of
  // FindControl is used unchecked.
  void ClickButton(const WCHAR* name) {
    CMicroClientLogin* login = LoginWindowInstance();
    const RECT r = login->GetPaintManager().FindControl(name)->GetPos();
    screen().ClickClient(login->GetHWND(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
};

TEST_F(LoginWindowTest, ButtonsSitWhereTheConfigurationSays) {
  Run({[&] {
    auto& pm = LoginWindowInstance()->GetPaintManager();
    const RECT min = pm.FindControl(_T("minbtn"))->GetPos();
    const RECT close = pm.FindControl(_T("closebtn"))->GetPos();
    EXPECT_EQ(min.left, 933);
    EXPECT_EQ(min.top, 218);
    EXPECT_EQ(min.right - min.left, 47);
    EXPECT_EQ(min.bottom - min.top, 50);
    // The minimise button ends at 933 + 47 = 980, one pixel before this one begins.
    EXPECT_EQ(close.left, 981);
    EXPECT_EQ(close.right - close.left, 60);
    WCHAR title[32] = {};
    ::GetWindowTextW(LoginWindowInstance()->GetHWND(), title, 32);
    EXPECT_EQ(std::u16string(title), u"Morvane");
    // The drag band reaches down to the window's width, below its bottom.
    EXPECT_EQ(pm.GetCaptionRect().bottom, 1158);
  }});
}

TEST_F(LoginWindowTest, MinimiseAndTheCloseQuestion) {
  // Counts the steps that reached their end, since a failed ASSERT or an early exit of the program
  // would otherwise skip checks unnoticed.
  int steps = 0;
  Run({[&] {
         ClickButton(_T("minbtn"));
         EXPECT_TRUE(::IsIconic(LoginWindowInstance()->GetHWND()));
         EXPECT_FALSE(::IsWindowVisible(LoginWindowInstance()->GetWebFrame()->GetHWND()))
             << "the overlay goes out of sight with its owner";
         ::ShowWindow(LoginWindowInstance()->GetHWND(), SW_RESTORE);
         EXPECT_TRUE(::IsWindowVisible(LoginWindowInstance()->GetWebFrame()->GetHWND()));
         ++steps;
       },
       [&] {
         ClickButton(_T("closebtn"));  // answered No
         ASSERT_EQ(screen().MessageBoxes().size(), 1u);
         const auto& box = screen().MessageBoxes()[0];
         EXPECT_EQ(box.text, u"此操作将退出游戏，是否继续？");
         EXPECT_EQ(box.caption, u"提示");
         EXPECT_EQ(box.type, MB_YESNO | MB_ICONINFORMATION);
         EXPECT_EQ(box.owner, LoginWindowInstance()->GetHWND());
         EXPECT_TRUE(::IsWindowVisible(LoginWindowInstance()->GetHWND()));
         ++steps;
       },
       [&] {
         // Queued before the click, because the question is asked and answered while the click is
         // being handled.
         screen().QueueMessageBoxAnswer(IDYES);
         ClickButton(_T("closebtn"));
         ++steps;
       }});
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(platform::AllWindows().empty()) << "Yes ends the program";
}

// The login window's artwork takes no memory while the window is hidden and
// is composed again when it shows.
TEST_F(LoginWindowTest, AHiddenLoginWindowKeepsNoPixelsAndIsPaintedAgainWhenShown) {
  // Rows follow one another, so at a width of 1158 the point 300,400 is index 400 * 1158 + 300 =
  // 463500. Call it only while the window is shown: a hidden one has no pixels to index.
  auto pixel = [&](int x, int y) {
    const platform::Surface* surface = platform::GetWindowSurface(LoginWindowInstance()->GetHWND());
    return surface->pixels.data()[static_cast<size_t>(y) * surface->width + x];
  };
  // Kept outside the steps, so that the colour read before hiding can be compared in the second
  // step, after the window has had its turn to paint.
  std::uint32_t shown = 0;
  Run({[&] {
         shown = pixel(300, 400);
         EXPECT_NE(shown >> 24, 0u) << "a point of the artwork";
         const HWND login = LoginWindowInstance()->GetHWND();
         ::ShowWindow(login, SW_HIDE);
         EXPECT_TRUE(platform::GetWindowSurface(login)->pixels.empty());
         ::ShowWindow(login, SW_SHOW);
       },
       [&] { EXPECT_EQ(pixel(300, 400), shown); }});
}

TEST_F(LoginWindowTest, TheOverlayRefusesToCloseOnItsOwnAndKeepsFollowing) {
  Run({[&] {
         // Both requests are posted and not sent, so they are handled only after this step
         // returns.
         HWND overlay = LoginWindowInstance()->GetWebFrame()->GetHWND();
         ::PostMessageW(overlay, WM_CLOSE, 1, 0);
         ::PostMessageW(overlay, WM_SYSCOMMAND, SC_CLOSE, 0);
       },
       [&] {
         CMircroClientWebFrame* overlay = LoginWindowInstance()->GetWebFrame();
         // The handle must still be valid before the move below can show that the overlay keeps
         // following.
         ASSERT_TRUE(::IsWindow(overlay->GetHWND()));
         ::SetWindowPos(LoginWindowInstance()->GetHWND(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
         RECT rc{};
         ::GetWindowRect(overlay->GetHWND(), &rc);
         EXPECT_EQ(rc.left, 40 + 570);
         EXPECT_EQ(rc.top, 30 + 270);
       }});
}

TEST_F(LoginWindowTest, FollowRecordsOnTheFirstCallAndWhileTheOffsetIsZero) {
  // Never created as a window, so the test deletes it itself at the end.
  auto* overlay = new CMircroClientWebFrame();
  // Left and top both 0: nothing that marks a recording, so the next call
  // records again.
  overlay->FollowLoginWindow(0, 0, 100, 80);
  EXPECT_EQ(overlay->Width(), 100);
  // The offset is still 0,0, so this call records: offset 10,20, width 60 - 10 = 50 and height 90
  // - 20 = 70.
  overlay->FollowLoginWindow(10, 20, 60, 90);
  EXPECT_EQ(overlay->OffsetX(), 10);
  EXPECT_EQ(overlay->OffsetY(), 20);
  EXPECT_EQ(overlay->Width(), 50);
  EXPECT_EQ(overlay->Height(), 70);
  // From now on the rectangle's right and bottom do not matter.
  overlay->FollowLoginWindow(300, 400, 0, 0);
  // Had the last call recorded, the width would now be 0 - 300 = -300.
  EXPECT_EQ(overlay->Width(), 50);
  EXPECT_EQ(overlay->OffsetX(), 10);
  delete overlay;
}

TEST(LoginClientSizeTest, TheConfiguredSizeElseTheLayoutsElseOneThatHoldsThePlaces) {
  // Sets just the three values that the cases vary; the rest of the configuration keeps its
  // defaults.
  auto config = [](SIZE frame, RECT web, RECT close) {
    ClientConfig c;
    c.loginFrameSize = frame;
    c.loginWebRect = web;
    c.closeRect = close;
    return c;
  };
  struct Case {
    const char* what;
    ClientConfig config;
    SIZE layout;
    SIZE expected;
  };
  // A configured size wins even when it is smaller than the places. The layout's size counts only
  // with both sides set, so 800 x 0 is passed over. Otherwise each axis takes the farthest edge of
  // the places: max(1052, 1041) = 1052 and max(640, 700) = 700. Places that end at 100,100 are too
  // small, and the minimum takes over.
  const Case cases[] = {
      {"configured", config({1158, 730}, {570, 270, 1052, 640}, {}), {637, 523}, {1158, 730}},
      {"smaller than its places", config({500, 700}, {570, 270, 1052, 640}, {}), {}, {500, 700}},
      {"the layout's", config({}, {570, 270, 1052, 640}, {}), {800, 600}, {800, 600}},
      {"a layout without height", config({}, {570, 270, 1052, 640}, {}), {800, 0}, {1052, 640}},
      {"holds the places", config({}, {570, 270, 1052, 640}, {981, 218, 1041, 700}), {}, {1052, 700}},
      {"at least the minimum", config({}, {10, 10, 100, 100}, {}), {}, kMinimumLoginSize},
      {"nothing configured", ClientConfig{}, {}, kMinimumLoginSize},
  };
  for (const Case& c : cases) {
    const SIZE size = LoginClientSize(c.config, c.layout);
    EXPECT_EQ(size.cx, c.expected.cx) << c.what;
    EXPECT_EQ(size.cy, c.expected.cy) << c.what;
  }
}

// The shipped configuration with other text for some of its entries.
class ReconfiguredLoginTest : public LoginWindowTest {
 protected:
  // Must be called before Run, so that the program reads the new text when it starts. The linked
  // table is copied and a single kind of entry is redirected; the other entries still point at the
  // linked data.
  void Configure(const std::string& document) {
    document_ = document;
    const platform::ResourceTable& linked = platform::LinkedResources();
    entries_.assign(linked.entries, linked.entries + linked.count);
    for (platform::ResourceEntry& e : entries_) {
      // An entry may have no type name, so that is tested before the comparison.
      if (e.typeName && std::u16string_view(e.typeName) == u"xml" && e.nameId == 104) {
        e.data = reinterpret_cast<const unsigned char*>(document_.data());
        e.size = document_.size();
      }
    }
    table_ = platform::ResourceTable{entries_.data(), entries_.size()};
    platform::OverrideResources(&table_);
  }

  // The table points into entries_, and the changed entry points into document_. They are members
  // because the override has to stay valid for the whole run, and changing either one later could
  // leave those pointers dangling.
  std::string document_;
  std::vector<platform::ResourceEntry> entries_;
  platform::ResourceTable table_{};
};

TEST_F(ReconfiguredLoginTest, AWindowTooLargeForAnyScreenStillShowsEverythingItPlaces) {
  Configure(
      "<c><loginFrameSize value=\"30000,30000\"/><loginWebRect value=\"570,270,1052,640\"/>"
      "<closeRect value=\"981,218,1041,268\"/><miniRect value=\"980,218,933,268\"/>"
      "<clientName value=\"Morvane\"/></c>");
  Run({[&] {
    CMicroClientLogin* login = LoginWindowInstance();
    RECT client{};
    ::GetClientRect(login->GetHWND(), &client);
    // The configured 30000 x 30000 is not used. The web rectangle reaches farther than the close
    // button on both axes, 1052 against 1041 and 640 against 268, so it decides the size.
    EXPECT_EQ(client.right, 1052);
    EXPECT_EQ(client.bottom, 640);
    EXPECT_TRUE(::IsWindowVisible(login->GetHWND()));
    RECT overlay{};
    ::GetWindowRect(login->GetWebFrame()->GetHWND(), &overlay);
    EXPECT_EQ(overlay.right - overlay.left, 482);
    EXPECT_EQ(overlay.bottom - overlay.top, 370);
    const RECT close = login->GetPaintManager().FindControl(_T("closebtn"))->GetPos();
    EXPECT_EQ(close.left, 981);
    EXPECT_EQ(close.right - close.left, 60);
    // The minimise button's place has right < left: it keeps no size.
    const RECT min = login->GetPaintManager().FindControl(_T("minbtn"))->GetPos();
    // Its configured width would be 933 - 980 = -47, which ends up as 0.
    EXPECT_EQ(min.right - min.left, 0);
    // The drag band follows the width actually used, 1052, and not the configured 30000.
    EXPECT_EQ(login->GetPaintManager().GetCaptionRect().bottom, 1052);
  }});
}

}  // namespace

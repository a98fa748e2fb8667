// Drawing into windows: BitBlt through a window DC and UpdateLayeredWindow.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/headless/HeadlessPresenter.h"
#include "platform/presenter.h"
#include "platform/win32.h"

namespace {

constexpr char16_t kClass[] = u"GdiWindowTest";

class GdiWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
  }

  HWND Make(DWORD exStyle, int width, int height) {
    return CreateWindowExW(exStyle, kClass, u"", WS_POPUP | WS_VISIBLE, 50, 60, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }

  // A memory DC holding a top-down section filled by fill(x, y).
  struct Source {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
  };
  template <class F>
  Source MakeSource(int width, int height, F fill) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    Source s;
    s.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[y * width + x] = fill(x, y);
    s.dc = CreateCompatibleDC(nullptr);
    s.old = SelectObject(s.dc, s.bitmap);
    return s;
  }
  static void Free(const Source& s) {
    SelectObject(s.dc, s.old);
    DeleteDC(s.dc);
    DeleteObject(s.bitmap);
  }

  static std::uint32_t Pixel(HWND hwnd, int x, int y) {
    const platform::Surface* surface = platform::GetWindowSurface(hwnd);
    return surface->pixels[y * surface->width + x];
  }

  platform::headless::HeadlessPresenter presenter_;
};

// An ordinary window shows no alpha, so what lands in it is opaque.
TEST_F(GdiWindowTest, BitBltIntoAWindowDc) {
  HWND hwnd = Make(0, 40, 30);
  ASSERT_NE(hwnd, nullptr);
  Source source = MakeSource(10, 10, [](int x, int y) { return 0x00000000u | (y << 8) | x; });
  const int updates = presenter_.ContentUpdates(hwnd);
  HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(BitBlt(dc, 5, 6, 10, 10, source.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  EXPECT_GT(presenter_.ContentUpdates(hwnd), updates);
  EXPECT_EQ(Pixel(hwnd, 5, 6), 0xFF000000u);
  EXPECT_EQ(Pixel(hwnd, 14, 15), 0xFF000909u);
  EXPECT_EQ(Pixel(hwnd, 4, 6) >> 24, 0u) << "outside the copy";

  // The DC of BeginPaint draws only where painting is due.
  presenter_.Pump();
  RECT due{0, 0, 8, 8};
  InvalidateRect(hwnd, &due, FALSE);
  PAINTSTRUCT ps{};
  HDC paint = BeginPaint(hwnd, &ps);
  ASSERT_NE(paint, nullptr);
  Source white = MakeSource(40, 30, [](int, int) { return 0xFFFFFFFFu; });
  BitBlt(paint, 0, 0, 40, 30, white.dc, 0, 0, SRCCOPY);
  EndPaint(hwnd, &ps);
  EXPECT_EQ(Pixel(hwnd, 7, 7), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(hwnd, 8, 8), 0xFF000203u);

  Free(source);
  Free(white);
  DestroyWindow(hwnd);
  EXPECT_EQ(GetDC(hwnd), nullptr);
}

// A WS_CLIPCHILDREN window's drawing leaves its visible children's places
// alone (a browser view covers them); without the style, or once the child
// is hidden, it reaches them.
TEST_F(GdiWindowTest, ClipChildrenKeepsDrawingOffVisibleChildren) {
  Source white = MakeSource(40, 30, [](int, int) { return 0xFFFFFFFFu; });
  for (const DWORD clip : {DWORD{WS_CLIPCHILDREN}, DWORD{0}}) {
    SCOPED_TRACE(clip ? "WS_CLIPCHILDREN" : "without WS_CLIPCHILDREN");
    HWND parent = CreateWindowExW(0, kClass, u"", WS_POPUP | WS_VISIBLE | clip, 0, 0, 40, 30, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    HWND child = CreateWindowExW(0, kClass, u"", WS_CHILD | WS_VISIBLE, 2, 5, 30, 20, parent, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(child, nullptr);
    HDC dc = GetDC(parent);
    EXPECT_TRUE(BitBlt(dc, 0, 0, 40, 30, white.dc, 0, 0, SRCCOPY));
    ReleaseDC(parent, dc);
    const std::uint32_t under = clip ? 0u : 0xFFFFFFFFu;
    EXPECT_EQ(Pixel(parent, 2, 5), under);
    EXPECT_EQ(Pixel(parent, 31, 24), under);
    for (const POINT p : {POINT{1, 5}, POINT{32, 5}, POINT{2, 4}, POINT{2, 25}, POINT{39, 29}})
      EXPECT_EQ(Pixel(parent, p.x, p.y), 0xFFFFFFFFu) << "around the child at " << p.x << "," << p.y;

    // Text follows the same rule.
    PAINTSTRUCT ps{};
    InvalidateRect(parent, nullptr, FALSE);
    HDC paint = BeginPaint(parent, &ps);
    SetBkMode(paint, OPAQUE);
    RECT line{0, 0, 40, 30};
    DrawTextW(paint, u"MMMMMMMM", -1, &line, DT_LEFT | DT_TOP);
    EndPaint(parent, &ps);
    EXPECT_EQ(Pixel(parent, 10, 6), under) << "text under the child";

    // The clip is where the child is when drawing happens: a DC taken before
    // the child moves (a layout inside WM_PAINT) draws where it was.
    dc = GetDC(parent);
    MoveWindow(child, 20, 5, 10, 10, FALSE);
    BitBlt(dc, 0, 0, 40, 30, white.dc, 0, 0, SRCCOPY);
    ReleaseDC(parent, dc);
    EXPECT_EQ(Pixel(parent, 10, 10), 0xFFFFFFFFu) << "where the child was";
    EXPECT_EQ(Pixel(parent, 25, 10), clip ? 0u : 0xFFFFFFFFu) << "where the child is";

    // What a child uncovers, moving or hiding, is due to be painted again.
    const auto due = [&] {
      PAINTSTRUCT done{};
      BeginPaint(parent, &done);
      EndPaint(parent, &done);
      return done.rcPaint;
    };
    due();
    MoveWindow(child, 20, 15, 10, 10, TRUE);
    RECT rect = due();
    EXPECT_TRUE(rect.left <= 20 && rect.top <= 5 && rect.right >= 30 && rect.bottom >= 15) << "after a move";
    ShowWindow(child, SW_HIDE);
    rect = due();
    EXPECT_TRUE(rect.left <= 20 && rect.top <= 15 && rect.right >= 30 && rect.bottom >= 25) << "after hiding";
    dc = GetDC(parent);
    BitBlt(dc, 0, 0, 40, 30, white.dc, 0, 0, SRCCOPY);
    ReleaseDC(parent, dc);
    EXPECT_EQ(Pixel(parent, 25, 20), 0xFFFFFFFFu) << "a hidden child clips nothing";
    DestroyWindow(parent);
  }
  Free(white);
}

// As on Windows, a layered window shows once it has content or layered
// attributes: a visible one is not put on the screen before.
TEST_F(GdiWindowTest, ALayeredWindowShowsOnceItHasContentOrAttributes) {
  auto awaiting = [](HWND hwnd) {
    platform::WindowView view;
    return platform::GetWindowView(hwnd, &view) && view.awaitingLayeredContent;
  };
  HWND plain = Make(0, 20, 20);
  HWND content = Make(WS_EX_LAYERED, 20, 20);
  HWND keyed = Make(WS_EX_LAYERED, 20, 20);
  HWND late = Make(0, 20, 20);
  EXPECT_FALSE(awaiting(plain));
  EXPECT_TRUE(awaiting(content));
  EXPECT_TRUE(awaiting(keyed));

  Source source = MakeSource(20, 20, [](int, int) { return 0xFF123456u; });
  POINT to{50, 60}, from{0, 0};
  SIZE size{20, 20};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(content, nullptr, &to, &size, source.dc, &from, 0, &blend, ULW_ALPHA));
  EXPECT_FALSE(awaiting(content));
  ASSERT_TRUE(SetLayeredWindowAttributes(keyed, RGB(0, 255, 0), 0, LWA_COLORKEY));
  EXPECT_FALSE(awaiting(keyed));
  // Made layered while shown: out of sight until it has content.
  SetWindowLongW(late, GWL_EXSTYLE, WS_EX_LAYERED);
  EXPECT_TRUE(awaiting(late));
  ASSERT_TRUE(UpdateLayeredWindow(late, nullptr, &to, &size, source.dc, &from, 0, &blend, ULW_ALPHA));
  EXPECT_FALSE(awaiting(late));
  // Hidden and shown again, it keeps showing (with what it is given next).
  ShowWindow(content, SW_HIDE);
  ShowWindow(content, SW_SHOWNOACTIVATE);
  EXPECT_FALSE(awaiting(content));

  Free(source);
  for (HWND hwnd : {plain, content, keyed, late}) DestroyWindow(hwnd);
}

TEST_F(GdiWindowTest, UpdateLayeredWindowHandsOverTheWholeContent) {
  HWND layered = Make(WS_EX_LAYERED, 20, 20);
  ASSERT_NE(layered, nullptr);
  Source source = MakeSource(64, 48, [](int x, int y) { return x < 32 ? 0x80400000u | (y << 8) : 0u; });

  POINT to{200, 100};
  SIZE size{60, 40};
  POINT from{4, 8};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, &to, &size, source.dc, &from, 0, &blend, ULW_ALPHA));

  platform::WindowView view;
  ASSERT_TRUE(platform::GetWindowView(layered, &view));
  EXPECT_TRUE(view.layeredAlpha);
  EXPECT_EQ(view.rect.left, 200);
  EXPECT_EQ(view.rect.top, 100);
  EXPECT_EQ(view.rect.right - view.rect.left, 60);
  EXPECT_EQ(view.rect.bottom - view.rect.top, 40);
  const platform::Surface* surface = platform::GetWindowSurface(layered);
  ASSERT_EQ(surface->width, 60);
  ASSERT_EQ(surface->height, 40);
  EXPECT_EQ(Pixel(layered, 0, 0), 0x80400800u) << "premultiplied pixels kept as they are";
  EXPECT_EQ(Pixel(layered, 27, 39), 0x80402F00u);
  EXPECT_EQ(Pixel(layered, 28, 0), 0u) << "transparent stays transparent";
  EXPECT_EQ(Pixel(layered, 59, 39), 0u) << "past the source's right edge";

  // A constant opacity scales every channel.
  blend.SourceConstantAlpha = 128;
  ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, nullptr, nullptr, source.dc, &from, 0, &blend, ULW_ALPHA));
  EXPECT_EQ(Pixel(layered, 0, 0), 0x40200400u);

  HWND plain = Make(0, 20, 20);
  EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, &to, &size, source.dc, &from, 0, &blend, ULW_ALPHA));
  Free(source);
  DestroyWindow(layered);
  DestroyWindow(plain);
}

// A hidden window keeps no pixels (its surface is painted whole when it shows
// again), a layered one neither: it shows nothing until UpdateLayeredWindow
// gives it content again.
TEST_F(GdiWindowTest, AHiddenWindowGivesItsPixelsBack) {
  HWND plain = Make(0, 40, 30);
  HWND layered = Make(WS_EX_LAYERED, 20, 20);
  Source source = MakeSource(40, 30, [](int, int) { return 0xFF123456u; });
  HDC dc = GetDC(plain);
  BitBlt(dc, 0, 0, 40, 30, source.dc, 0, 0, SRCCOPY);
  ReleaseDC(plain, dc);
  POINT to{200, 100}, from{0, 0};
  SIZE size{20, 20};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, &to, &size, source.dc, &from, 0, &blend, ULW_ALPHA));
  presenter_.Pump();

  ShowWindow(plain, SW_HIDE);
  ShowWindow(layered, SW_HIDE);
  EXPECT_TRUE(platform::GetWindowSurface(plain)->pixels.empty());
  EXPECT_TRUE(platform::GetWindowSurface(layered)->pixels.empty());

  // Moved, sized and drawn on while hidden: still nothing is kept.
  SetWindowPos(plain, nullptr, 10, 10, 50, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  dc = GetDC(plain);
  EXPECT_TRUE(BitBlt(dc, 0, 0, 40, 30, source.dc, 0, 0, SRCCOPY));
  ReleaseDC(plain, dc);
  EXPECT_TRUE(platform::GetWindowSurface(plain)->pixels.empty());

  // Shown: a surface of the client's size, all of it due for painting.
  ShowWindow(plain, SW_SHOWNOACTIVATE);
  ShowWindow(layered, SW_SHOWNOACTIVATE);
  const platform::Surface* surface = platform::GetWindowSurface(plain);
  EXPECT_EQ(surface->width, 50);
  EXPECT_EQ(surface->height, 40);
  EXPECT_EQ(surface->pixels.size(), 50u * 40u);
  PAINTSTRUCT ps{};
  ASSERT_NE(BeginPaint(plain, &ps), nullptr);
  EXPECT_EQ(ps.rcPaint.right - ps.rcPaint.left, 50);
  EXPECT_EQ(ps.rcPaint.bottom - ps.rcPaint.top, 40);
  EndPaint(plain, &ps);
  EXPECT_EQ(platform::GetWindowSurface(layered)->pixels.size(), 20u * 20u);
  EXPECT_EQ(Pixel(layered, 19, 19), 0u);
  ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, &to, &size, source.dc, &from, 0, &blend, ULW_ALPHA));
  EXPECT_EQ(Pixel(layered, 19, 19), 0xFF123456u);

  // Hidden before it ever had layered content: what UpdateLayeredWindow then
  // gives it is kept, and shows when the window does.
  HWND late = Make(WS_EX_LAYERED, 20, 20);
  ShowWindow(late, SW_HIDE);
  ASSERT_TRUE(UpdateLayeredWindow(late, nullptr, &to, &size, source.dc, &from, 0, &blend, ULW_ALPHA));
  EXPECT_EQ(Pixel(late, 19, 19), 0xFF123456u);
  ShowWindow(late, SW_SHOWNOACTIVATE);
  EXPECT_EQ(Pixel(late, 19, 19), 0xFF123456u);

  Free(source);
  DestroyWindow(plain);
  DestroyWindow(layered);
  DestroyWindow(late);
}

}  // namespace

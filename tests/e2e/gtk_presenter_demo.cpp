// Puts the GTK presenter through its paces on a real display, with windows
// made directly through the Win32 interface: a per-pixel alpha circle that
// is dragged by its upper band, a colour-keyed popup it owns that follows
// it, a rounded window that is sized from its corner, and a tool window that
// hides when it loses the focus. Every message the checks look for is
// written to standard output, one line each.
//
// The rounded window holds a child window that shows a GTK entry.
//
// Keys on the circle: B asks a Yes/No question owned by the circle, O shows
// an OK box without owner, M minimises, T shows the tool window, C gives the
// mouse capture to the rounded window until its next click; F puts the
// rounded window over the whole screen, X maximises it, R restores it; L gives
// it a title of twenty million units; Q quits.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "DemoLog.h"
#include "platform/gtk/GtkPresenter.h"
#include "platform/win32.h"

namespace {

HWND g_circle = nullptr;
HWND g_overlay = nullptr;
HWND g_rounded = nullptr;
HWND g_tool = nullptr;
HWND g_entry = nullptr;  // a child window showing a GTK entry

constexpr int kCircleSize = 300;
constexpr int kCaptionBand = 100;  // the circle's upper band drags it
constexpr POINT kOverlayOffset{50, 150};

const char* Name(HWND hwnd) {
  if (hwnd == g_circle) return "circle";
  if (hwnd == g_overlay) return "overlay";
  if (hwnd == g_rounded) return "rounded";
  if (hwnd == g_tool) return "tool";
  if (hwnd == g_entry) return "entry";
  return "other";
}


// A 32-bit top-down section selected into a new memory DC.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;

  Canvas(int w, int h) : width(w), height(h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = static_cast<std::uint32_t*>(bits);
    previous = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Fill(int left, int top, int right, int bottom, std::uint32_t argb) {
    for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
      for (int x = std::max(0, left); x < std::min(width, right); ++x) pixels[y * width + x] = argb;
  }
};

// Premultiplied 0xAARRGGBB.
std::uint32_t Premultiplied(unsigned r, unsigned g, unsigned b, double alpha) {
  const unsigned a = static_cast<unsigned>(std::lround(alpha * 255));
  return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

void PaintCircle(HWND hwnd, POINT at) {
  Canvas canvas(kCircleSize, kCircleSize);
  const double radius = kCircleSize / 2.0;
  for (int y = 0; y < kCircleSize; ++y)
    for (int x = 0; x < kCircleSize; ++x) {
      const double d = std::hypot(x + 0.5 - radius, y + 0.5 - radius);
      const double coverage = std::clamp(radius - d, 0.0, 1.0);
      const bool band = y < kCaptionBand;
      canvas.pixels[y * kCircleSize + x] =
          coverage <= 0 ? 0 : band ? Premultiplied(30, 60, 200, coverage) : Premultiplied(220, 50, 40, coverage);
    }
  SIZE size{kCircleSize, kCircleSize};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(hwnd, nullptr, &at, &size, canvas.dc, &source, 0, &blend, ULW_ALPHA);
}

void PaintSolid(HWND hwnd, void (*draw)(Canvas&)) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  Canvas canvas(client.right, client.bottom);
  draw(canvas);
  BitBlt(hdc, 0, 0, client.right, client.bottom, canvas.dc, 0, 0, SRCCOPY);
  EndPaint(hwnd, &ps);
}

void PlaceOverlay() {
  RECT r;
  GetWindowRect(g_circle, &r);
  SetWindowPos(g_overlay, nullptr, r.left + kOverlayOffset.x, r.top + kOverlayOffset.y, 200, 120,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT DemoWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCHITTEST: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(hwnd, &p);
      if (hwnd == g_circle && p.y < kCaptionBand) return HTCAPTION;
      if (hwnd == g_rounded) {
        RECT client;
        GetClientRect(hwnd, &client);
        if (p.x >= client.right - 12 && p.y >= client.bottom - 12) return HTBOTTOMRIGHT;
        if (p.y < 30) return HTCAPTION;
      }
      return HTCLIENT;
    }
    case WM_LBUTTONDOWN:
      if (GetCapture() == hwnd) {
        Log("captured click %s %d %d", Name(hwnd), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ReleaseCapture();
        return 0;
      }
      Log("click %s %d %d", Name(hwnd), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd) Log("captured move %s %d %d", Name(hwnd), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      Log("dblclick %s %d %d", Name(hwnd), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_RBUTTONUP:
      Log("rclick %s %d %d", Name(hwnd), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEWHEEL:
      Log("wheel %s %d", Name(hwnd), static_cast<short>(HIWORD(wParam)));
      return 0;
    case WM_MOVE:
      Log("move %s %d %d", Name(hwnd), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (hwnd == g_circle && g_overlay) PlaceOverlay();
      break;
    case WM_SIZE:
      Log("size %s %d %d %d", Name(hwnd), static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
      if (hwnd == g_rounded && wParam != SIZE_MINIMIZED) {
        SetWindowRgn(hwnd, CreateRoundRectRgn(0, 0, LOWORD(lParam) + 1, HIWORD(lParam) + 1, 40, 40), TRUE);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    case WM_ACTIVATE:
      Log("activate %s %d", Name(hwnd), static_cast<int>(LOWORD(wParam)));
      break;
    case WM_SETFOCUS:
      Log("setfocus %s", Name(hwnd));
      break;
    case WM_KILLFOCUS:
      if (hwnd == g_tool) {
        Log("tool hides");
        ShowWindow(hwnd, SW_HIDE);
        return 0;
      }
      break;
    case WM_CHAR:
      Log("char %s %u", Name(hwnd), static_cast<unsigned>(wParam));
      return 0;
    case WM_KEYDOWN:
      Log("key %s %u", Name(hwnd), static_cast<unsigned>(wParam));
      if (hwnd != g_circle) return 0;
      if (wParam == 'B') {
        const int answer = MessageBoxW(hwnd, u"Keep the circle?", u"Question", MB_YESNO | MB_ICONINFORMATION);
        Log("answer %d", answer);
      } else if (wParam == 'O') {
        const int answer = MessageBoxW(nullptr, u"Nothing to add.", u"Notice", MB_OK | MB_ICONWARNING);
        Log("answer %d", answer);
      } else if (wParam == 'M') {
        ShowWindow(hwnd, SW_MINIMIZE);
      } else if (wParam == 'T') {
        RECT r;
        GetWindowRect(g_rounded, &r);
        SetWindowPos(g_tool, nullptr, r.right, r.bottom, 80, 60, SWP_NOZORDER | SWP_SHOWWINDOW);
      } else if (wParam == 'F') {
        SetWindowPos(g_rounded, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                     SWP_SHOWWINDOW);
      } else if (wParam == 'X') {
        ShowWindow(g_rounded, SW_SHOWMAXIMIZED);
      } else if (wParam == 'R') {
        ShowWindow(g_rounded, SW_RESTORE);
      } else if (wParam == 'C') {
        SetCapture(g_rounded);
      } else if (wParam == 'L') {
        // A title far past the display's request limit, with an odd number
        // of units before its surrogate pairs.
        std::u16string title = u"Hostile";
        for (int i = 0; i < 10'000'000; ++i) title += u"\U0001F600";
        SetWindowTextW(g_rounded, title.c_str());
        Log("titled %zu", title.size());
      } else if (wParam == 'Q') {
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_PAINT:
      if (hwnd == g_overlay) {
        // Green is the colour key: the left half is a hole.
        PaintSolid(hwnd, [](Canvas& c) {
          c.Fill(0, 0, c.width / 2, c.height, 0xFF00FF00);
          c.Fill(c.width / 2, 0, c.width, c.height, 0xFFF0E040);
        });
        return 0;
      }
      if (hwnd == g_rounded) {
        PaintSolid(hwnd, [](Canvas& c) {
          c.Fill(0, 0, c.width, c.height, 0xFF808080);
          c.Fill(0, 0, c.width, 30, 0xFF304060);
          c.Fill(c.width - 12, c.height - 12, c.width, c.height, 0xFF000000);
        });
        return 0;
      }
      if (hwnd == g_tool) {
        PaintSolid(hwnd, [](Canvas& c) { c.Fill(0, 0, c.width, c.height, 0xFF40A040); });
        return 0;
      }
      break;
    case WM_CLOSE:
      Log("close %s", Name(hwnd));
      break;
    case WM_DESTROY:
      Log("destroy %s", Name(hwnd));
      if (hwnd == g_circle) PostQuitMessage(0);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (!platform::gtk::InstallGtkPresenter(&argc, &argv)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DemoWindowProc;
  wc.lpszClassName = u"PresenterDemo";
  RegisterClassW(&wc);

  g_circle = CreateWindowExW(WS_EX_LAYERED, u"PresenterDemo", u"Demo Circle", WS_POPUP, 100, 100, kCircleSize,
                             kCircleSize, nullptr, nullptr, nullptr, nullptr);
  PaintCircle(g_circle, POINT{100, 100});
  g_overlay = CreateWindowExW(WS_EX_LAYERED, u"PresenterDemo", u"Demo Overlay", WS_POPUP, 0, 0, 200, 120, g_circle,
                              nullptr, nullptr, nullptr);
  SetLayeredWindowAttributes(g_overlay, RGB(0, 255, 0), 0, LWA_COLORKEY);
  g_rounded = CreateWindowExW(0, u"PresenterDemo", u"Demo Rounded", WS_POPUP, 600, 100, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
  SetWindowRgn(g_rounded, CreateRoundRectRgn(0, 0, 201, 151, 40, 40), FALSE);
  g_entry = CreateWindowExW(0, u"PresenterDemo", u"", WS_CHILD | WS_VISIBLE, 20, 60, 160, 30, g_rounded, nullptr,
                            nullptr, nullptr);
  platform::gtk::AttachChildWidget(g_entry, gtk_entry_new());
  g_tool = CreateWindowExW(WS_EX_TOOLWINDOW, u"PresenterDemo", u"Demo Tool", WS_POPUP, 0, 0, 80, 60, g_rounded,
                           nullptr, nullptr, nullptr);
  ShowWindow(g_rounded, SW_SHOWNORMAL);
  ShowWindow(g_circle, SW_SHOWNORMAL);
  PlaceOverlay();
  ShowWindow(g_overlay, SW_SHOWNOACTIVATE);
  Log("ready");

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Log("quit");
  return 0;
}

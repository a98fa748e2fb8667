// The window manager: every window class and window of the process, their
// geometry, visibility, show state, z-order, activation, focus and capture,
// and the messages Windows sends when any of that changes. It decides all
// geometry itself; the presenter only mirrors it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Window.h"
#include "platform/presenter.h"
#include "platform/win32.h"

namespace platform::core {

constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorChildWithoutParent = 1406;
constexpr DWORD kErrorCannotFindWindowClass = 1407;
// Where CW_USEDEFAULT puts an overlapped window, from the work area's corner.
constexpr int kDefaultOffset = 40;

// WINDOWPOS flags of WM_WINDOWPOSCHANGED, as on Windows: the client area did
// not move / did not change size, so DefWindowProc sends no WM_MOVE / WM_SIZE.
constexpr UINT kSwpNoClientSize = 0x0800;
constexpr UINT kSwpNoClientMove = 0x1000;
// The show state changed: WM_SIZE is sent even when the size stays.
constexpr UINT kSwpStateChanged = 0x8000;

// lParam of WM_SHOWWINDOW when an owner hides or shows its owned windows.
constexpr LPARAM kSwParentClosing = 1;
constexpr LPARAM kSwParentOpening = 3;

class WindowManager {
 public:
  static WindowManager& Instance();

  // ---- classes --------------------------------------------------------------
  ATOM RegisterClass(const WNDCLASSW& wc);
  // By name (ASCII case ignored, as Windows does) or by atom.
  const WindowClass* FindClass(LPCWSTR name) const;

  // ---- windows --------------------------------------------------------------
  Window* Find(HWND hwnd) const;
  HWND Create(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
              HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
  bool Destroy(HWND hwnd);
  // Calls the window procedure; 0 for an unknown window.
  LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  const std::vector<HWND>& CreationOrder() const { return creationOrder_; }
  const std::vector<HWND>& ZOrder() const { return zOrder_; }

  // ---- geometry and show state ------------------------------------------------
  bool SetPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
  bool Show(HWND hwnd, int cmd);
  MINMAXINFO MinMaxInfo(HWND hwnd);
  RECT ScreenRect(HWND hwnd) const;        // window rectangle
  RECT ScreenClientRect(HWND hwnd) const;  // client rectangle
  POINT ClientOrigin(HWND hwnd) const;     // client's top-left corner, screen
  // The style word, the visible flag included, with its side effects.
  void SetStyle(HWND hwnd, DWORD style);
  void SetExStyle(HWND hwnd, DWORD exStyle);
  void SetLayeredAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
  void SetLayeredContent(HWND hwnd, const POINT* position, const SIZE* size);
  void SetRegion(HWND hwnd, HRGN region);

  bool IsVisible(HWND hwnd) const;                    // the window and all its parents
  HWND Root(HWND hwnd) const;                         // the top-level window of a child
  bool IsDescendant(HWND ancestor, HWND hwnd) const;  // itself included
  // The deepest visible window under a screen point (layered pixels that
  // show nothing, and points outside a window region, let the point through).
  HWND WindowFromPoint(POINT screen) const;

  // ---- activation, focus, capture ------------------------------------------------
  HWND Active() const { return active_; }
  HWND Focus() const { return focus_; }
  HWND Capture() const { return capture_; }
  // Activates the top-level window of hwnd (WM_NCACTIVATE, WM_ACTIVATE with
  // how, focus through DefWindowProc); null deactivates the program.
  void Activate(HWND hwnd, WPARAM how);
  HWND SetFocus(HWND hwnd);
  HWND SetCapture(HWND hwnd);
  bool ReleaseCapture();

  // ---- painting ----------------------------------------------------------------
  void Invalidate(HWND hwnd, const RECT* rect, bool erase);
  void Validate(HWND hwnd);
  // A window that needs WM_PAINT, parents before children; null when none.
  HWND NextPaintWindow(HWND filter) const;

  // WM_SIZE and WM_MOVE parameters for the window's current state.
  static WPARAM SizeCode(const Window& w);
  static LPARAM SizeParam(const Window& w);
  static LPARAM MoveParam(const Window& w);

  // ---- presenter ---------------------------------------------------------------
  void Notify(HWND hwnd, unsigned changes);
  bool View(HWND hwnd, WindowView* out) const;

  // Destroys every window and forgets activation, focus and capture (tests).
  void Reset();

 private:
  WindowManager() = default;

  void ApplyClient(Window& w, const RECT& client);
  // A hidden window's surface gives its pixels back; one that holds content
  // again (shown, or given layered content) gets a surface of its client size.
  static void ReleaseSurface(Window& w);
  void RestoreSurface(Window& w);
  RECT CalcClient(HWND hwnd, const RECT& windowRect, bool frameChanged);
  void SendSizeAndMove(HWND hwnd);
  void NotifySubtree(HWND hwnd, unsigned changes);

  // Z-order of top-level windows: owned windows stay above their owner,
  // WS_EX_TOPMOST windows above the others.
  void BringToTop(HWND hwnd);
  void PlaceAfter(HWND hwnd, HWND insertAfter);
  void NormalizeZOrder();

  void Maximize(HWND hwnd, UINT extraFlags);
  void Minimize(HWND hwnd, UINT extraFlags);
  void Restore(HWND hwnd, UINT extraFlags);
  void ChangeState(HWND hwnd, DWORD newStateBits, const RECT& target, UINT extraFlags);
  void HideOwnedWindows(HWND owner);
  void ShowOwnedWindows(HWND owner);
  bool OwnerMinimized(const Window& w) const;

  // Activation moves away from a window that is hidden, minimised or destroyed.
  void ActivateOther(HWND leaving);
  bool CanActivate(HWND hwnd, HWND leaving) const;
  // Moves the focus out of a subtree that can no longer hold it.
  void DropFocusFrom(HWND hwnd);

  void SendDestroy(HWND hwnd);
  void SendNcDestroy(HWND hwnd);
  void Forget(HWND hwnd);

  std::deque<std::unique_ptr<WindowClass>> classes_;
  std::unordered_map<HWND, std::unique_ptr<Window>> windows_;
  std::vector<HWND> creationOrder_;
  std::vector<HWND> zOrder_;  // top-level windows, topmost first
  std::uintptr_t nextHandle_ = 0x10000;
  ATOM nextAtom_ = 0xC000;
  HWND active_ = nullptr;
  HWND focus_ = nullptr;
  HWND capture_ = nullptr;
};

inline WindowManager& Wm() { return WindowManager::Instance(); }

// Destroys every window and empties the queue and the input state, for a
// test that starts from nothing. Window classes stay registered.
void ResetWindowSystem();

}  // namespace platform::core

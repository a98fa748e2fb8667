// The seam between the window manager in platform/core, which owns every
// window's state and decides its geometry, and a presenter that mirrors that
// state onto a display and feeds input back as messages. The program installs
// the GTK presenter, the tests the headless one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pixel_buffer.h"
#include "platform/win32.h"

namespace platform {

// What changed about a window, for OnWindowChanged.
enum Change : unsigned {
  kGeometry = 1u << 0,    // rectangle
  kVisibility = 1u << 1,  // shown, hidden, minimised, maximised, restored
  kZOrder = 1u << 2,
  kTitle = 1u << 3,
  kStyle = 1u << 4,  // style or extended style, layered attributes
  kIcon = 1u << 5,
  kShape = 1u << 6,  // window region
};

// The window state a presenter reads. Rectangles are in screen pixels.
struct WindowView {
  HWND hwnd = nullptr;
  std::u16string className;
  std::u16string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT classStyle = 0;
  RECT rect{};         // window rectangle
  RECT clientRect{};   // client rectangle, screen coordinates
  HWND owner = nullptr;   // for top-level windows
  HWND parent = nullptr;  // for child windows (WS_CHILD)
  bool visible = false;   // WS_VISIBLE and not hidden
  bool minimized = false;
  bool maximized = false;
  bool layeredAlpha = false;  // content came from UpdateLayeredWindow
  // A layered window not yet given content or attributes: it does not show.
  bool awaitingLayeredContent = false;
  bool colorKeyed = false;
  COLORREF colorKey = 0;
  BYTE alpha = 255;  // constant opacity (SetLayeredWindowAttributes with LWA_ALPHA)
  bool hasRegion = false;
  RECT regionRect{};  // rounded rectangle region, window coordinates
  SIZE regionEllipse{};
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
};

// Pixels of a window's content: width x height premultiplied B,G,R,A words
// (cairo's ARGB32 on little-endian), top row first; zero where nothing has
// been drawn.
struct Surface {
  int width = 0;
  int height = 0;
  PixelBuffer pixels;
};

// An icon decoded from the resources: premultiplied ARGB32 pixels.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// A notification-area icon of a window (Shell_NotifyIconW), for OnTrayIcon.
struct TrayIconView {
  HWND hwnd = nullptr;
  UINT id = 0;
  HICON icon = nullptr;  // the handle given; null shows no picture
  IconImage image;       // its picture, copied when it was given
  std::u16string tip;    // empty: no tooltip
};

enum class TrayChange { kAdded, kModified, kDeleted };

// One item of a popup menu, for TrackPopupMenu.
struct MenuItemView {
  UINT id = 0;          // command id of a plain item
  std::u16string text;  // '&' marks the mnemonic and "&&" is a literal '&'
  bool separator = false;
  bool grayed = false;  // shown disabled and not choosable (MF_GRAYED or MF_DISABLED)
  bool checked = false;
  bool popup = false;
  std::vector<MenuItemView> items;  // a popup's items
};

class Presenter {
 public:
  virtual ~Presenter() = default;

  virtual void OnWindowCreated(HWND) {}
  virtual void OnWindowDestroyed(HWND) {}
  virtual void OnWindowChanged(HWND, unsigned /*Change bits*/) {}
  // The window's surface changed inside dirty (client coordinates).
  virtual void OnWindowContent(HWND, const RECT& /*dirty*/) {}
  // The core activated the window or gave it the keyboard focus.
  virtual void OnActivate(HWND) {}

  // Blocks until something happened that may have queued messages; answers
  // false when nothing can ever arrive (a headless run with no pending input).
  virtual bool WaitForEvents() = 0;
  // Wakes a WaitForEvents that is blocked (a message was posted).
  virtual void Wake() {}

  // A modal message box; answers IDOK, IDYES, IDNO, ...
  virtual int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) = 0;

  // The display can take a top-level window off the screen as minimised. A
  // desktop whose window manager leaves every window where it is (weston's
  // for XWayland) answers false: a minimise there is not carried out.
  virtual bool CanMinimize() { return true; }

  virtual RECT ScreenRect() = 0;
  virtual RECT WorkArea() = 0;
  virtual POINT CursorPos() = 0;

  // DefWindowProc starts these for WM_NCLBUTTONDOWN with HTCAPTION or a
  // sizing code: the presenter follows the pointer until the button is
  // released and moves or sizes the window through SetWindowPos.
  virtual void BeginMoveDrag(HWND, POINT /*screen*/) {}
  virtual void BeginResizeDrag(HWND, LRESULT /*hit code*/, POINT /*screen*/) {}
  // Mouse capture changed (SetCapture, ReleaseCapture).
  virtual void OnCapture(HWND) {}
  // The pointer shape changed (SetCursor): a system cursor, whose handle is
  // its IDC_* number (IDC_ARROW, IDC_HAND, IDC_SIZE...), or null for none.
  virtual void OnCursor(HCURSOR) {}

  // A notification-area icon was added, changed or removed.
  virtual void OnTrayIcon(TrayChange, const TrayIconView&) {}
  // A notification area on the display shows the icon now. An added icon
  // waits for a desktop's tray that is not there (yet, or any more): a
  // presenter without one answers false.
  virtual bool TrayIconShown(HWND, UINT /*id*/) { return false; }
  // Pops up a menu at a screen point (its top-left corner there, or as the
  // TPM_* alignment flags say) for owner and blocks until it closes. Answers
  // false when no menu can be shown; *chosen is the chosen command id, 0
  // when the menu was dismissed.
  virtual bool TrackPopupMenu(const std::vector<MenuItemView>& /*items*/, POINT /*screen*/, HWND /*owner*/,
                              UINT /*flags*/, UINT* /*chosen*/) {
    return false;
  }
};

void SetPresenter(Presenter* presenter);
Presenter& GetPresenter();

// Read-only views for presenters.
bool GetWindowView(HWND hwnd, WindowView* out);
const Surface* GetWindowSurface(HWND hwnd);
std::vector<HWND> TopLevelWindowsInZOrder();  // topmost first
std::vector<HWND> AllWindows();               // creation order
bool GetIconImage(HICON icon, IconImage* out);

// ---- input from the display ---------------------------------------------------
// A presenter hands the display's pointer and key events to the core, which
// turns them into window messages the Windows way. Pointer: the core finds the
// window under the point from its own state (z-order, child windows, window
// regions, colour-keyed and fully transparent layered pixels) or takes the
// capture window, asks WM_NCHITTEST (screen coordinates), activates a
// top-level window that is clicked (WM_ACTIVATE with WA_CLICKACTIVE), and
// posts WM_LBUTTONDOWN... in client coordinates for HTCLIENT, or
// WM_NCLBUTTONDOWN / WM_NCLBUTTONDBLCLK with the hit code and the screen point
// otherwise. It makes double clicks itself (same window and button, within
// 500 ms and 4 pixels; client double clicks only for CS_DBLCLKS classes), so
// a presenter sends single presses only. It posts WM_MOUSELEAVE when the
// pointer leaves a window's client area.
//
// message: WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN,
// WM_RBUTTONUP, WM_MOUSEWHEEL (wheelDelta 120 per notch, positive away from
// the user) or WM_MOUSELEAVE (the pointer left every window of the program).
// time: the event's time in milliseconds, 0 for now.
//
// After DefWindowProc asked for BeginMoveDrag or BeginResizeDrag, the left
// button's release ends the drag: the presenter still reports it here, and
// the core posts nothing for it (Windows' move loop takes it). Moves and sizes
// the user makes are reported with SetWindowPos(hwnd, nullptr, x, y, cx, cy,
// SWP_NOZORDER | SWP_NOACTIVATE); the display's minimise, restore and close
// requests with PostMessageW(hwnd, WM_SYSCOMMAND, SC_..., 0).
void InjectMouse(UINT message, POINT screen, int wheelDelta = 0, DWORD time = 0);
// A key went down or up. text: what the key types, posted as WM_CHAR by
// TranslateMessage; empty lets the core derive it for letters, digits, space,
// Return, Backspace, Tab and Escape. Sent as WM_KEYDOWN/WM_KEYUP, or
// WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is held without Control (or when no
// window has the focus), to the focus window, else to the active window. A
// key-down of a key that is already down is an auto-repeat. VK_SHIFT,
// VK_CONTROL and VK_MENU also update the modifier state.
void InjectKey(WPARAM vk, bool down, std::u16string_view text = {}, DWORD time = 0);
// The modifier state the display reports with an event, for GetKeyState and
// MK_SHIFT / MK_CONTROL; posts nothing.
void SetModifierKeys(bool shift, bool control, bool alt);
// The display's window manager gave the keyboard focus to a top-level window
// of the program, or (null) to another program.
void DisplayActivated(HWND hwnd);
// The size limits of a window (WM_GETMINMAXINFO), for resize drags.
MINMAXINFO GetMinMaxInfo(HWND hwnd);
// A mouse button went down or up on a notification-area icon: message is
// WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN
// or WM_MBUTTONUP. The core posts the icon's callback message (wParam the
// icon's id, lParam the mouse message) when the icon asked for one; a second
// press of the same button within the double-click time (500 ms by time)
// arrives as WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK or WM_MBUTTONDBLCLK, so a
// presenter reports single presses only.
void TrayIconInput(HWND hwnd, UINT id, UINT message, DWORD time = 0);
// The icons that are in the notification area, in the order they were added.
std::vector<TrayIconView> TrayIcons();

}  // namespace platform

// The presenter of the tests: no display, a fixed screen, scripted message
// box answers, input injected by the test and a queue pump that runs until
// nothing is left.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/presenter.h"
#include "platform/win32.h"

namespace platform::headless {

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::u16string text;
  std::u16string caption;
  UINT type = 0;
  int answer = 0;
};

// A move or size drag that DefWindowProc started (WM_NCLBUTTONDOWN on the
// caption or a sizing border, or SC_MOVE / SC_SIZE).
struct DragRecord {
  HWND hwnd = nullptr;
  bool resize = false;
  LRESULT hit = HTCAPTION;  // the side for a resize
  POINT start{};            // pointer, screen
  RECT startRect{};         // window, screen
};

// A change of the notification area, as the core reported it.
struct TrayEvent {
  TrayChange change = TrayChange::kAdded;
  TrayIconView icon;
};

// A popup menu that TrackPopupMenu showed.
struct MenuRecord {
  HWND owner = nullptr;
  POINT at{};
  UINT flags = 0;
  std::vector<MenuItemView> items;
  UINT chosen = 0;  // the answer given, 0 for dismissed
};

struct PumpResult {
  int dispatched = 0;
  bool quit = false;     // WM_QUIT is next; it stays in the queue
  int exitCode = 0;      // its code
  bool limited = false;  // stopped at the limit with messages left (a WM_PAINT nobody validates)
};

class HeadlessPresenter final : public Presenter {
 public:
  // Installs itself as the presenter and starts from an empty window system
  // (every window destroyed, queue and input state cleared); the destructor
  // clears the window system again and uninstalls itself.
  HeadlessPresenter();
  ~HeadlessPresenter() override;
  HeadlessPresenter(const HeadlessPresenter&) = delete;
  HeadlessPresenter& operator=(const HeadlessPresenter&) = delete;

  // ---- screen -----------------------------------------------------------------
  // Default: a 1920 x 1080 screen with a 1920 x 1040 work area.
  void SetScreen(const RECT& screen, const RECT& workArea);
  void SetCursor(POINT screen) { cursor_ = screen; }

  // ---- message boxes -------------------------------------------------------------
  // Answers are used in order; without one, a Yes/No box answers IDNO and
  // any other box IDOK.
  void QueueMessageBoxAnswer(int answer) { answers_.push_back(answer); }
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes_; }
  void ClearMessageBoxes() { boxes_.clear(); }

  // ---- the message queue -----------------------------------------------------------
  // Asked by WaitForEvents when GetMessageW finds the queue empty; answers
  // whether it made something happen (injected input, posted a message).
  // Without a handler, or when it answers false, GetMessageW ends with WM_QUIT.
  void SetIdleHandler(std::function<bool()> handler) { idle_ = std::move(handler); }
  int StarvedCount() const { return starved_; }
  // Offered every message before TranslateMessage and DispatchMessageW; true
  // consumes it (the UI kit's pre-translation, for tests of key handling).
  void SetPreTranslate(std::function<bool(const MSG&)> filter) { preTranslate_ = std::move(filter); }
  // Retrieves, translates and dispatches until the queue holds nothing (no
  // posted or input message, no window to paint), stopping before WM_QUIT.
  PumpResult Pump(int limit = 10000);
  // WM_QUIT is pending, with its exit code.
  static bool QuitPosted(int* exitCode = nullptr);

  // ---- input (each call pumps the queue afterwards) ------------------------------------
  void MoveMouse(POINT screen);
  void MouseDown(POINT screen, bool right = false);
  void MouseUp(POINT screen, bool right = false);
  void Click(POINT screen, bool right = false);
  void DoubleClick(POINT screen);
  // A point in hwnd's client coordinates.
  void ClickClient(HWND hwnd, POINT client, bool right = false);
  static POINT ClientToScreenPoint(HWND hwnd, POINT client);
  void KeyDown(WPARAM vk, std::u16string_view text = {});
  void KeyUp(WPARAM vk);
  void PressKey(WPARAM vk, std::u16string_view text = {});
  // Moves the event clock on, so that two clicks are no double click.
  void AdvanceTime(DWORD milliseconds) { time_ += milliseconds; }

  // ---- the notification area ---------------------------------------------------------
  // The icons shown now, in the order they were added, and every change.
  const std::vector<TrayIconView>& ShownTrayIcons() const { return trayIcons_; }
  const std::vector<TrayEvent>& TrayEvents() const { return trayEvents_; }
  // Presses (message WM_LBUTTONDOWN, WM_RBUTTONUP, ...) and clicks on an
  // icon, as the desktop's tray reports them; each pumps the queue afterwards.
  // Two presses of a button within 500 ms of the event clock make a double
  // click, so AdvanceTime separates clicks that are meant as single ones.
  void PressTrayIcon(HWND hwnd, UINT id, UINT message);
  void ClickTrayIcon(HWND hwnd, UINT id, bool right = false);
  void DoubleClickTrayIcon(HWND hwnd, UINT id);
  // A desktop's tray shows the icons (the default); false plays a desktop
  // without one, where the icons wait for a tray to come.
  void SetNotificationArea(bool present) { notificationArea_ = present; }
  // The desktop minimises windows (the default); false plays one whose
  // window manager leaves every window on the screen.
  void SetMinimizes(bool minimizes) { minimizes_ = minimizes; }

  // ---- popup menus -----------------------------------------------------------------------
  // Answers for TrackPopupMenu, used in order: the command id to choose, or 0
  // to dismiss the menu. Without one the menu is dismissed.
  void QueueMenuChoice(UINT id) { menuChoices_.push_back(id); }
  const std::vector<MenuRecord>& Menus() const { return menus_; }
  // Every menu can be shown; false makes TrackPopupMenu fail, as on a
  // display that cannot show one.
  void SetMenusAvailable(bool available) { menusAvailable_ = available; }

  // ---- drags ---------------------------------------------------------------------------
  const std::optional<DragRecord>& Drag() const { return drag_; }
  // Follows the pointer to screen, moving or sizing the window as the
  // display's window manager would (size limits from WM_GETMINMAXINFO).
  void DragTo(POINT screen);
  // Releases the button at screen and ends the drag.
  void EndDrag(POINT screen);

  // ---- what reached the screen ------------------------------------------------------------
  int ContentUpdates(HWND hwnd) const;
  HWND LastActivated() const { return lastActivated_; }
  HCURSOR Cursor() const { return cursorShape_; }

  // ---- Presenter ----------------------------------------------------------------------------
  void OnWindowDestroyed(HWND hwnd) override;
  void OnWindowContent(HWND hwnd, const RECT& dirty) override;
  void OnActivate(HWND hwnd) override { lastActivated_ = hwnd; }
  bool WaitForEvents() override;
  int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) override;
  RECT ScreenRect() override { return screen_; }
  RECT WorkArea() override { return workArea_; }
  POINT CursorPos() override { return cursor_; }
  void BeginMoveDrag(HWND hwnd, POINT screen) override;
  void BeginResizeDrag(HWND hwnd, LRESULT hit, POINT screen) override;
  void OnCursor(HCURSOR cursor) override { cursorShape_ = cursor; }
  void OnTrayIcon(TrayChange change, const TrayIconView& icon) override;
  bool TrayIconShown(HWND, UINT) override { return notificationArea_; }
  bool CanMinimize() override { return minimizes_; }
  bool TrackPopupMenu(const std::vector<MenuItemView>& items, POINT screen, HWND owner, UINT flags,
                      UINT* chosen) override;

 private:
  DWORD NextTime() { return time_ += 10; }

  RECT screen_{0, 0, 1920, 1080};
  RECT workArea_{0, 0, 1920, 1040};
  POINT cursor_{0, 0};
  std::vector<int> answers_;
  std::vector<MessageBoxRecord> boxes_;
  std::function<bool()> idle_;
  std::function<bool(const MSG&)> preTranslate_;
  int starved_ = 0;
  DWORD time_ = 1000;
  std::optional<DragRecord> drag_;
  std::map<HWND, int> contentUpdates_;
  HWND lastActivated_ = nullptr;
  HCURSOR cursorShape_ = nullptr;
  std::vector<TrayIconView> trayIcons_;
  std::vector<TrayEvent> trayEvents_;
  bool notificationArea_ = true;
  bool minimizes_ = true;
  std::vector<UINT> menuChoices_;
  std::vector<MenuRecord> menus_;
  bool menusAvailable_ = true;
};

// Writes the window's surface (its client area) as a PNG file, colours
// un-premultiplied. False for an unknown window, an empty surface or a file
// that cannot be written.
bool SaveWindowPng(HWND hwnd, const std::string& path);

}  // namespace platform::headless

// The presenter of the program: every top-level window of the core becomes an
// undecorated GTK window, and the display's input comes back as messages.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <utility>
#include <memory>
#include <vector>

#include "platform/presenter.h"

namespace platform::gtk {

class GtkNotificationArea;
class GtkWindowMirror;

// Initialises GTK with the program's arguments and installs the GTK presenter
// for the rest of the process. Answers false when no display can be opened.
// The kit draws on the processor, so GTK is told to leave OpenGL alone:
// probing it loads the whole GL driver into the process.
bool InstallGtkPresenter(int* argc, char*** argv);

// Shows widget inside the GTK window of the child window's top-level window,
// following the child window's rectangle and visibility from now on (the
// browser view of a browser child window). The presenter keeps a reference
// until DetachChildWidget or the child window's destruction.
void AttachChildWidget(HWND child, GtkWidget* widget);
void DetachChildWidget(HWND child);

// Calls callback once, when the program creates its first top-level window
// (before that window gets WM_CREATE). Work that only a program that goes on
// to show windows needs starts there, in parallel with building the window.
// May be called before the presenter is installed.
void WhenFirstWindowOpens(void (*callback)());

class GtkPresenter final : public Presenter {
 public:
  GtkPresenter();
  ~GtkPresenter() override;

  void OnWindowCreated(HWND hwnd) override;
  void OnWindowDestroyed(HWND hwnd) override;
  void OnWindowChanged(HWND hwnd, unsigned changes) override;
  void OnWindowContent(HWND hwnd, const RECT& dirty) override;
  void OnActivate(HWND hwnd) override;

  bool WaitForEvents() override;
  void Wake() override;
  int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) override;

  RECT ScreenRect() override;
  RECT WorkArea() override;
  POINT CursorPos() override;

  void BeginMoveDrag(HWND hwnd, POINT screen) override;
  void BeginResizeDrag(HWND hwnd, LRESULT hit, POINT screen) override;
  void OnCapture(HWND hwnd) override;
  void OnTrayIcon(TrayChange change, const TrayIconView& icon) override;
  bool TrayIconShown(HWND hwnd, UINT id) override;
  bool CanMinimize() override;
  bool TrackPopupMenu(const std::vector<MenuItemView>& items, POINT screen, HWND owner, UINT flags,
                      UINT* chosen) override;

  void AttachChild(HWND child, GtkWidget* widget);
  void DetachChild(HWND child);

  // For the mirrors.
  GtkWindowMirror* MirrorOf(HWND hwnd) const;
  // The mirror of the top-level window that holds hwnd (itself for a top-level).
  GtkWindowMirror* TopLevelMirrorOf(HWND hwnd) const;
  bool HasWindowManager() const;
  // The window manager keeps the windows it manages where it chose and does
  // not move them when asked (weston's XWayland window manager). Owned
  // windows are then placed by the program itself, out of its hands, and
  // maximising and the moves and sizes of the user's drags are left to it.
  bool WindowManagerPlacesWindows() const;
  // The child window shows a GTK widget rather than its surface.
  bool HasChildWidget(HWND hwnd) const;
  // The child window that shows widget, or null.
  HWND ChildOfWidget(GtkWidget* widget) const;
  bool Composited() const;
  // Pointer events of a drag in progress: a motion that the drag takes
  // (true), and a release that ends it.
  bool DragMotion(const GdkEventMotion* event);
  void DragRelease(const GdkEventButton* event);
  bool Dragging(HWND hwnd) const;
  void GrabBroken();
  // A button went down in mirror: without a window manager nobody else moves
  // the keyboard focus to the clicked window.
  void PointerPressed(GtkWindowMirror* mirror);
  bool PointerButtonDown() const;
  bool PointerOverMirror() const;
  // Gives mirror the keyboard focus on the display.
  void Present(GtkWindowMirror* mirror);
  // A mirror gained or lost the keyboard focus on the display.
  void FocusChanged(GtkWindowMirror* mirror, bool in);

 private:
  struct Drag;
  struct Child {
    GtkWidget* widget = nullptr;
    GtkWindowMirror* host = nullptr;
  };

  void PlaceChild(HWND child);
  void Restack();
  void EndDrag();
  void Grab(GtkWindowMirror* mirror, bool ownerEvents, const char* cursor);
  void Ungrab();
  static gboolean CheckDeactivation(gpointer self);
  static gboolean OnChildFocusIn(GtkWidget* widget, GdkEvent*, gpointer self);
  static gboolean OnChildButtonPress(GtkWidget* widget, GdkEventButton*, gpointer self);

  std::map<HWND, std::unique_ptr<GtkWindowMirror>> mirrors_;
  std::map<HWND, Child> children_;
  std::unique_ptr<GtkNotificationArea> tray_;
  std::unique_ptr<Drag> drag_;
  HWND capture_ = nullptr;
  bool grabbed_ = false;
  guint deactivationCheck_ = 0;
  // The window we last asked the display to focus, and when: focus events
  // that other windows receive meanwhile are late news, not the user's doing.
  HWND focusRequested_ = nullptr;
  gint64 focusRequestedAt_ = 0;
  std::vector<HWND> stack_;  // mapped mirrors as last restacked, topmost first
};

}  // namespace platform::gtk

// One undecorated GtkWindow that mirrors one top-level window of the core:
// its place, state, title, icons, shape and pixels, and the input that the
// display delivers to it.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <vector>

#include "platform/gtk/GeometryRequests.h"
#include "platform/presenter.h"

namespace platform::gtk {

class GtkPresenter;

class GtkWindowMirror {
 public:
  GtkWindowMirror(GtkPresenter& presenter, HWND hwnd);
  ~GtkWindowMirror();
  GtkWindowMirror(const GtkWindowMirror&) = delete;
  GtkWindowMirror& operator=(const GtkWindowMirror&) = delete;

  HWND hwnd() const { return hwnd_; }
  GtkWindow* window() const { return GTK_WINDOW(window_); }
  GdkWindow* gdkWindow() const { return gtk_widget_get_window(window_); }
  // Mapped on the display and not minimised.
  bool onScreen() const { return shown_ && !minimized_; }
  // The rectangle last asked of the display, screen coordinates.
  const RECT& rect() const { return applied_; }
  // Override-redirect: placed by the program, not by the window manager.
  bool placedByProgram() const { return placedByProgram_; }

  // Brings the mirror up to date with the core after a change (Change bits).
  void Sync(unsigned changes);
  // The surface of hwnd (this window or one of its child windows) changed
  // inside dirty, client coordinates of hwnd.
  void InvalidateContent(HWND hwnd, const RECT& dirty);
  void InvalidateAll();
  void UpdateShape();
  // The display started or stopped compositing.
  void CompositingChanged();
  // The core made this window active: give it the keyboard focus, now or as
  // soon as it shows.
  void Activate();

  // Child widgets (the browser view of a child window) at window coordinates.
  void PlaceChild(GtkWidget* widget, const GdkRectangle& where, bool visible);
  void RemoveChild(GtkWidget* widget);

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer self);
  static gboolean OnButton(GtkWidget*, GdkEventButton*, gpointer self);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion*, gpointer self);
  static gboolean OnScroll(GtkWidget*, GdkEventScroll*, gpointer self);
  static gboolean OnLeave(GtkWidget*, GdkEventCrossing*, gpointer self);
  static gboolean OnKey(GtkWidget*, GdkEventKey*, gpointer self);
  static gboolean OnFocus(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean OnMap(GtkWidget*, GdkEvent*, gpointer self);
  // The window manager minimised or restored the window (from its taskbar):
  // the program hears it as the system command that Windows sends for that.
  void MinimizedByWindowManager(bool iconified, const WindowView& view);
  static gboolean OnFollowTick(gpointer self);
  // The display shows the window at got: the core follows it, or the window
  // is asked for again.
  void Displayed(const RECT& got);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnGrabBroken(GtkWidget*, GdkEventGrabBroken*, gpointer self);
  static gboolean OnChildPosition(GtkOverlay*, GtkWidget*, GdkRectangle*, gpointer self);

  // The child widgets (browser views) draw the whole of their place, opaque:
  // nothing beneath them is drawn, or every frame of a page would copy the
  // window's pixels under it first.
  void ClipOutChildren(cairo_t* cr) const;
  // Child windows without a widget, over their parent's surface, in the order
  // they were created (which is their stacking order unless restacked).
  void PaintChildren(cairo_t* cr, HWND parent, const RECT& origin) const;
  void ApplyGeometry(const WindowView& view, bool force);
  void ApplyVisibility(const WindowView& view);
  void ApplyStyle(const WindowView& view);
  void ApplyIcons(const WindowView& view);
  void ApplyMaximized(const WindowView& view);
  // The window manager, not the core, places the window maximised.
  bool MaximizedByWindowManager(const WindowView& view) const;

  GtkPresenter& presenter_;
  HWND hwnd_;
  GtkWidget* window_ = nullptr;
  GtkWidget* overlay_ = nullptr;
  RECT applied_{};  // the rectangle last asked of the display
  GeometryRequests requests_;
  bool shown_ = false;
  bool minimized_ = false;  // iconified, or hidden for want of a window manager
  // A restore from the minimised state was sent and the core has not shown
  // the window restored yet: one is enough (a second would restore a
  // maximised window to its normal size).
  bool restoreSent_ = false;
  bool focusPending_ = false;
  bool placedByProgram_ = false;
  // The window manager was asked to maximise the window.
  bool maximizeAsked_ = false;
  guint followTick_ = 0;  // looks up where the window manager shows the window
  std::map<GtkWidget*, GdkRectangle> children_;
  cairo_region_t* boundingShape_ = nullptr;
  cairo_region_t* inputShape_ = nullptr;
};

}  // namespace platform::gtk

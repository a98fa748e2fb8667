#include "platform/gtk/GtkPresenter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/environment.h"
#include "platform/gtk/GtkMessageBox.h"
#include "platform/gtk/GtkPopupMenu.h"
#include "platform/gtk/GtkNotificationArea.h"
#include "platform/gtk/GtkWindowMirror.h"

namespace platform::gtk {
namespace {

GtkPresenter* g_presenter = nullptr;
void (*g_firstWindowHook)() = nullptr;

// Focus events for other windows that arrive this soon after we asked for
// the focus are answers to older requests.
constexpr gint64 kFocusSettleMicroseconds = 500 * 1000;

GdkSeat* DefaultSeat() { return gdk_display_get_default_seat(gdk_display_get_default()); }

GdkMonitor* PrimaryMonitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return nullptr;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

RECT ToRect(const GdkRectangle& r) { return RECT{r.x, r.y, r.x + r.width, r.y + r.height}; }

// The sizing hit codes: the pointer's shape during a drag of ours, and the
// edge a window manager's drag takes.
struct SizingEdge {
  LRESULT hit;
  const char* cursor;
  GdkWindowEdge edge;
};

constexpr SizingEdge kSizingEdges[] = {
    {HTLEFT, "w-resize", GDK_WINDOW_EDGE_WEST},
    {HTRIGHT, "e-resize", GDK_WINDOW_EDGE_EAST},
    {HTTOP, "n-resize", GDK_WINDOW_EDGE_NORTH},
    {HTBOTTOM, "s-resize", GDK_WINDOW_EDGE_SOUTH},
    {HTTOPLEFT, "nw-resize", GDK_WINDOW_EDGE_NORTH_WEST},
    {HTTOPRIGHT, "ne-resize", GDK_WINDOW_EDGE_NORTH_EAST},
    {HTBOTTOMLEFT, "sw-resize", GDK_WINDOW_EDGE_SOUTH_WEST},
    {HTBOTTOMRIGHT, "se-resize", GDK_WINDOW_EDGE_SOUTH_EAST},
};

const SizingEdge* SizingEdgeOf(LRESULT hit) {
  for (const SizingEdge& edge : kSizingEdges)
    if (edge.hit == hit) return &edge;
  return nullptr;
}

}  // namespace

// A move or size drag that we drive ourselves, so it works the same with or
// without a window manager.
struct GtkPresenter::Drag {
  HWND hwnd = nullptr;
  LRESULT hit = HTCAPTION;
  POINT start{};
  RECT startRect{};
  POINT minTrack{};
  POINT maxTrack{};
};

bool InstallGtkPresenter(int* argc, char*** argv) {
  // Windows are placed at absolute screen positions, which only X11 offers;
  // on a Wayland desktop the program runs through XWayland. Its engine
  // processes go there too: on the Wayland display they would find no seat
  // of the program's windows.
  if (std::getenv("DISPLAY")) platform::SetProgramVariable("GDK_BACKEND", "x11");
  gdk_set_allowed_backends("x11,*");
  platform::SetProgramVariable("GDK_GL", "disable");
  if (!gtk_init_check(argc, argv)) return false;
  // Lives as long as the process: windows may still be destroyed on the way out.
  g_presenter = new GtkPresenter();
  SetPresenter(g_presenter);
  return true;
}

void AttachChildWidget(HWND child, GtkWidget* widget) {
  if (g_presenter) g_presenter->AttachChild(child, widget);
}

void DetachChildWidget(HWND child) {
  if (g_presenter) g_presenter->DetachChild(child);
}

void WhenFirstWindowOpens(void (*callback)()) { g_firstWindowHook = callback; }

GtkPresenter::GtkPresenter() : tray_(std::make_unique<GtkNotificationArea>()) {
  g_signal_connect_swapped(gdk_screen_get_default(), "composited-changed", G_CALLBACK(+[](GtkPresenter* self) {
                             for (auto& [hwnd, mirror] : self->mirrors_) mirror->CompositingChanged();
                           }),
                           this);
}

GtkPresenter::~GtkPresenter() {
  g_signal_handlers_disconnect_by_data(gdk_screen_get_default(), this);
  if (deactivationCheck_) g_source_remove(deactivationCheck_);
  Ungrab();
  for (auto& [hwnd, child] : children_) g_object_unref(child.widget);
}

// ---- windows ------------------------------------------------------------------

void GtkPresenter::OnWindowCreated(HWND hwnd) {
  WindowView view;
  if (!GetWindowView(hwnd, &view)) return;
  if (view.parent || (view.style & WS_CHILD)) return;
  if (auto hook = std::exchange(g_firstWindowHook, nullptr)) hook();
  auto mirror = std::make_unique<GtkWindowMirror>(*this, hwnd);
  GtkWindowMirror* raw = mirror.get();
  mirrors_[hwnd] = std::move(mirror);
  raw->Sync(kGeometry | kVisibility | kTitle | kStyle | kIcon | kShape);
}

void GtkPresenter::OnWindowDestroyed(HWND hwnd) {
  if (drag_ && drag_->hwnd == hwnd) EndDrag();
  if (capture_ == hwnd) OnCapture(nullptr);
  if (focusRequested_ == hwnd) focusRequested_ = nullptr;
  DetachChild(hwnd);
  auto it = mirrors_.find(hwnd);
  if (it == mirrors_.end()) return;
  for (auto& [child, entry] : children_)
    if (entry.host == it->second.get()) {
      entry.host->RemoveChild(entry.widget);
      entry.host = nullptr;
    }
  // Windows owned by this one lose their transient parent with it.
  for (auto& [other, mirror] : mirrors_)
    if (gtk_window_get_transient_for(mirror->window()) == it->second->window())
      gtk_window_set_transient_for(mirror->window(), nullptr);
  std::unique_ptr<GtkWindowMirror> doomed = std::move(it->second);
  mirrors_.erase(it);
  stack_.erase(std::remove(stack_.begin(), stack_.end(), hwnd), stack_.end());
}

void GtkPresenter::OnWindowChanged(HWND hwnd, unsigned changes) {
  if (children_.count(hwnd)) PlaceChild(hwnd);
  GtkWindowMirror* mirror = MirrorOf(hwnd);
  if (!mirror) {
    // A child window is drawn into its top-level window's GTK window.
    if (GtkWindowMirror* top = TopLevelMirrorOf(hwnd); top && (changes & (kGeometry | kVisibility | kZOrder)))
      top->InvalidateAll();
    return;
  }
  mirror->Sync(changes);
  if (changes & (kGeometry | kVisibility))
    for (auto& [child, entry] : children_)
      if (entry.host == mirror) PlaceChild(child);
  if (changes & (kZOrder | kVisibility)) Restack();
}

void GtkPresenter::OnWindowContent(HWND hwnd, const RECT& dirty) {
  if (GtkWindowMirror* mirror = TopLevelMirrorOf(hwnd)) mirror->InvalidateContent(hwnd, dirty);
}

bool GtkPresenter::HasChildWidget(HWND hwnd) const { return children_.count(hwnd) != 0; }

void GtkPresenter::OnActivate(HWND hwnd) {
  GtkWindowMirror* mirror = TopLevelMirrorOf(hwnd);
  if (!mirror) return;
  mirror->Activate();
  // Keys go where the core's focus is: into a child widget (the browser
  // view), or to the window itself.
  const HWND focus = GetFocus();
  auto child = children_.find(focus);
  if (child != children_.end() && child->second.host == mirror) {
    if (!gtk_widget_has_focus(child->second.widget)) gtk_widget_grab_focus(child->second.widget);
  } else if (focus && TopLevelMirrorOf(focus) == mirror) {
    gtk_window_set_focus(mirror->window(), nullptr);
  }
}

GtkWindowMirror* GtkPresenter::MirrorOf(HWND hwnd) const {
  auto it = mirrors_.find(hwnd);
  return it == mirrors_.end() ? nullptr : it->second.get();
}

GtkWindowMirror* GtkPresenter::TopLevelMirrorOf(HWND hwnd) const {
  for (int depth = 0; hwnd && depth < 64; ++depth) {
    if (GtkWindowMirror* mirror = MirrorOf(hwnd)) return mirror;
    WindowView view;
    if (!GetWindowView(hwnd, &view)) return nullptr;
    hwnd = view.parent;
  }
  return nullptr;
}

void GtkPresenter::Restack() {
  std::vector<HWND> order;
  for (HWND hwnd : TopLevelWindowsInZOrder())
    if (GtkWindowMirror* mirror = MirrorOf(hwnd); mirror && mirror->onScreen() && mirror->gdkWindow())
      order.push_back(hwnd);
  if (order == stack_) return;
  stack_ = order;
  // Each window goes just above the one below it; the lowest stays where it
  // is among the other programs' windows.
  for (size_t i = order.size(); i-- > 1;)
    gdk_window_restack(MirrorOf(order[i - 1])->gdkWindow(), MirrorOf(order[i])->gdkWindow(), TRUE);
}

bool GtkPresenter::HasWindowManager() const {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gdk_screen_get_default();
  if (GDK_IS_X11_SCREEN(screen)) return std::strcmp(gdk_x11_screen_get_window_manager_name(screen), "unknown") != 0;
#endif
  return true;
}

bool GtkPresenter::WindowManagerPlacesWindows() const {
#ifdef GDK_WINDOWING_X11
  // The window manager weston runs for XWayland. It places every window it
  // manages itself and sends no word back when asked to move one.
  GdkScreen* screen = gdk_screen_get_default();
  if (GDK_IS_X11_SCREEN(screen)) return std::strcmp(gdk_x11_screen_get_window_manager_name(screen), "Weston WM") == 0;
#endif
  return false;
}

bool GtkPresenter::CanMinimize() {
  // Without a window manager a minimised window leaves the screen until it
  // is restored. A window manager minimises when it keeps EWMH's hidden
  // state; weston's for XWayland does not and leaves every window shown.
  if (!HasWindowManager()) return true;
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gdk_screen_get_default();
  if (GDK_IS_X11_SCREEN(screen))
    return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_HIDDEN"));
#endif
  return true;
}

bool GtkPresenter::Composited() const { return gdk_screen_is_composited(gdk_screen_get_default()); }

// ---- child widgets --------------------------------------------------------------

void GtkPresenter::AttachChild(HWND child, GtkWidget* widget) {
  DetachChild(child);
  g_object_ref_sink(widget);
  children_[child] = Child{widget, nullptr};
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnChildFocusIn), this);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(OnChildButtonPress), this);
  PlaceChild(child);
}

gboolean GtkPresenter::OnChildFocusIn(GtkWidget* widget, GdkEvent*, gpointer self) {
  // A click into the view gives it the focus in GTK; the core learns it as
  // the child window taking the focus.
  if (HWND hwnd = static_cast<GtkPresenter*>(self)->ChildOfWidget(widget); hwnd && GetFocus() != hwnd) SetFocus(hwnd);
  return FALSE;
}

gboolean GtkPresenter::OnChildButtonPress(GtkWidget* widget, GdkEventButton*, gpointer self) {
  // The view takes its own presses, so its window never hears of them: a
  // press in the page activates the window as a press anywhere else in it.
  auto* presenter = static_cast<GtkPresenter*>(self);
  if (GtkWindowMirror* host = presenter->TopLevelMirrorOf(presenter->ChildOfWidget(widget)))
    presenter->PointerPressed(host);
  return FALSE;
}

HWND GtkPresenter::ChildOfWidget(GtkWidget* widget) const {
  for (const auto& [hwnd, entry] : children_)
    if (entry.widget == widget) return hwnd;
  return nullptr;
}

void GtkPresenter::DetachChild(HWND child) {
  auto it = children_.find(child);
  if (it == children_.end()) return;
  if (it->second.host) it->second.host->RemoveChild(it->second.widget);
  g_signal_handlers_disconnect_by_data(it->second.widget, this);
  g_object_unref(it->second.widget);
  children_.erase(it);
}

void GtkPresenter::PlaceChild(HWND child) {
  Child& entry = children_[child];
  GtkWindowMirror* host = TopLevelMirrorOf(child);
  WindowView view;
  if (host == MirrorOf(child) || !GetWindowView(child, &view)) host = nullptr;
  if (entry.host && entry.host != host) entry.host->RemoveChild(entry.widget);
  entry.host = host;
  if (!host) return;
  WindowView top;
  if (!GetWindowView(host->hwnd(), &top)) return;
  const GdkRectangle where{view.rect.left - top.rect.left, view.rect.top - top.rect.top,
                           view.rect.right - view.rect.left, view.rect.bottom - view.rect.top};
  host->PlaceChild(entry.widget, where, IsWindowVisible(child) != FALSE);
}

// ---- focus ----------------------------------------------------------------------

void GtkPresenter::Present(GtkWindowMirror* mirror) {
  focusRequested_ = mirror->hwnd();
  focusRequestedAt_ = g_get_monotonic_time();
  guint32 time = gtk_get_current_event_time();
#ifdef GDK_WINDOWING_X11
  // A window manager ignores focus requests that carry no time.
  if (time == GDK_CURRENT_TIME && mirror->gdkWindow() && GDK_IS_X11_WINDOW(mirror->gdkWindow()))
    time = gdk_x11_get_server_time(mirror->gdkWindow());
#endif
  gtk_window_present_with_time(mirror->window(), time);
  // Presenting raises the window above the ones it owns; the core's order
  // puts them back.
  stack_.clear();
  Restack();
}

void GtkPresenter::PointerPressed(GtkWindowMirror* mirror) {
  if (!HasWindowManager() && !gtk_window_is_active(mirror->window())) Present(mirror);
}

void GtkPresenter::FocusChanged(GtkWindowMirror* mirror, bool in) {
  const bool settling = focusRequested_ && g_get_monotonic_time() - focusRequestedAt_ < kFocusSettleMicroseconds;
  if (!in) {
    // Focus moving between two of our windows arrives as out, then in; only
    // when no window of ours has it afterwards did the program lose it.
    if (!deactivationCheck_) deactivationCheck_ = g_timeout_add(50, CheckDeactivation, this);
    return;
  }
  if (settling && mirror->hwnd() != focusRequested_) return;
  if (mirror->hwnd() == focusRequested_) focusRequested_ = nullptr;
  if (deactivationCheck_) {
    g_source_remove(deactivationCheck_);
    deactivationCheck_ = 0;
  }
  // The display sends the window's keys to the widget that has the focus
  // inside it. When that is a page's view (clicked before the window itself
  // got the focus, or the page the user left), the keys are the page's, and
  // the core must not count them as the window's own.
  const HWND page = ChildOfWidget(gtk_window_get_focus(mirror->window()));
  DisplayActivated(mirror->hwnd());
  if (page && IsWindowVisible(page) && TopLevelMirrorOf(page) == mirror && GetForegroundWindow() == mirror->hwnd() &&
      GetFocus() != page)
    SetFocus(page);
}

gboolean GtkPresenter::CheckDeactivation(gpointer data) {
  auto* self = static_cast<GtkPresenter*>(data);
  self->deactivationCheck_ = 0;
  for (auto& [hwnd, mirror] : self->mirrors_)
    if (gtk_window_is_active(mirror->window())) return G_SOURCE_REMOVE;
  const bool settling =
      self->focusRequested_ && g_get_monotonic_time() - self->focusRequestedAt_ < kFocusSettleMicroseconds;
  if (!settling) DisplayActivated(nullptr);
  return G_SOURCE_REMOVE;
}

// ---- waiting and message boxes ---------------------------------------------------

bool GtkPresenter::WaitForEvents() {
  g_main_context_iteration(nullptr, TRUE);
  return true;
}

void GtkPresenter::Wake() { g_main_context_wakeup(nullptr); }

int GtkPresenter::MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  GtkWindowMirror* mirror = owner ? TopLevelMirrorOf(owner) : nullptr;
  GtkWindow* parent = mirror && mirror->onScreen() ? mirror->window() : nullptr;
  // The box takes the pointer and keys for itself while it is up.
  if (drag_) EndDrag();
  Ungrab();
  const RECT work = WorkArea();
  const HWND ownerRoot = mirror ? mirror->hwnd() : nullptr;
  const int answer = RunMessageBox(parent, parent ? mirror->rect() : work, work, text, caption, type);
  // As on Windows the owner is active again once its box has gone; without a
  // window manager nobody else would give it the focus back.
  if (parent && (mirror = MirrorOf(ownerRoot)) && mirror->onScreen()) {
    Present(mirror);
    DisplayActivated(ownerRoot);
  }
  if (capture_) Grab(TopLevelMirrorOf(capture_), true, nullptr);
  return answer;
}

// ---- tray and menus --------------------------------------------------------------

void GtkPresenter::OnTrayIcon(TrayChange change, const TrayIconView& icon) { tray_->OnTrayIcon(change, icon); }

bool GtkPresenter::TrayIconShown(HWND hwnd, UINT id) { return tray_->Shown(hwnd, id); }

bool GtkPresenter::TrackPopupMenu(const std::vector<MenuItemView>& items, POINT screen, HWND owner, UINT flags,
                                  UINT* chosen) {
  // A desktop's tray that shows the icon's menu itself asked for it.
  if (tray_->TakeMenu(items, owner, flags)) {
    *chosen = 0;
    return true;
  }
  // The menu takes the pointer and keys for itself while it is up.
  if (drag_) EndDrag();
  Ungrab();
  const bool shown = RunPopupMenu(items, screen, flags, chosen);
  if (capture_) Grab(TopLevelMirrorOf(capture_), true, nullptr);
  return shown;
}

// ---- screen ---------------------------------------------------------------------

RECT GtkPresenter::ScreenRect() {
  GdkMonitor* monitor = PrimaryMonitor();
  if (!monitor) return RECT{};
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  return ToRect(geometry);
}

RECT GtkPresenter::WorkArea() {
  GdkMonitor* monitor = PrimaryMonitor();
  if (!monitor) return RECT{};
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return ToRect(area);
}

POINT GtkPresenter::CursorPos() {
  gint x = 0, y = 0;
  if (GdkSeat* seat = DefaultSeat()) gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
  return POINT{x, y};
}

// ---- drags and capture ------------------------------------------------------------

void GtkPresenter::BeginMoveDrag(HWND hwnd, POINT screen) { BeginResizeDrag(hwnd, HTCAPTION, screen); }

void GtkPresenter::BeginResizeDrag(HWND hwnd, LRESULT hit, POINT screen) {
  GtkWindowMirror* mirror = MirrorOf(hwnd);
  WindowView view;
  if (!mirror || !mirror->onScreen() || !GetWindowView(hwnd, &view)) return;
  const SizingEdge* edge = SizingEdgeOf(hit);
  if (hit != HTCAPTION && !edge) return;
  // A maximised window stays where the core put it.
  if (view.maximized) return;
  if (WindowManagerPlacesWindows() && !mirror->placedByProgram()) {
    // Such a window manager moves its windows only itself: it follows the
    // pointer until the button is up, and its moves come back as reports.
    // The program does not hear the drag's release, so it is reported now.
    if (edge)
      gtk_window_begin_resize_drag(mirror->window(), edge->edge, 1, screen.x, screen.y, GDK_CURRENT_TIME);
    else
      gtk_window_begin_move_drag(mirror->window(), 1, screen.x, screen.y, GDK_CURRENT_TIME);
    InjectMouse(WM_LBUTTONUP, screen);
    return;
  }
  if (drag_) EndDrag();
  auto drag = std::make_unique<Drag>();
  drag->hwnd = hwnd;
  drag->hit = hit;
  drag->start = screen;
  drag->startRect = view.rect;
  if (hit != HTCAPTION) {
    // The sizing loop asks the window for its limits, as Windows' does.
    const MINMAXINFO info = GetMinMaxInfo(hwnd);
    drag->minTrack = info.ptMinTrackSize;
    drag->maxTrack = info.ptMaxTrackSize;
    if (!IsWindow(hwnd)) return;
  }
  drag_ = std::move(drag);
  Grab(mirror, false, edge ? edge->cursor : nullptr);
  // The button may already be up again when a quick click reaches us late.
  if (!PointerButtonDown()) EndDrag();
}

bool GtkPresenter::Dragging(HWND hwnd) const { return drag_ && drag_->hwnd == hwnd; }

bool GtkPresenter::DragMotion(const GdkEventMotion* event) {
  if (!drag_) return false;
  const Drag drag = *drag_;
  const LONG dx = static_cast<LONG>(std::floor(event->x_root)) - drag.start.x;
  const LONG dy = static_cast<LONG>(std::floor(event->y_root)) - drag.start.y;
  RECT r = drag.startRect;
  if (drag.hit == HTCAPTION) {
    SetWindowPos(drag.hwnd, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
  }
  const bool left = drag.hit == HTLEFT || drag.hit == HTTOPLEFT || drag.hit == HTBOTTOMLEFT;
  const bool right = drag.hit == HTRIGHT || drag.hit == HTTOPRIGHT || drag.hit == HTBOTTOMRIGHT;
  const bool top = drag.hit == HTTOP || drag.hit == HTTOPLEFT || drag.hit == HTTOPRIGHT;
  const bool bottom = drag.hit == HTBOTTOM || drag.hit == HTBOTTOMLEFT || drag.hit == HTBOTTOMRIGHT;
  LONG width = r.right - r.left + (right ? dx : 0) - (left ? dx : 0);
  LONG height = r.bottom - r.top + (bottom ? dy : 0) - (top ? dy : 0);
  width = std::clamp(width, drag.minTrack.x, std::max(drag.minTrack.x, drag.maxTrack.x));
  height = std::clamp(height, drag.minTrack.y, std::max(drag.minTrack.y, drag.maxTrack.y));
  if (left) r.left = r.right - width; else r.right = r.left + width;
  if (top) r.top = r.bottom - height; else r.bottom = r.top + height;
  SetWindowPos(drag.hwnd, nullptr, r.left, r.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void GtkPresenter::DragRelease(const GdkEventButton* event) {
  if (drag_ && event->button == 1) EndDrag();
}

void GtkPresenter::EndDrag() {
  drag_.reset();
  Ungrab();
  if (capture_) Grab(TopLevelMirrorOf(capture_), true, nullptr);
}

void GtkPresenter::GrabBroken() {
  grabbed_ = false;
  drag_.reset();
}

void GtkPresenter::OnCapture(HWND hwnd) {
  capture_ = hwnd;
  if (drag_) return;  // the drag's grab stays; capture is grabbed again after it
  if (hwnd)
    Grab(TopLevelMirrorOf(hwnd), true, nullptr);
  else
    Ungrab();
}

void GtkPresenter::Grab(GtkWindowMirror* mirror, bool ownerEvents, const char* cursorName) {
  Ungrab();
  GdkWindow* window = mirror ? mirror->gdkWindow() : nullptr;
  if (!window || !gdk_window_is_viewable(window)) return;
  GdkCursor* cursor = cursorName ? gdk_cursor_new_from_name(gdk_window_get_display(window), cursorName) : nullptr;
  // With owner events the program's other windows still get their own
  // pointer events; the core sends them to the capturing window.
  grabbed_ = gdk_seat_grab(DefaultSeat(), window, GDK_SEAT_CAPABILITY_ALL_POINTING, ownerEvents, cursor, nullptr,
                           nullptr, nullptr) == GDK_GRAB_SUCCESS;
  if (cursor) g_object_unref(cursor);
}

void GtkPresenter::Ungrab() {
  if (!grabbed_) return;
  grabbed_ = false;
  gdk_seat_ungrab(DefaultSeat());
}

bool GtkPresenter::PointerOverMirror() const {
  GdkSeat* seat = DefaultSeat();
  if (!seat) return false;
  GdkWindow* under = gdk_device_get_window_at_position(gdk_seat_get_pointer(seat), nullptr, nullptr);
  if (!under) return false;
  under = gdk_window_get_toplevel(under);
  for (auto& [hwnd, mirror] : mirrors_)
    if (mirror->gdkWindow() == under) return true;
  return false;
}

bool GtkPresenter::PointerButtonDown() const {
  GdkSeat* seat = DefaultSeat();
  if (!seat) return false;
  GdkModifierType mask{};
  gdk_device_get_state(gdk_seat_get_pointer(seat), gdk_get_default_root_window(), nullptr, &mask);
  return (mask & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)) != 0;
}

}  // namespace platform::gtk

#include "platform/gtk/GtkWindowMirror.h"

#include <algorithm>
#include <cmath>

#include "platform/gtk/GtkPopupMenu.h"
#include "platform/gtk/GtkPresenter.h"
#include "platform/gtk/IconPixbuf.h"
#include "platform/gtk/KeyMap.h"
#include "platform/gtk/WindowShape.h"
#include "platform/gtk/WindowTitle.h"

namespace platform::gtk {
namespace {

// Bytes of pixels converted for a draw at a time; well under the size from
// which the allocator gives a buffer pages of its own.
constexpr LONG kSolidBandBytes = 64 * 1024;

// Paints width x height premultiplied pixels at x, y; opaque windows ignore
// the alpha of their pixels, as on Windows.
void PaintPixels(cairo_t* cr, const std::uint32_t* pixels, std::size_t count, int width, int height, int x, int y,
                 bool perPixelAlpha) {
  if (width <= 0 || height <= 0 || count < static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  cairo_surface_t* image = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels)),
      perPixelAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height, width * 4);
  cairo_set_source_surface(cr, image, x, y);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
  cairo_surface_destroy(image);
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

POINT ScreenPoint(double x, double y) {
  return POINT{static_cast<LONG>(std::floor(x)), static_cast<LONG>(std::floor(y))};
}

void ReportModifiers(guint state) {
  SetModifierKeys(state & GDK_SHIFT_MASK, state & GDK_CONTROL_MASK, state & GDK_MOD1_MASK);
}

cairo_region_t* RegionFromRuns(const Runs& runs) {
  std::vector<cairo_rectangle_int_t> rects;
  rects.reserve(runs.size());
  for (const RECT& r : runs) rects.push_back(cairo_rectangle_int_t{r.left, r.top, Width(r), Height(r)});
  return cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));
}

// Intersects two optional regions; null stands for "no shape" (everything).
cairo_region_t* Intersect(const cairo_region_t* a, const cairo_region_t* b) {
  if (!a && !b) return nullptr;
  if (!a) return cairo_region_copy(b);
  cairo_region_t* out = cairo_region_copy(a);
  if (b) cairo_region_intersect(out, b);
  return out;
}

bool SameRegion(const cairo_region_t* a, const cairo_region_t* b) {
  if (!a || !b) return a == b;
  return cairo_region_equal(a, b);
}

}  // namespace

GtkWindowMirror::GtkWindowMirror(GtkPresenter& presenter, HWND hwnd) : presenter_(presenter), hwnd_(hwnd) {
  // Where the window manager would not put an owned window at its owner's
  // side (the overlay on the login window), the program places it itself,
  // as a window the window manager leaves alone (override-redirect) from its
  // creation on.
  WindowView view;
  placedByProgram_ = GetWindowView(hwnd, &view) && view.owner && presenter_.WindowManagerPlacesWindows();
  window_ = gtk_window_new(placedByProgram_ ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  // weston moves the frames of the windows it manages (placing them, or as
  // the user drags them) without a word to the window: where such a window
  // is shown is looked up a few times a second.
  if (!placedByProgram_ && presenter_.WindowManagerPlacesWindows()) followTick_ = g_timeout_add(200, OnFollowTick, this);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_decorated(window, FALSE);
  gtk_widget_set_app_paintable(window_, TRUE);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_))) gtk_widget_set_visual(window_, rgba);
  // The core decides activation; a window is focused when the core says so.
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_SCROLL_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK |
                                     GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);

  // The overlay's main child asks for no space, so the window's size is
  // always the core's and never what the child widgets would like.
  overlay_ = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay_), gtk_fixed_new());
  gtk_container_add(GTK_CONTAINER(window_), overlay_);
  gtk_widget_show_all(overlay_);

  g_signal_connect(window_, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(window_, "button-press-event", G_CALLBACK(OnButton), this);
  g_signal_connect(window_, "button-release-event", G_CALLBACK(OnButton), this);
  g_signal_connect(window_, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(window_, "scroll-event", G_CALLBACK(OnScroll), this);
  g_signal_connect(window_, "leave-notify-event", G_CALLBACK(OnLeave), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
  g_signal_connect(window_, "key-release-event", G_CALLBACK(OnKey), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(OnFocus), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(OnFocus), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(OnMap), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "grab-broken-event", G_CALLBACK(OnGrabBroken), this);
  g_signal_connect(overlay_, "get-child-position", G_CALLBACK(OnChildPosition), this);
}

GtkWindowMirror::~GtkWindowMirror() {
  if (followTick_) g_source_remove(followTick_);
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(overlay_, this);
  for (auto& [widget, where] : children_) gtk_container_remove(GTK_CONTAINER(overlay_), widget);
  gtk_widget_destroy(window_);
  if (boundingShape_) cairo_region_destroy(boundingShape_);
  if (inputShape_) cairo_region_destroy(inputShape_);
}

void GtkWindowMirror::Sync(unsigned changes) {
  WindowView view;
  if (!GetWindowView(hwnd_, &view)) return;
  if (changes & kTitle) gtk_window_set_title(window(), DisplayTitle(view.title).c_str());
  if (changes & kStyle) ApplyStyle(view);
  if (changes & kIcon) ApplyIcons(view);
  if (changes & kGeometry) ApplyGeometry(view, false);
  if (changes & (kShape | kStyle | kGeometry)) UpdateShape();
  if (changes & (kVisibility | kGeometry | kStyle)) ApplyVisibility(view);
}

void GtkWindowMirror::ApplyStyle(const WindowView& view) {
  GtkWindow* window = this->window();
  const bool owned = view.owner != nullptr;
  const bool tool = (view.exStyle & WS_EX_TOOLWINDOW) != 0;
  const bool taskbar = (view.exStyle & WS_EX_APPWINDOW) || (!owned && !tool);
  gtk_widget_set_opacity(window_, view.alpha / 255.0);
  gtk_window_set_skip_taskbar_hint(window, !taskbar);
  gtk_window_set_skip_pager_hint(window, !taskbar);
  if (!shown_) gtk_window_set_type_hint(window, tool ? GDK_WINDOW_TYPE_HINT_UTILITY : GDK_WINDOW_TYPE_HINT_NORMAL);
  GtkWindowMirror* owner = owned ? presenter_.MirrorOf(view.owner) : nullptr;
  GtkWindow* parent = owner ? owner->window() : nullptr;
  if (gtk_window_get_transient_for(window) != parent) gtk_window_set_transient_for(window, parent);
}

void GtkWindowMirror::ApplyIcons(const WindowView& view) {
  GList* icons = nullptr;
  for (HICON handle : {view.bigIcon, view.smallIcon}) {
    IconImage image;
    if (!handle || !GetIconImage(handle, &image)) continue;
    if (GdkPixbuf* pixbuf = PixbufFromIcon(image)) icons = g_list_append(icons, pixbuf);
  }
  gtk_window_set_icon_list(window(), icons);
  g_list_free_full(icons, g_object_unref);
}

void GtkWindowMirror::ApplyGeometry(const WindowView& view, bool force) {
  // A window without size still exists for the desktop (a taskbar entry that
  // can close it); it is mapped at 1 x 1 with an empty shape.
  RECT r = view.rect;
  if (Width(r) <= 0) r.right = r.left + 1;
  if (Height(r) <= 0) r.bottom = r.top + 1;
  if (!force && SameRect(r, applied_)) return;
  // A window the window manager maximises is where it puts it.
  if (MaximizedByWindowManager(view)) return;
  applied_ = r;
  requests_.Asked(r);
  gtk_window_move(window(), r.left, r.top);
  gtk_window_resize(window(), Width(r), Height(r));
  // GTK sends nothing when its last request already said the same, which
  // does not put back a window that the window manager moved.
  if (force && gdkWindow()) gdk_window_move_resize(gdkWindow(), r.left, r.top, Width(r), Height(r));
}

void GtkWindowMirror::ApplyVisibility(const WindowView& view) {
  const bool wanted = view.visible && !view.awaitingLayeredContent;
  GtkWindow* window = this->window();
  if (!view.minimized) restoreSent_ = false;
  if (!wanted || (view.minimized && !presenter_.HasWindowManager())) {
    // Without a window manager nothing can show a minimised window as an
    // icon, so it leaves the screen until it is restored.
    if (shown_) gtk_widget_hide(window_);
    shown_ = false;
    minimized_ = wanted;
    return;
  }
  if (view.minimized) {
    if (!minimized_) gtk_window_iconify(window);
    minimized_ = true;
    if (!shown_) gtk_widget_show(window_);
    shown_ = true;
    return;
  }
  if (minimized_) gtk_window_deiconify(window);
  minimized_ = false;
  if (!shown_) {
    ApplyGeometry(view, true);
    gtk_widget_show(window_);
    shown_ = true;
  }
  ApplyMaximized(view);
  if (focusPending_) Activate();
}

bool GtkWindowMirror::MaximizedByWindowManager(const WindowView& view) const {
  return view.maximized && !view.owner && !placedByProgram_ && presenter_.WindowManagerPlacesWindows();
}

void GtkWindowMirror::ApplyMaximized(const WindowView& view) {
  // The core computes a maximised window's rectangle, unless the window
  // manager places the windows: then it is asked to maximise, and the place
  // and size it chooses come back as reports.
  const bool wanted = MaximizedByWindowManager(view);
  if (wanted == maximizeAsked_) return;
  maximizeAsked_ = wanted;
  if (wanted) {
    gtk_window_maximize(window());
  } else {
    gtk_window_unmaximize(window());
    ApplyGeometry(view, true);
  }
}

void GtkWindowMirror::Activate() {
  if (!onScreen()) {
    focusPending_ = true;
    return;
  }
  focusPending_ = false;
  if (!gtk_window_is_active(window())) presenter_.Present(this);
}

void GtkWindowMirror::InvalidateContent(HWND hwnd, const RECT& dirty) {
  WindowView top, view;
  if (!GetWindowView(hwnd_, &top) || !GetWindowView(hwnd, &view)) return;
  if (hwnd == hwnd_ && (view.layeredAlpha || view.colorKeyed)) UpdateShape();
  const int dx = view.clientRect.left - top.rect.left;
  const int dy = view.clientRect.top - top.rect.top;
  if (shown_) gtk_widget_queue_draw_area(window_, dirty.left + dx, dirty.top + dy, Width(dirty), Height(dirty));
}

void GtkWindowMirror::CompositingChanged() {
  UpdateShape();
  InvalidateAll();
}

void GtkWindowMirror::InvalidateAll() {
  if (shown_) gtk_widget_queue_draw(window_);
}

void GtkWindowMirror::UpdateShape() {
  WindowView view;
  if (!GetWindowView(hwnd_, &view)) return;
  const bool composited = presenter_.Composited();
  cairo_region_t* content = nullptr;
  cairo_region_t* visible = nullptr;
  if (view.layeredAlpha || view.colorKeyed) {
    const Surface* surface = GetWindowSurface(hwnd_);
    const POINT offset{view.clientRect.left - view.rect.left, view.clientRect.top - view.rect.top};
    const auto opaque = [&](BYTE minAlpha) {
      cairo_region_t* r = RegionFromRuns(
          surface ? OpaqueRuns(*surface, offset, minAlpha, view.colorKeyed, view.colorKey) : Runs{});
      // A child window (the browser view) counts as opaque wherever it
      // lies: its pixels are not in the surface.
      for (const auto& [widget, where] : children_)
        if (gtk_widget_get_visible(widget)) cairo_region_union_rectangle(r, &where);
      return r;
    };
    // Like on Windows, only fully transparent pixels let clicks through.
    content = opaque(view.layeredAlpha ? 1 : 0);
    // With a compositor per-pixel alpha shows the artwork's soft edges by
    // itself; without one the faint pixels are cut away.
    if (view.layeredAlpha && !composited) visible = opaque(kSolidAlpha);
  }
  cairo_region_t* region =
      view.hasRegion ? RegionFromRuns(RoundRectRuns(view.regionRect, view.regionEllipse)) : nullptr;
  if (Width(view.rect) <= 0 || Height(view.rect) <= 0) {
    if (region) cairo_region_destroy(region);
    region = cairo_region_create();  // nothing to show and nothing to click
  }

  cairo_region_t* input = Intersect(content, region);
  cairo_region_t* bounding = visible ? Intersect(visible, region)
                             : view.colorKeyed ? Intersect(content, region)
                                               : (region ? cairo_region_copy(region) : nullptr);
  if (content) cairo_region_destroy(content);
  if (visible) cairo_region_destroy(visible);
  if (region) cairo_region_destroy(region);

  if (!SameRegion(bounding, boundingShape_)) {
    gtk_widget_shape_combine_region(window_, bounding);
    std::swap(bounding, boundingShape_);
  }
  if (!SameRegion(input, inputShape_)) {
    gtk_widget_input_shape_combine_region(window_, input);
    std::swap(input, inputShape_);
  }
  if (bounding) cairo_region_destroy(bounding);
  if (input) cairo_region_destroy(input);
}

void GtkWindowMirror::PlaceChild(GtkWidget* widget, const GdkRectangle& where, bool visible) {
  if (!children_.count(widget)) gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), widget);
  children_[widget] = where;
  gtk_widget_set_visible(widget, visible);
  gtk_widget_queue_resize(overlay_);
  UpdateShape();
}

void GtkWindowMirror::RemoveChild(GtkWidget* widget) {
  if (!children_.erase(widget)) return;
  gtk_container_remove(GTK_CONTAINER(overlay_), widget);
  UpdateShape();
}

gboolean GtkWindowMirror::OnChildPosition(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer self) {
  auto* mirror = static_cast<GtkWindowMirror*>(self);
  auto it = mirror->children_.find(widget);
  if (it == mirror->children_.end()) return FALSE;
  *allocation = it->second;
  return TRUE;
}

gboolean GtkWindowMirror::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
  auto* mirror = static_cast<GtkWindowMirror*>(self);
  WindowView view;
  if (!GetWindowView(mirror->hwnd_, &view)) return FALSE;
  cairo_save(cr);
  mirror->ClipOutChildren(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // Per-pixel alpha windows start see-through, every other window opaque.
  if (view.layeredAlpha)
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  else
    cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  const Surface* surface = GetWindowSurface(mirror->hwnd_);
  if (surface && view.layeredAlpha && !mirror->presenter_.Composited()) {
    // Converted where this draw reaches, instead of keeping a converted copy
    // of the whole window (new layered content redraws all of it anyway).
    const LONG x = view.clientRect.left - view.rect.left, y = view.clientRect.top - view.rect.top;
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const RECT area{std::max<LONG>(static_cast<LONG>(std::floor(x1)) - x, 0),
                    std::max<LONG>(static_cast<LONG>(std::floor(y1)) - y, 0),
                    std::min<LONG>(static_cast<LONG>(std::ceil(x2)) - x, surface->width),
                    std::min<LONG>(static_cast<LONG>(std::ceil(y2)) - y, surface->height)};
    // A band at a time, in a buffer small enough for the heap to hand the
    // same memory back for every band: a buffer the size of the window would
    // be fresh pages each draw, and their page faults cost more than the
    // conversion.
    const LONG rows = std::max<LONG>(1, kSolidBandBytes / (4 * std::max<LONG>(Width(area), 1)));
    for (LONG top = area.top; top < area.bottom; top += rows) {
      const RECT band{area.left, top, area.right, std::min(area.bottom, top + rows)};
      const std::vector<std::uint32_t> solid = SolidPixels(*surface, band);
      PaintPixels(cr, solid.data(), solid.size(), Width(band), Height(band), x + band.left, y + band.top, false);
    }
  } else if (surface) {
    PaintPixels(cr, surface->pixels.data(), surface->pixels.size(), surface->width, surface->height,
                view.clientRect.left - view.rect.left, view.clientRect.top - view.rect.top, view.layeredAlpha);
  }
  mirror->PaintChildren(cr, mirror->hwnd_, view.rect);
  cairo_restore(cr);
  return FALSE;  // the child widgets draw next
}

void GtkWindowMirror::ClipOutChildren(cairo_t* cr) const {
  const cairo_rectangle_int_t whole{0, 0, gtk_widget_get_allocated_width(window_),
                                    gtk_widget_get_allocated_height(window_)};
  cairo_region_t* open = cairo_region_create_rectangle(&whole);
  for (const auto& [widget, where] : children_)
    if (gtk_widget_get_visible(widget)) cairo_region_subtract_rectangle(open, &where);
  for (int i = 0, n = cairo_region_num_rectangles(open); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(open, i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
  cairo_region_destroy(open);
}

void GtkWindowMirror::PaintChildren(cairo_t* cr, HWND parent, const RECT& origin) const {
  WindowView parentView;
  if (!GetWindowView(parent, &parentView)) return;
  for (HWND child : AllWindows()) {
    WindowView view;
    if (!GetWindowView(child, &view) || view.parent != parent || !view.visible || presenter_.HasChildWidget(child))
      continue;
    cairo_save(cr);
    const RECT& clip = parentView.clientRect;
    cairo_rectangle(cr, clip.left - origin.left, clip.top - origin.top, Width(clip), Height(clip));
    cairo_clip(cr);
    if (const Surface* surface = GetWindowSurface(child))
      PaintPixels(cr, surface->pixels.data(), surface->pixels.size(), surface->width, surface->height,
                  view.clientRect.left - origin.left, view.clientRect.top - origin.top, false);
    PaintChildren(cr, child, origin);
    cairo_restore(cr);
  }
}

gboolean GtkWindowMirror::OnButton(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* mirror = static_cast<GtkWindowMirror*>(self);
  // GDK reports double and triple presses a second time; the core makes
  // double clicks from the plain presses itself.
  if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) return TRUE;
  NoteButtonEvent(event);
  const bool down = event->type == GDK_BUTTON_PRESS;
  UINT message = 0;
  switch (event->button) {
    case 1: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case 3: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    default: return FALSE;
  }
  if (!down) mirror->presenter_.DragRelease(event);
  if (down) mirror->presenter_.PointerPressed(mirror);
  ReportModifiers(event->state);
  InjectMouse(message, ScreenPoint(event->x_root, event->y_root), 0, event->time);
  return TRUE;
}

gboolean GtkWindowMirror::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
  auto* mirror = static_cast<GtkWindowMirror*>(self);
  if (mirror->presenter_.DragMotion(event)) return TRUE;
  ReportModifiers(event->state);
  InjectMouse(WM_MOUSEMOVE, ScreenPoint(event->x_root, event->y_root), 0, event->time);
  return TRUE;
}

gboolean GtkWindowMirror::OnScroll(GtkWidget*, GdkEventScroll* event, gpointer) {
  int delta = 0;
  switch (event->direction) {
    case GDK_SCROLL_UP: delta = 120; break;
    case GDK_SCROLL_DOWN: delta = -120; break;
    case GDK_SCROLL_SMOOTH: delta = static_cast<int>(std::lround(-event->delta_y * 120)); break;
    default: break;
  }
  if (delta == 0) return TRUE;
  ReportModifiers(event->state);
  InjectMouse(WM_MOUSEWHEEL, ScreenPoint(event->x_root, event->y_root), delta, event->time);
  return TRUE;
}

gboolean GtkWindowMirror::OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self) {
  auto* mirror = static_cast<GtkWindowMirror*>(self);
  // Crossings into a child widget or caused by grabs are not the pointer
  // leaving the window, and a move into another window of ours is reported
  // by that window's motion.
  if (event->detail == GDK_NOTIFY_INFERIOR || event->mode != GDK_CROSSING_NORMAL) return FALSE;
  if (mirror->presenter_.PointerOverMirror()) return FALSE;
  InjectMouse(WM_MOUSELEAVE, ScreenPoint(event->x_root, event->y_root), 0, event->time);
  return FALSE;
}

gboolean GtkWindowMirror::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* mirror = static_cast<GtkWindowMirror*>(self);
  const bool down = event->type == GDK_KEY_PRESS;
  // The virtual key names the key, not what Shift makes of it: Shift+1 is '1'.
  guint keyval = event->keyval;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  guint plain = 0;
  const auto numLock = static_cast<GdkModifierType>(event->state & GDK_MOD2_MASK);
  if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, numLock, event->group, &plain, nullptr,
                                          nullptr, nullptr))
    keyval = plain;
  WPARAM vk = VirtualKeyFromKeyval(keyval);
  if (!vk) vk = VirtualKeyFromKeyval(event->keyval);
  const bool alt = (event->state & GDK_MOD1_MASK) != 0;
  const bool control = (event->state & GDK_CONTROL_MASK) != 0;
  const std::u16string text = down && !alt ? CharactersFromKeyval(event->keyval, control) : std::u16string();
  ReportModifiers(event->state);
  if (vk) InjectKey(vk, down, text, event->time);
  // A focused child widget (the browser view) gets the key as well, as the
  // window that has the focus on Windows does.
  return gtk_window_get_focus(mirror->window()) == nullptr;
}

gboolean GtkWindowMirror::OnFocus(GtkWidget*, GdkEventFocus* event, gpointer self) {
  auto* mirror = static_cast<GtkWindowMirror*>(self);
  mirror->presenter_.FocusChanged(mirror, event->in != 0);
  return FALSE;
}

gboolean GtkWindowMirror::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* mirror = static_cast<GtkWindowMirror*>(self);
  WindowView view;
  if (!GetWindowView(mirror->hwnd_, &view)) return FALSE;
  // Without a window manager, GDK reports a window we unmap as iconified;
  // only a window manager's taskbar minimises or restores on its own.
  if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && mirror->presenter_.HasWindowManager())
    mirror->MinimizedByWindowManager((event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0, view);
  if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) {
    const bool maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    if (mirror->maximizeAsked_) {
      // The user restored the window through the window manager.
      if (!maximized) {
        mirror->maximizeAsked_ = false;
        if (view.maximized) PostMessageW(mirror->hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
      }
    } else if (maximized) {
      // The user maximised it through the window manager. The core computes
      // the maximised rectangle, unless the window manager places windows.
      if (mirror->presenter_.WindowManagerPlacesWindows() && !view.owner && !mirror->placedByProgram_)
        mirror->maximizeAsked_ = true;
      else
        gtk_window_unmaximize(mirror->window());
      if (!view.maximized) PostMessageW(mirror->hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    }
  }
  return FALSE;
}

gboolean GtkWindowMirror::OnMap(GtkWidget*, GdkEvent*, gpointer self) {
  // A window manager restores a minimised window by mapping it again. Its
  // state property may already have lost the hidden state by the time GDK
  // reads it (a minimise and a restore in quick succession then change no
  // state), but the map itself always comes.
  auto* mirror = static_cast<GtkWindowMirror*>(self);
  WindowView view;
  if (GetWindowView(mirror->hwnd_, &view) && view.minimized && mirror->shown_ && mirror->presenter_.HasWindowManager())
    mirror->MinimizedByWindowManager(false, view);
  return FALSE;
}

void GtkWindowMirror::MinimizedByWindowManager(bool iconified, const WindowView& view) {
  minimized_ = iconified;
  // Owned windows go and come with their owner and are not asked.
  if (view.owner) return;
  if (iconified && !view.minimized) PostMessageW(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  if (!iconified && view.minimized && !restoreSent_) {
    restoreSent_ = true;
    PostMessageW(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
  }
}

gboolean GtkWindowMirror::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* mirror = static_cast<GtkWindowMirror*>(self);
  // A window manager's own reports may give the place of its frame (weston's
  // lies a margin away from the window); the display tells where the window
  // itself is.
  int x = event->x, y = event->y;
  if (GdkWindow* gdk = mirror->gdkWindow()) gdk_window_get_origin(gdk, &x, &y);
  mirror->Displayed(RECT{x, y, x + event->width, y + event->height});
  return FALSE;
}

gboolean GtkWindowMirror::OnFollowTick(gpointer self) {
  auto* mirror = static_cast<GtkWindowMirror*>(self);
  GdkWindow* gdk = mirror->gdkWindow();
  if (!gdk || !mirror->onScreen()) return G_SOURCE_CONTINUE;
  int x = 0, y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  const RECT got{x, y, x + gdk_window_get_width(gdk), y + gdk_window_get_height(gdk)};
  if (!SameRect(got, mirror->applied_)) mirror->Displayed(got);
  return G_SOURCE_CONTINUE;
}

void GtkWindowMirror::Displayed(const RECT& got) {
  const GeometryRequests::Report report = requests_.Classify(got);
  if (report == GeometryRequests::Report::kAnswer || report == GeometryRequests::Report::kOnTheWay) return;
  if (!onScreen() || presenter_.Dragging(hwnd_)) return;
  WindowView view;
  if (!GetWindowView(hwnd_, &view)) return;
  // An older request carried out after the latest one (by a busy window
  // manager, or by GTK, which holds a resize back until the display answered
  // the one before): the program's latest word stands. Without a window
  // manager nothing but the program moves a window, so every report that
  // leaves the latest request is such a one.
  const bool stale = report == GeometryRequests::Report::kStale ||
                     (!presenter_.HasWindowManager() && requests_.MayAskAgain());
  if (stale) {
    ApplyGeometry(view, true);
    return;
  }
  if (!presenter_.HasWindowManager() || SameRect(view.rect, got)) return;
  // The window manager placed the window where it likes (as Wayland
  // compositors do) or the user moved or sized it through the window
  // manager (Alt+drag, keyboard moves): the core takes the display's word,
  // as if the window had been dragged by its caption.
  applied_ = got;
  requests_.Forget();
  SetWindowPos(hwnd_, nullptr, got.left, got.top, Width(got), Height(got), SWP_NOZORDER | SWP_NOACTIVATE);
}

gboolean GtkWindowMirror::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* mirror = static_cast<GtkWindowMirror*>(self);
  // The close button of a taskbar or Alt+F4 of the window manager: what
  // Windows sends for them, and the window decides.
  PostMessageW(mirror->hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;
}

gboolean GtkWindowMirror::OnGrabBroken(GtkWidget*, GdkEventGrabBroken*, gpointer self) {
  static_cast<GtkWindowMirror*>(self)->presenter_.GrabBroken();
  return FALSE;
}

}  // namespace platform::gtk

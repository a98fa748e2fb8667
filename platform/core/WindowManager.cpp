/*
 * Keeps the tables of window classes and windows, and carries a window from creation through
 * geometry, stacking and painting to its removal. Messages are direct calls into window
 * procedures, which may destroy or change windows, so code here looks a handle up again after
 * sending and walks copies of lists. Create enters a window in the table before its first message;
 * Destroy marks a whole subtree before tearing it down, and Forget finally drops the handle from
 * the shared lists. Geometry, z-order and update regions are plain state on that table, which the
 * presenter is told about and reads through View.
 */
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <utility>

#include "platform/core/InputRouter.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/NotifyIcons.h"
#include "platform/core/Region.h"

namespace platform::core {

namespace {

// Folds just a to z, so "Edit" matches "EDIT" while accented letters must match exactly. The zero
// test inside the loop stops a shorter b from being read past its end, and the final test rejects
// a longer one such as "EditBox".
bool SameClassName(const std::u16string& a, LPCWSTR b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (y == 0) return false;
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - u'a' + u'A');
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - u'a' + u'A');
    if (x != y) return false;
  }
  return b[i] == 0;
}

// The value must not refer to an element of v: remove shifts elements while still comparing
// against it. A value that is absent changes nothing.
template <typename T>
void Erase(std::vector<T>& v, const T& value) {
  v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

}  // namespace

WindowManager& WindowManager::Instance() {
  static WindowManager manager;
  return manager;
}

// ---- classes ------------------------------------------------------------------

ATOM WindowManager::RegisterClass(const WNDCLASSW& wc) {
  // The resource test comes before the first character is read, because a small integer passed as
  // a name is not a readable address.
  if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !wc.lpszClassName[0] || !wc.lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindClass(wc.lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_unique<WindowClass>();
  cls->name = wc.lpszClassName;
  cls->wc = wc;
  // The caller's string may vanish after the call, so the copy points at the class's own. Each
  // class sits in its own allocation, so this pointer and those held by windows survive growth of
  // the list.
  cls->wc.lpszClassName = cls->name.c_str();
  cls->wc.lpszMenuName = nullptr;
  cls->atom = nextAtom_++;
  ATOM atom = cls->atom;
  classes_.push_back(std::move(cls));
  return atom;
}

const WindowClass* WindowManager::FindClass(LPCWSTR name) const {
  if (!name) return nullptr;
  for (const auto& cls : classes_) {
    // The name may be an atom in pointer form, as returned by RegisterClass; it is then compared
    // as a number and not read as text.
    if (IS_INTRESOURCE(name) ? cls->atom == reinterpret_cast<std::uintptr_t>(name) : SameClassName(cls->name, name))
      return cls.get();
  }
  return nullptr;
}

// ---- windows ----------------------------------------------------------------------

Window* WindowManager::Find(HWND hwnd) const {
  if (!hwnd) return nullptr;
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : it->second.get();
}

// Runs the procedure at once, past the queue. The window may be gone on return, so callers must
// look it up again, and a zero result can also mean that there was no such window.
LRESULT WindowManager::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  WNDPROC proc = w->proc;
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

HWND WindowManager::Create(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  const WindowClass* cls = FindClass(className);
  if (!cls) {
    SetLastError(kErrorCannotFindWindowClass);
    return nullptr;
  }
  // Kept because parent is cleared for an owned window, while the creation messages report the
  // handle the caller passed.
  HWND parentArg = parent;
  HWND owner = nullptr;
  if (style & WS_CHILD) {
    if (!Find(parent)) {
      SetLastError(kErrorChildWithoutParent);
      return nullptr;
    }
  } else if (parent) {
    // A top-level window created with a parent is owned by that window's
    // top-level window.
    if (!Find(parent)) {
      SetLastError(kErrorInvalidWindowHandle);
      return nullptr;
    }
    owner = Root(parent);
    parent = nullptr;
  }

  // The overlapped style has no bit of its own; it is the absence of the other two.
  const bool overlapped = !(style & (WS_CHILD | WS_POPUP));
  const RECT work = GetPresenter().WorkArea();
  // A default x also discards the caller's y, and a default width the height. A 1920 by 1040 work
  // area gives an overlapped window 1440 by 780; other kinds get zero.
  if (x == CW_USEDEFAULT) {
    x = overlapped ? work.left + kDefaultOffset : 0;
    y = overlapped ? work.top + kDefaultOffset : 0;
  }
  if (width == CW_USEDEFAULT) {
    width = overlapped ? Width(work) * 3 / 4 : 0;
    height = overlapped ? Height(work) * 3 / 4 : 0;
  }
  // Must come before the pixel buffer is sized: a negative length would turn into a huge unsigned
  // one.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (!(style & WS_CHILD)) style |= WS_CLIPSIBLINGS;
  if (overlapped) style |= WS_CAPTION;

  HWND hwnd = reinterpret_cast<HWND>(nextHandle_);
  // Each creation moves the counter on, so a stale handle does not come to name the next window.
  nextHandle_ += 4;
  auto window = std::make_unique<Window>();
  Window& w = *window;
  w.hwnd = hwnd;
  w.cls = cls;
  w.proc = cls->wc.lpfnWndProc;
  w.instance = instance;
  w.menu = menu;
  // Visibility and the minimised or maximised state are applied once the
  // window has been created, as Windows does.
  w.style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w.exStyle = exStyle;
  w.parent = parent;
  w.owner = owner;
  w.rect = RECT{x, y, x + width, y + height};
  w.client = RECT{0, 0, width, height};
  w.normalRect = w.rect;
  w.surface.width = width;
  w.surface.height = height;
  w.surface.pixels = PixelBuffer(static_cast<std::size_t>(width) * height);
  // The window enters the table and lists before any message, so handlers can already use its
  // handle. The reference w stays valid, since just the owning pointer moves.
  windows_[hwnd] = std::move(window);
  creationOrder_.push_back(hwnd);
  if (parent) {
    auto& siblings = Find(parent)->children;
    siblings.insert(siblings.begin(), hwnd);
  } else {
    zOrder_.insert(zOrder_.begin(), hwnd);
    NormalizeZOrder();
  }
  GetPresenter().OnWindowCreated(hwnd);

  if (!parent && (overlapped || (style & WS_THICKFRAME))) {
    MINMAXINFO limits = MinMaxInfo(hwnd);
    Window* created = Find(hwnd);
    // Asking for the limits can end with the window gone.
    if (!created) return nullptr;
    // The upper bound is raised to the lower one because clamp requires them in order. With a
    // minimum of 200 and a maximum of 100 the width becomes 200.
    width = std::clamp<int>(width, limits.ptMinTrackSize.x, std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
    height =
        std::clamp<int>(height, limits.ptMinTrackSize.y, std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
    created->rect = RECT{x, y, x + width, y + height};
    created->normalRect = created->rect;
    ApplyClient(*created, RECT{0, 0, width, height});
  }

  CREATESTRUCTW cs{param,      instance,  menu,   parentArg, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  // A refusal here sends WM_NCDESTROY without WM_DESTROY, because WM_CREATE has not run.
  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (Find(hwnd)) SendNcDestroy(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!Find(hwnd)) return nullptr;

  RECT client = Find(hwnd)->rect;
  // The handler turns the window rectangle into the client rectangle in the same coordinates, and
  // the corner is then subtracted. Window {100, 50, 900, 650} with answer {108, 81, 892, 642}
  // gives client {8, 31, 792, 592}.
  Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  Window* created = Find(hwnd);
  if (!created) return nullptr;
  ApplyClient(*created, RECT{client.left - created->rect.left, client.top - created->rect.top,
                             client.right - created->rect.left, client.bottom - created->rect.top});

  // Unlike WM_NCCREATE, zero means success here. On -1 the window goes through the full Destroy,
  // with both destruction messages.
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (Find(hwnd)) Destroy(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!Find(hwnd)) return nullptr;
  SendSizeAndMove(hwnd);
  if (!Find(hwnd)) return nullptr;

  // Minimised wins when both bits are set. The state is applied before the window shows, so it
  // first appears in that state.
  if (style & WS_MINIMIZE) {
    Minimize(hwnd, SWP_NOACTIVATE);
  } else if (style & WS_MAXIMIZE) {
    Maximize(hwnd, SWP_NOACTIVATE);
  }
  if ((style & WS_VISIBLE) && Find(hwnd)) Show(hwnd, SW_SHOW);
  return Find(hwnd) ? hwnd : nullptr;
}

bool WindowManager::Destroy(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) {
    SetLastError(kErrorInvalidWindowHandle);
    return false;
  }
  // A handler that destroys the same window again during teardown ends here, so the messages are
  // not repeated.
  if (w->destroying) return false;
  std::vector<HWND> subtree{hwnd};
  // The list grows while it is walked, reaching children, then grandchildren; an index survives
  // the reallocation where an iterator would not. Marking all of them up front makes Activate and
  // SetFocus refuse them during the messages that follow.
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    Window* sw = Find(subtree[i]);
    sw->destroying = true;
    subtree.insert(subtree.end(), sw->children.begin(), sw->children.end());
  }

  // Owned windows go first, each completely, before the owner hears of its
  // own destruction.
  const std::vector<HWND> order = creationOrder_;
  // Walks a copy because each nested Destroy erases from creationOrder_. Windows owned by those
  // windows go in the nested calls.
  for (HWND other : order) {
    Window* ow = Find(other);
    if (ow && ow->owner == hwnd && !ow->destroying) Destroy(other);
  }

  if (Window* self = Find(hwnd); self && (self->style & WS_VISIBLE)) {
    SetPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Tested after hiding, which may already have passed the activation on.
  if (active_ == hwnd) ActivateOther(hwnd);
  // The window is marked as destroying by now, so DropFocusFrom clears the focus and does not pass
  // it to the parent.
  if (focus_ && IsDescendant(hwnd, focus_)) DropFocusFrom(hwnd);
  if (capture_ && IsDescendant(hwnd, capture_)) ReleaseCapture();

  if (Find(hwnd)) SendDestroy(hwnd);
  if (Find(hwnd)) SendNcDestroy(hwnd);
  return true;
}

// WM_DESTROY reaches a window before its children, while they all still exist.
void WindowManager::SendDestroy(HWND hwnd) {
  Send(hwnd, WM_DESTROY, 0, 0);
  Window* w = Find(hwnd);
  if (!w) return;
  const std::vector<HWND> children = w->children;
  for (HWND child : children) {
    if (Find(child)) SendDestroy(child);
  }
}

// WM_NCDESTROY reaches a window after its children are gone; after it the
// handle is invalid.
void WindowManager::SendNcDestroy(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  // Create comes here directly when WM_NCCREATE is refused, without the marking done by Destroy.
  w->destroying = true;
  const std::vector<HWND> children = w->children;
  for (HWND child : children) {
    if (Find(child)) SendNcDestroy(child);
  }
  Send(hwnd, WM_NCDESTROY, 0, 0);
  if (Find(hwnd)) Forget(hwnd);
}

// The handle must still be in the table; there is no null check.
void WindowManager::Forget(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w->parent) {
    if (Window* parent = Find(w->parent)) Erase(parent->children, hwnd);
  }
  for (HWND child : w->children) {
    // A child can still be listed if a WM_NCDESTROY handler created one. It is cut loose so its
    // parent handle does not name a dead window.
    if (Window* c = Find(child)) c->parent = nullptr;
  }
  if (w->region) DeleteOwnedRegion(w->region);
  Erase(zOrder_, hwnd);
  Erase(creationOrder_, hwnd);
  if (active_ == hwnd) active_ = nullptr;
  if (focus_ == hwnd) focus_ = nullptr;
  if (capture_ == hwnd) {
    capture_ = nullptr;
    GetPresenter().OnCapture(nullptr);
  }
  // Frees w, so what follows may use just the handle. The queue, input, tray icons and presenter
  // are told when Find already answers null.
  windows_.erase(hwnd);
  Queue().RemoveWindow(hwnd);
  Input().ForgetWindow(hwnd);
  RemoveTrayIconsOf(hwnd);
  GetPresenter().OnWindowDestroyed(hwnd);
}

void WindowManager::Reset() {
  const std::vector<HWND> order = creationOrder_;
  // Newest first, starting from unowned top-level windows, since each takes its children and owned
  // windows along. The second pass catches what is left, such as windows created by handlers
  // meanwhile.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Window* w = Find(*it);
    if (w && !w->parent && !w->owner) Destroy(*it);
  }
  const std::vector<HWND> rest = creationOrder_;
  for (HWND hwnd : rest) {
    if (Find(hwnd)) Destroy(hwnd);
  }
  active_ = focus_ = capture_ = nullptr;
}

// ---- geometry helpers -----------------------------------------------------------------

HWND WindowManager::Root(HWND hwnd) const {
  Window* w = Find(hwnd);
  while (w && w->parent) {
    hwnd = w->parent;
    w = Find(hwnd);
  }
  return w ? hwnd : nullptr;
}

// A window counts as its own descendant. Owner links are not followed, so an owned dialog is not a
// descendant of its owner.
bool WindowManager::IsDescendant(HWND ancestor, HWND hwnd) const {
  for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
    if (w->hwnd == ancestor) return true;
  }
  return false;
}

bool WindowManager::IsVisible(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return false;
  for (; w; w = Find(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return true;
}

RECT WindowManager::ScreenRect(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return RECT{};
  RECT r = w->rect;
  // ScreenRect and ClientOrigin call each other up the parent chain until a top-level window,
  // whose rectangle is already in screen coordinates. With a top-level left of 100, a client left
  // of 8 and a child left of 10, the child starts at 118.
  if (w->parent) {
    POINT origin = ClientOrigin(w->parent);
    r.left += origin.x;
    r.right += origin.x;
    r.top += origin.y;
    r.bottom += origin.y;
  }
  return r;
}

POINT WindowManager::ClientOrigin(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return POINT{};
  RECT r = ScreenRect(hwnd);
  return POINT{r.left + w->client.left, r.top + w->client.top};
}

RECT WindowManager::ScreenClientRect(HWND hwnd) const {
  Window* w = Find(hwnd);
  if (!w) return RECT{};
  POINT origin = ClientOrigin(hwnd);
  return RECT{origin.x, origin.y, origin.x + Width(w->client), origin.y + Height(w->client)};
}

void WindowManager::ApplyClient(Window& w, const RECT& client) {
  RECT c = client;
  // A frame thicker than the window would give a negative client size; it becomes empty, which
  // keeps the buffer size below valid.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  w.client = c;
  // A hidden window records its new client area but gets no pixels; RestoreSurface allocates them
  // later.
  if (w.surfaceReleased) return;
  const int width = Width(c), height = Height(c);
  if (width == w.surface.width && height == w.surface.height) return;
  // The content is kept where it still fits; new area starts transparent.
  // A surface nothing has drawn on is all transparent: nothing to keep.
  PixelBuffer pixels(static_cast<std::size_t>(width) * height);
  const int rows = w.surfaceDrawn ? std::min(height, w.surface.height) : 0;
  const int cols = std::min(width, w.surface.width);
  // Copied row by row because the strides differ: from width 100 to 150, row 2 moves from offset
  // 200 to offset 300.
  for (int y = 0; y < rows; ++y) {
    std::copy_n(w.surface.pixels.begin() + static_cast<std::ptrdiff_t>(y) * w.surface.width, cols,
                pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  w.surface.width = width;
  w.surface.height = height;
  w.surface.pixels = std::move(pixels);
}

void WindowManager::ReleaseSurface(Window& w) {
  w.surface = Surface{};
  w.surfaceDrawn = false;
  w.surfaceReleased = true;
}

void WindowManager::RestoreSurface(Window& w) {
  // The flag must be cleared before the call, as ApplyClient allocates nothing while it is set.
  if (std::exchange(w.surfaceReleased, false)) ApplyClient(w, w.client);
}

RECT WindowManager::CalcClient(HWND hwnd, const RECT& windowRect, bool frameChanged) {
  Window* w = Find(hwnd);
  WINDOWPOS pos{hwnd,
                nullptr,
                windowRect.left,
                windowRect.top,
                Width(windowRect),
                Height(windowRect),
                frameChanged ? SWP_FRAMECHANGED : 0u};
  NCCALCSIZE_PARAMS params{};
  // The TRUE form carries three rectangles: the proposed window, the current window and the
  // current client area. The handler overwrites the first with the new client area. Nothing is
  // stored here, and the window may be gone on return, so the caller must check before applying
  // the result.
  params.rgrc[0] = windowRect;
  params.rgrc[1] = w->rect;
  params.rgrc[2] = RECT{w->rect.left + w->client.left, w->rect.top + w->client.top, w->rect.left + w->client.right,
                        w->rect.top + w->client.bottom};
  params.lppos = &pos;
  Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
  const RECT& c = params.rgrc[0];
  return RECT{c.left - windowRect.left, c.top - windowRect.top, c.right - windowRect.left, c.bottom - windowRect.top};
}

WPARAM WindowManager::SizeCode(const Window& w) {
  if (w.style & WS_MINIMIZE) return SIZE_MINIMIZED;
  if (w.style & WS_MAXIMIZE) return SIZE_MAXIMIZED;
  return SIZE_RESTORED;
}

LPARAM WindowManager::SizeParam(const Window& w) {
  if (w.style & WS_MINIMIZE) return 0;
  // Each size takes 16 bits, width in the low half: 800 by 600 packs to 0x02580320.
  return MAKELPARAM(Width(w.client), Height(w.client));
}

LPARAM WindowManager::MoveParam(const Window& w) {
  return MAKELPARAM(w.rect.left + w.client.left, w.rect.top + w.client.top);
}

void WindowManager::SendSizeAndMove(HWND hwnd) {
  Window* w = Find(hwnd);
  Send(hwnd, WM_SIZE, SizeCode(*w), SizeParam(*w));
  // A WM_SIZE handler may destroy or move the window, so the position is read afresh.
  w = Find(hwnd);
  if (w) Send(hwnd, WM_MOVE, 0, MoveParam(*w));
}

// ---- z-order ---------------------------------------------------------------------------

void WindowManager::NormalizeZOrder() {
  // Stable, so windows keep their relative order within the topmost group and within the rest.
  std::stable_partition(zOrder_.begin(), zOrder_.end(),
                        [this](HWND h) { return (Find(h)->exStyle & WS_EX_TOPMOST) != 0; });
  // Owned windows stay above their owner: an owned window found below its
  // owner moves to just above it.
  for (bool moved = true; moved;) {
    moved = false;
    for (std::size_t i = 0; i < zOrder_.size() && !moved; ++i) {
      HWND owner = Find(zOrder_[i])->owner;
      if (!owner) continue;
      auto it = std::find(zOrder_.begin(), zOrder_.end(), owner);
      if (it == zOrder_.end()) continue;
      std::size_t j = static_cast<std::size_t>(it - zOrder_.begin());
      // Erasing at i leaves the lower index j valid, and inserting there puts the owned window
      // directly above its owner. With D owned by M, [A, M, B, D] becomes [A, D, M, B]. The scan
      // then restarts, since the indexes have shifted.
      if (j < i) {
        HWND owned = zOrder_[i];
        zOrder_.erase(zOrder_.begin() + static_cast<std::ptrdiff_t>(i));
        zOrder_.insert(zOrder_.begin() + static_cast<std::ptrdiff_t>(j), owned);
        moved = true;
      }
    }
  }
}

void WindowManager::BringToTop(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  if (w->parent) {
    auto& siblings = Find(w->parent)->children;
    Erase(siblings, hwnd);
    siblings.insert(siblings.begin(), hwnd);
    return;
  }
  // The window's owned windows come along, keeping their order above it.
  std::vector<HWND> group;
  for (HWND h : zOrder_) {
    // Follows the whole owner chain, so a dialog opened by another dialog moves along as well.
    for (Window* o = Find(h); o && o->owner; o = Find(o->owner)) {
      if (o->owner == hwnd) {
        group.push_back(h);
        break;
      }
    }
  }
  // Added last, so it lands just below its owned windows: [X, D, M] with D owned by M becomes [D,
  // M, X]. Normalising afterwards puts topmost windows back in front.
  group.push_back(hwnd);
  for (HWND h : group) Erase(zOrder_, h);
  zOrder_.insert(zOrder_.begin(), group.begin(), group.end());
  NormalizeZOrder();
}

void WindowManager::PlaceAfter(HWND hwnd, HWND insertAfter) {
  Window* w = Find(hwnd);
  if (!insertAfter || !Find(insertAfter) || insertAfter == hwnd) {
    BringToTop(hwnd);
    return;
  }
  std::vector<HWND>& list = w->parent ? Find(w->parent)->children : zOrder_;
  // Removed first, so the position found next belongs to the shortened list. If insertAfter is in
  // another list, say under a different parent, the window goes to the front.
  Erase(list, hwnd);
  auto it = std::find(list.begin(), list.end(), insertAfter);
  list.insert(it == list.end() ? list.begin() : it + 1, hwnd);
  if (!w->parent) NormalizeZOrder();
}

// ---- painting -------------------------------------------------------------------------------

void WindowManager::Invalidate(HWND hwnd, const RECT* rect, bool erase) {
  Window* w = Find(hwnd);
  if (!w) return;
  RECT r{0, 0, Width(w->client), Height(w->client)};
  if (rect) {
    r.left = std::max(r.left, rect->left);
    r.top = std::max(r.top, rect->top);
    r.right = std::min(r.right, rect->right);
    r.bottom = std::min(r.bottom, rect->bottom);
  }
  // An area wholly outside the client leaves everything as it was, including the erase flag.
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (w->invalid) {
    // Just one bounding box is kept, so {0, 0, 10, 10} and {90, 90, 100, 100} join into {0, 0,
    // 100, 100} and the space between is repainted too.
    w->invalidRect.left = std::min(w->invalidRect.left, r.left);
    w->invalidRect.top = std::min(w->invalidRect.top, r.top);
    w->invalidRect.right = std::max(w->invalidRect.right, r.right);
    w->invalidRect.bottom = std::max(w->invalidRect.bottom, r.bottom);
  } else {
    w->invalidRect = r;
  }
  w->invalid = true;
  // One request to erase holds until Validate, even if later ones do not ask for it.
  w->eraseInvalid = w->eraseInvalid || erase;
}

void WindowManager::Validate(HWND hwnd) {
  if (Window* w = Find(hwnd)) {
    w->invalid = false;
    w->eraseInvalid = false;
  }
}

HWND WindowManager::NextPaintWindow(HWND filter) const {
  // Creation order puts every parent before its children.
  for (HWND hwnd : creationOrder_) {
    Window* w = Find(hwnd);
    // Skipped windows stay invalid, so a hidden or minimised one is painted once it shows again.
    if (!w->invalid || w->layeredAlpha || (w->style & WS_MINIMIZE) || !IsVisible(hwnd)) continue;
    if (filter && !IsDescendant(filter, hwnd)) continue;
    return hwnd;
  }
  return nullptr;
}

// ---- presenter -------------------------------------------------------------------------------

void WindowManager::Notify(HWND hwnd, unsigned changes) {
  if (changes && Find(hwnd)) GetPresenter().OnWindowChanged(hwnd, changes);
}

// Reports the descendants but not hwnd itself, which the caller must notify separately. Each child
// is reported before its own children.
void WindowManager::NotifySubtree(HWND hwnd, unsigned changes) {
  Window* w = Find(hwnd);
  if (!w) return;
  const std::vector<HWND> children = w->children;
  for (HWND child : children) {
    Notify(child, changes);
    NotifySubtree(child, changes);
  }
}

bool WindowManager::View(HWND hwnd, WindowView* out) const {
  Window* w = Find(hwnd);
  if (!w || !out) return false;
  WindowView v;
  v.hwnd = hwnd;
  v.className = w->cls->name;
  v.title = w->text;
  v.style = w->style;
  v.exStyle = w->exStyle;
  v.classStyle = w->cls->wc.style;
  v.rect = ScreenRect(hwnd);
  v.clientRect = ScreenClientRect(hwnd);
  v.owner = w->owner;
  v.parent = w->parent;
  v.visible = IsVisible(hwnd);
  v.minimized = (w->style & WS_MINIMIZE) != 0;
  v.maximized = (w->style & WS_MAXIMIZE) != 0;
  v.layeredAlpha = w->layeredAlpha;
  // Tells the presenter to hold back a layered window that has no content or attributes yet.
  v.awaitingLayeredContent = (w->exStyle & WS_EX_LAYERED) && !w->layeredReady;
  v.colorKeyed = w->colorKeyed;
  v.colorKey = w->colorKey;
  v.alpha = w->alpha;
  // Without a region the view's region fields keep their defaults, so hasRegion must be tested
  // before the others are read.
  if (const Region* region = FindRegion(w->region)) {
    v.hasRegion = true;
    v.regionRect = region->rect;
    v.regionEllipse = region->ellipse;
  }
  v.bigIcon = w->bigIcon;
  v.smallIcon = w->smallIcon;
  *out = std::move(v);
  return true;
}

}  // namespace platform::core

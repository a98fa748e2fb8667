/*
 * Runs one window: it owns the control tree, fonts and images, turns window messages into control
 * events, and lays out and paints the tree. Init must supply the window before MessageHandler does
 * anything, and AttachDialog supplies the tree. Changes only set flags or request a paint; the
 * layout is brought up to date just before painting. Paint draws into an offscreen bitmap, which
 * is then copied to the window or, for a layered window, handed over whole. Hover, click and focus
 * are plain pointers into the tree, which ReapObjects clears for a control that is going away.
 */
#include "ui/PaintManagerUI.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/utf.h"
#include "ui/ControlUI.h"
#include "ui/ImageString.h"
#include "ui/ImageTable.h"
#include "ui/Painter.h"
#include "ui/RenderEngine.h"
#include "ui/SkinPackage.h"
#include "ui/UIPaintContext.h"
#include "ui/UIRect.h"
#include "ui/ValueParse.h"

namespace {

// False means the file could not be opened, and out is then untouched; an empty file succeeds with
// no bytes.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

CControlUI* FindByName(CControlUI* control, LPVOID data) {
  return control->GetName() == static_cast<LPCWSTR>(data) ? control : nullptr;
}

CControlUI* FindAtPoint(CControlUI* control, LPVOID) { return control; }

// Returns null even for a match, so that the walk goes on and every tab stop is gathered in the
// vector behind data.
CControlUI* CollectTabStops(CControlUI* control, LPVOID data) {
  if (control->GetInterface(_T("Button")) && control->IsKeyboardEnabled())
    static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  return nullptr;
}

// With full alpha, premultiplied and plain colours are the same, so setting the top byte is
// enough: 0x80FF0000 becomes 0xFFFF0000. FillRect passes the real alpha separately.
DWORD PremultipliedOpaque(DWORD argb) { return argb | 0xFF000000u; }

// The kit's own message: paint a window with per-pixel alpha now.
constexpr UINT kMsgLayeredPaint = WM_APP + 0x3F01;

}  // namespace

// ---- per window -------------------------------------------------------------------------

CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI() {
  // The controls go first: their destructors report to this manager.
  m_pRoot.reset();
  m_pFocus = m_pEventHover = m_pEventClick = nullptr;
  ReleaseOffscreen();
  for (TFontInfo& f : m_aFonts)
    if (f.hFont) ::DeleteObject(f.hFont);
  // The stock font from GetDefaultFontInfo is not ours to delete; the flag tells it from one made
  // by SetDefaultFont.
  if (m_bOwnDefaultFont && m_DefaultFontInfo.hFont) ::DeleteObject(m_DefaultFontInfo.hFont);
  UIProcess::RemovePaintManager(this);
}

void CPaintManagerUI::Init(HWND hwnd) {
  m_hWndPaint = hwnd;
  UIProcess::AddPaintManager(this);
}

// Takes ownership of root and destroys the previous tree. A null root just removes the old tree
// and returns false.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  // The focus is dropped while the old tree still exists, because the control losing it is sent an
  // event. Hover and click are then cleared without one.
  SetFocus(nullptr);
  m_pEventHover = m_pEventClick = nullptr;
  m_pRoot.reset(root);
  m_bUpdateNeeded = true;
  return root ? InitControls(root, nullptr) : false;
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  if (!control) return false;
  // Without a parent given, the control keeps the one it already has.
  control->SetManager(this, parent ? parent : control->GetParent(), true);
  return true;
}

// Only compares the pointer and sends no event, so it can be called for a control that is already
// being destroyed.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
  if (!control) return;
  if (m_pEventHover == control) m_pEventHover = nullptr;
  if (m_pEventClick == control) m_pEventClick = nullptr;
  if (m_pFocus == control) m_pFocus = nullptr;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const { return HitControl(pt); }

CControlUI* CPaintManagerUI::HitControl(POINT pt) const {
  if (!m_pRoot) return nullptr;
  // FindAtPoint accepts whatever control it is offered; the choice is made by the flags and the
  // point passed along.
  return m_pRoot->FindControl(&FindAtPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(LPCWSTR name) const {
  if (!m_pRoot || !name) return nullptr;
  // The cast only fits the name through the untyped parameter; FindByName does not write to it.
  return m_pRoot->FindControl(&FindByName, const_cast<WCHAR*>(name), UIFIND_ALL);
}

// The size is remembered even without a window. SWP_NOMOVE makes the two zeros for the position
// count for nothing.
void CPaintManagerUI::SetInitSize(int cx, int cy) {
  m_szInitWindowSize = SIZE{cx, cy};
  if (m_hWndPaint) ::SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CPaintManagerUI::SetLayered(bool layered) {
  m_bLayered = layered;
  // The flag is set first because Images() may create the table here and reads it; a table that
  // already exists is told by this call.
  Images().SetLayered(layered);
  if (layered && m_hWndPaint) {
    // UpdateLayeredWindow, which Paint uses for such windows, works only with this extended style.
    const LONG ex = ::GetWindowLongW(m_hWndPaint, GWL_EXSTYLE);
    ::SetWindowLongW(m_hWndPaint, GWL_EXSTYLE, ex | static_cast<LONG>(WS_EX_LAYERED));
  }
}

// Unknown names are ignored. Some attributes act at once: "size" resizes an existing window and
// "bktrans" can change its style.
void CPaintManagerUI::SetWindowAttribute(LPCWSTR name, LPCWSTR value) {
  const CDuiString n(name);
  if (n == _T("size")) {
    const SIZE sz = ui::ParseSize(value);
    SetInitSize(sz.cx, sz.cy);
  } else if (n == _T("sizebox")) {
    SetSizeBox(ui::ParseRect(value));
  } else if (n == _T("caption")) {
    SetCaptionRect(ui::ParseRect(value));
  } else if (n == _T("roundcorner")) {
    const SIZE sz = ui::ParseSize(value);
    SetRoundCorner(sz.cx, sz.cy);
  } else if (n == _T("mininfo")) {
    const SIZE sz = ui::ParseSize(value);
    SetMinInfo(sz.cx, sz.cy);
  } else if (n == _T("maxinfo")) {
    const SIZE sz = ui::ParseSize(value);
    SetMaxInfo(sz.cx, sz.cy);
  } else if (n == _T("bktrans")) {
    SetLayered(ui::ParseBool(value));
  } else if (n == _T("defaultfontcolor")) {
    m_dwDefaultFontColor = ui::ParseColor(value);
  } else if (n == _T("disabledfontcolor")) {
    m_dwDefaultDisabledColor = ui::ParseColor(value);
  }
}

// ---- fonts ----------------------------------------------------------------------------

namespace {

TFontInfo MakeFont(LPCWSTR name, int size, bool bold, bool underline, bool italic) {
  // The system's GUI font serves as the pattern, so fields not set below keep its values.
  LOGFONTW lf{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTW), &lf);
  // Clearing the whole name first guarantees the terminating NUL: the loop writes at most
  // LF_FACESIZE - 1, that is 31, characters. Longer names are cut, and a null name leaves the face
  // name empty.
  std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
  for (int i = 0; name && name[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = name[i];
  lf.lfCharSet = 1;  // DEFAULT_CHARSET
  // A negative height asks for the height of the characters rather than of the whole line cell, so
  // size 12 becomes -12.
  lf.lfHeight = -size;
  if (bold) lf.lfWeight += FW_BOLD;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfItalic = italic ? 1 : 0;
  TFontInfo info;
  info.hFont = ::CreateFontIndirectW(&lf);
  info.sFontName = lf.lfFaceName;
  info.iSize = size;
  info.bBold = bold;
  info.bUnderline = underline;
  info.bItalic = italic;
  return info;
}

void MeasureFont(TFontInfo& info) {
  // A memory device context is enough to measure with, so no window has to exist yet. If none can
  // be had, info.tm stays as it was.
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) return;
  // The previous font is put back afterwards, so that info.hFont is not tied to a device context
  // when it is deleted later.
  HGDIOBJ old = ::SelectObject(dc, info.hFont);
  ::GetTextMetricsW(dc, &info.tm);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
}

}  // namespace

// The manager keeps ownership of the returned handle and deletes it in its destructor. Equal fonts
// are not merged: each successful call adds an entry, and its position is the index GetFontInfo
// takes.
HFONT CPaintManagerUI::AddFont(LPCWSTR name, int size, bool bold, bool underline, bool italic) {
  TFontInfo info = MakeFont(name, size, bold, underline, italic);
  if (!info.hFont) return nullptr;
  MeasureFont(info);
  m_aFonts.push_back(info);
  return info.hFont;
}

void CPaintManagerUI::SetDefaultFont(LPCWSTR name, int size, bool bold, bool underline, bool italic) {
  TFontInfo info = MakeFont(name, size, bold, underline, italic);
  // The old default font stays in place when the new one cannot be created.
  if (!info.hFont) return;
  MeasureFont(info);
  if (m_bOwnDefaultFont && m_DefaultFontInfo.hFont) ::DeleteObject(m_DefaultFontInfo.hFont);
  m_DefaultFontInfo = info;
  m_bOwnDefaultFont = true;
}

const TFontInfo* CPaintManagerUI::GetDefaultFontInfo() {
  if (!m_DefaultFontInfo.hFont) {
    m_DefaultFontInfo.hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    // Marks the stock font as not owned, so that neither SetDefaultFont nor the destructor deletes
    // it.
    m_bOwnDefaultFont = false;
    MeasureFont(m_DefaultFontInfo);
  }
  return &m_DefaultFontInfo;
}

const TFontInfo* CPaintManagerUI::GetFontInfo(int index) {
  // Any index out of range, -1 included, yields the default font, so the result is never null.
  if (index < 0 || index >= GetFontCount()) return GetDefaultFontInfo();
  // Points into m_aFonts; fetch it again after AddFont rather than keep it.
  return &m_aFonts[static_cast<size_t>(index)];
}

// ---- images ---------------------------------------------------------------------------

CImageTable& CPaintManagerUI::Images() {
  // The table is made on first use. The resource module is read once at this point, while the
  // fetcher below asks for the package and the resource path each time it runs.
  if (!m_pImages) {
    m_pImages = std::make_unique<CImageTable>();
    m_pImages->SetResourceModule(UIProcess::GetResourceDll());
    m_pImages->SetLayered(m_bLayered);
    m_pImages->SetFileFetcher([](const CDuiString& name, std::vector<unsigned char>& bytes) {
      // When a package is set, the resource folder is not tried, even if the package lacks the
      // file. Both branches fall through to the last attempt below.
      if (CSkinPackage* package = UIProcess::GetSkinPackage()) {
        if (package->ReadFile(name, bytes)) return true;
      } else if (ReadWholeFile(platform::Utf16ToUtf8((UIProcess::GetResourcePath() + name).view()), bytes)) {
        return true;
      }
      // Last, the name as a path of its own, relative to the current folder.
      return ReadWholeFile(platform::Utf16ToUtf8(name.view()), bytes);
    });
  }
  return *m_pImages;
}

const TImageInfo* CPaintManagerUI::GetImageEx(LPCWSTR name, LPCWSTR type, DWORD mask) {
  return Images().GetImage(CDuiString(name), CDuiString(type), mask);
}

void CPaintManagerUI::PrefetchImages(LPCWSTR imageString) {
  if (!imageString || !*imageString) return;
  // One image string can name several images. Those with a resource type are left out, since
  // Prefetch is given only a name and a mask.
  for (const ImageDrawItem& item : ParseImageString(imageString))
    if (item.resType.IsEmpty()) Images().Prefetch(item.name, item.mask);
}

bool CPaintManagerUI::AddImage(LPCWSTR name, HBITMAP bitmap, int width, int height, bool alpha) {
  // The bitmap changes hands only on success: whenever false is returned, the caller still owns
  // it.
  if (!bitmap || width <= 0 || height <= 0) return false;
  BITMAP bm{};
  // bmBits is set only for a DIB section, so a device-dependent bitmap is refused here, as is any
  // depth other than 32 bits.
  if (::GetObjectW(bitmap, sizeof(bm), &bm) == 0 || !bm.bmBits || bm.bmBitsPixel != 32) return false;
  if (bm.bmWidth < width || bm.bmHeight < height) return false;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  const auto* src = static_cast<const unsigned char*>(bm.bmBits);
  // Rows are copied one by one because the bitmap may be wider than the part wanted. With a bitmap
  // 100 pixels wide and a width of 60, each row takes 240 bytes and the source moves on by 400.
  for (int y = 0; y < height; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(width)],
                src + static_cast<size_t>(y) * static_cast<size_t>(bm.bmWidthBytes), static_cast<size_t>(width) * 4);
  if (!Images().AddImage(CDuiString(name), std::move(pixels), width, height, alpha)) return false;
  // The table keeps its own copy of the pixels; the bitmap handed over is ours
  // to release.
  ::DeleteObject(bitmap);
  return true;
}

// ---- notifications and filters ----------------------------------------------------------

namespace {

// Each listener is in its list once; adding it again or adding null fails.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* item) {
  if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}

template <typename T>
bool RemoveOnce(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) { return AddOnce(m_aNotifiers, notifier); }

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) { return RemoveOnce(m_aNotifiers, notifier); }

void CPaintManagerUI::SendNotify(CControlUI* control, LPCWSTR type, WPARAM wParam, LPARAM lParam) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = control;
  msg.wParam = wParam;
  msg.lParam = lParam;
  ::GetCursorPos(&msg.ptMouse);
  // Listeners get the mouse position in client coordinates; without a window it stays in screen
  // coordinates.
  if (m_hWndPaint) ::ScreenToClient(m_hWndPaint, &msg.ptMouse);
  // A notifier may end the window; the list is copied so that the walk
  // never reads a list that changed under it.
  const std::vector<INotifyUI*> notifiers = m_aNotifiers;
  // The loop touches only local data, so a notifier may even destroy this manager. One removed
  // during the walk is still called from the copy, so it must stay alive until the walk ends.
  for (INotifyUI* n : notifiers) n->Notify(msg);
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) { return AddOnce(m_aPreMessageFilters, filter); }

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
  return RemoveOnce(m_aPreMessageFilters, filter);
}

bool CPaintManagerUI::AddTranslateAccelerator(ITranslateAccelerator* translator) {
  return AddOnce(m_aTranslateAccelerators, translator);
}

bool CPaintManagerUI::RemoveTranslateAccelerator(ITranslateAccelerator* translator) {
  return RemoveOnce(m_aTranslateAccelerators, translator);
}

bool CPaintManagerUI::TranslateAccelerator(MSG* msg) {
  const std::vector<ITranslateAccelerator*> translators = m_aTranslateAccelerators;
  // The first translator that returns 0 ends the walk; those after it are not asked.
  for (ITranslateAccelerator* t : translators)
    if (t->TranslateAccelerator(msg) == 0 /* S_OK */) return true;
  return false;
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  // Works on a copy so that a filter may add or remove filters while it runs. The first one to set
  // handled wins, and lRes is written only then.
  const std::vector<IMessageFilterUI*> filters = m_aPreMessageFilters;
  for (IMessageFilterUI* f : filters) {
    bool handled = false;
    LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = r;
      return true;
    }
  }
  return false;
}

// ---- focus and capture ------------------------------------------------------------------

void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control == m_pFocus) return;
  // Key messages go to the window that holds the system focus, so the window must take it before
  // one of its controls can. Clearing the focus leaves the system focus alone.
  if (m_hWndPaint && control && ::GetFocus() != m_hWndPaint) ::SetFocus(m_hWndPaint);
  if (CControlUI* old = m_pFocus) {
    // Cleared before the old control is told, so that a SetFocus call from its handler does not
    // report the same loss twice.
    m_pFocus = nullptr;
    TEventUI event;
    event.Type = UIEVENT_KILLFOCUS;
    // Here pSender names the control about to gain the focus, which may be null, not the one
    // losing it.
    event.pSender = control;
    old->DoEvent(event);
    SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
  }
  // If the new control belongs to another manager, is hidden or is disabled, nothing has the focus
  // afterwards: the old control has already lost it.
  if (control && control->GetManager() == this && control->IsVisible() && control->IsEnabled()) {
    m_pFocus = control;
    TEventUI event;
    event.Type = UIEVENT_SETFOCUS;
    event.pSender = control;
    control->DoEvent(event);
    SendNotify(control, DUI_MSGTYPE_SETFOCUS);
  }
}

bool CPaintManagerUI::SetNextTabControl(bool forward) {
  if (!m_pRoot) return false;
  std::vector<CControlUI*> stops;
  m_pRoot->FindControl(&CollectTabStops, &stops, UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
  if (stops.empty()) return false;
  auto it = std::find(stops.begin(), stops.end(), m_pFocus);
  size_t next;
  // With no focus, or with the focus on a control that is not a tab stop, forward starts at the
  // first stop and backward at the last.
  if (it == stops.end()) {
    next = forward ? 0 : stops.size() - 1;
  } else {
    const size_t i = static_cast<size_t>(it - stops.begin());
    // Both directions wrap around. With three stops, backward from 0 gives (0 + 3 - 1) % 3 = 2;
    // adding the size first keeps the unsigned index from going below zero.
    next = forward ? (i + 1) % stops.size() : (i + stops.size() - 1) % stops.size();
  }
  SetFocus(stops[next]);
  return true;
}

void CPaintManagerUI::SetCapture() {
  ::SetCapture(m_hWndPaint);
  m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture() {
  ::ReleaseCapture();
  m_bMouseCapture = false;
}

void CPaintManagerUI::SetHandCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_HAND)); }

// ---- invalidation, layout and painting ------------------------------------------------

void CPaintManagerUI::NeedUpdate() {
  // Only a mark: LayoutIfNeeded does the work before the next paint. A layered window asks for
  // that paint through its own posted message.
  m_bUpdateNeeded = true;
  if (m_bLayered) ScheduleLayeredPaint();
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
  if (!m_hWndPaint || ui::IsEmptyRect(rc)) return;
  // The rectangle does not limit a layered paint, which composes the whole window.
  if (m_bLayered) ScheduleLayeredPaint();
  ::InvalidateRect(m_hWndPaint, &rc, FALSE);
}

void CPaintManagerUI::Invalidate() {
  if (!m_hWndPaint) return;
  if (m_bLayered) ScheduleLayeredPaint();
  ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

void CPaintManagerUI::ScheduleLayeredPaint() {
  // Many changes share one posted message; the flag stays set until MessageHandler takes that
  // message up.
  if (m_bLayeredPaintPending || !m_hWndPaint) return;
  m_bLayeredPaintPending = true;
  ::PostMessageW(m_hWndPaint, kMsgLayeredPaint, 0, 0);
}

void CPaintManagerUI::LayoutIfNeeded() {
  if (!m_pRoot || !m_hWndPaint) return;
  // The manager's flag and the root's own state are separate, and either is reason enough for a
  // layout.
  if (!m_bUpdateNeeded && !m_pRoot->IsUpdateNeeded()) return;
  RECT rc{};
  ::GetClientRect(m_hWndPaint, &rc);
  // Cleared before the root is positioned, so that an update requested during the layout is kept
  // for the next one.
  m_bUpdateNeeded = false;
  // The root control always fills the client area, whatever its own size.
  m_pRoot->SetPos(rc, false);
  ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

void CPaintManagerUI::ReleaseOffscreen() {
  // A bitmap must not be deleted while selected into a device context, so the original one is put
  // back first. The null tests let this run on a partly built or already released state.
  if (m_hDcOffscreen) {
    ::SelectObject(m_hDcOffscreen, m_hOldBitmap);
    ::DeleteDC(m_hDcOffscreen);
  }
  if (m_hbmpOffscreen) ::DeleteObject(m_hbmpOffscreen);
  m_hDcOffscreen = nullptr;
  m_hbmpOffscreen = nullptr;
  m_hOldBitmap = nullptr;
  m_pOffscreenBits = nullptr;
  m_offscreenWidth = m_offscreenHeight = 0;
}

void CPaintManagerUI::EnsureOffscreen(int width, int height) {
  // A bitmap of the right size is reused, which helps layered windows, as they keep theirs between
  // paints.
  if (m_hDcOffscreen && width == m_offscreenWidth && height == m_offscreenHeight) return;
  ReleaseOffscreen();
  if (width <= 0 || height <= 0) return;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = -height;  // top row first
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_hbmpOffscreen = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // After a failure m_pOffscreenBits is null, and that is what Paint tests.
  if (!m_hbmpOffscreen || !bits) {
    ReleaseOffscreen();
    return;
  }
  m_hDcOffscreen = ::CreateCompatibleDC(nullptr);
  m_hOldBitmap = ::SelectObject(m_hDcOffscreen, m_hbmpOffscreen);
  // The pixels belong to the bitmap and vanish with it; they are not freed on their own.
  m_pOffscreenBits = static_cast<std::uint32_t*>(bits);
  m_offscreenWidth = width;
  m_offscreenHeight = height;
}

void CPaintManagerUI::Paint(const RECT& rcInvalid) {
  RECT client{};
  ::GetClientRect(m_hWndPaint, &client);
  const int width = ui::Width(client);
  const int height = ui::Height(client);
  EnsureOffscreen(width, height);
  // An empty client area, as in a minimized window, also ends here.
  if (!m_pOffscreenBits) return;

  // A window with per-pixel alpha is composed whole, from full transparency,
  // and handed to the system in one piece.
  const RECT rcPaint = m_bLayered ? client : ui::Intersect(rcInvalid, client);
  if (ui::IsEmptyRect(rcPaint)) return;
  Painter painter(m_pOffscreenBits, width, height, width);
  painter.PushClip(rcPaint);
  // Zero is fully transparent. A layered window's bitmap still holds the last picture, which would
  // show through wherever the controls do not paint.
  painter.FillRect(rcPaint, 0);
  if (m_pRoot) {
    UIPaintContext ctx(painter, m_hDcOffscreen, this);
    m_pRoot->DoPaint(ctx, rcPaint);
  }
  painter.PopClip();

  if (m_bLayered) {
    RECT rcWindow{};
    ::GetWindowRect(m_hWndPaint, &rcWindow);
    // The window's present position is passed back in, so the update does not move it.
    POINT ptDst{rcWindow.left, rcWindow.top};
    SIZE size{width, height};
    POINT ptSrc{0, 0};
    // The constant alpha of 255 leaves the transparency to the pixels alone; their colours are
    // expected to be premultiplied.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWndPaint, nullptr, &ptDst, &size, m_hDcOffscreen, &ptSrc, 0, &blend, ULW_ALPHA);
  } else {
    HDC dc = ::GetDC(m_hWndPaint);
    ::BitBlt(dc, rcPaint.left, rcPaint.top, ui::Width(rcPaint), ui::Height(rcPaint), m_hDcOffscreen, rcPaint.left,
             rcPaint.top, SRCCOPY);
    ::ReleaseDC(m_hWndPaint, dc);
    // The window keeps what was painted; a copy of the whole window between
    // paints would only double its memory (most paints are small).
    ReleaseOffscreen();
  }
}

bool CPaintManagerUI::DrawImageString(UIPaintContext& ctx, const RECT& rcControl, const RECT& rcPaint, LPCWSTR image) {
  return CRenderEngine::DrawImageString(ctx.painter(), Images(), rcControl, rcPaint, image);
}

void CPaintManagerUI::FillRect(UIPaintContext& ctx, const RECT& rc, DWORD color) {
  // Only a fully opaque colour overwrites the pixels. For 0x80FF0000 the alpha is 128, and opaque
  // red is blended in with that weight.
  const DWORD alpha = color >> 24;
  if (alpha == 0xFF)
    ctx.painter().FillRect(rc, color);
  else
    ctx.painter().BlendRect(rc, PremultipliedOpaque(color), static_cast<std::uint8_t>(alpha));
}

void CPaintManagerUI::DrawText(UIPaintContext& ctx, const RECT& rc, LPCWSTR text, DWORD color, int font, UINT style) {
  if (!text || !*text || !ctx.hdc()) return;
  // Text may touch only what lies both in its rectangle and in the current clip, so a partial
  // repaint leaves its surroundings alone.
  const RECT clip = ui::Intersect(ctx.Clip(), rc);
  if (ui::IsEmptyRect(clip)) return;
  const TFontInfo* info = font >= 0 ? GetFontInfo(font) : GetDefaultFontInfo();
  HDC dc = ctx.hdc();
  // All controls of a paint share this device context, so the font and clip region are put back at
  // the end.
  HGDIOBJ oldFont = ::SelectObject(dc, info->hFont);
  // Text takes the colour's red, green and blue; its alpha is not used.
  ::SetTextColor(dc, RGB(static_cast<BYTE>(color >> 16), static_cast<BYTE>(color >> 8), static_cast<BYTE>(color)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SelectClipRgn(dc, nullptr);
  ::IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  // DrawTextW takes a rectangle it may change, hence the copy. It gets the full rc, not the clip,
  // so that the text is aligned the same in a partial repaint.
  RECT r = rc;
  ::DrawTextW(dc, text, -1, &r, style);
  ::SelectClipRgn(dc, nullptr);
  ::SelectObject(dc, oldFont);
}

void CPaintManagerUI::SetHot(CControlUI* control, POINT pt) {
  // Moving about within one control sends neither leave nor enter events.
  if (control == m_pEventHover) return;
  if (CControlUI* old = m_pEventHover) {
    // Cleared before the leave event and set again before the enter event, so the old control's
    // handler sees no hover and the new one's sees itself.
    m_pEventHover = nullptr;
    TEventUI event;
    event.Type = UIEVENT_MOUSELEAVE;
    event.pSender = old;
    event.ptMouse = pt;
    old->DoEvent(event);
  }
  m_pEventHover = control;
  if (control) {
    TEventUI event;
    event.Type = UIEVENT_MOUSEENTER;
    event.pSender = control;
    event.ptMouse = pt;
    control->DoEvent(event);
  }
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  // True means the message is finished and lRes holds its result. False leaves it to the caller,
  // even where controls have already received an event for it.
  if (!m_hWndPaint) return false;
  switch (uMsg) {
    case WM_PAINT: {
      // The layout comes before BeginPaint, so that the whole-window invalidation it may cause is
      // already part of ps.rcPaint.
      LayoutIfNeeded();
      PAINTSTRUCT ps{};
      ::BeginPaint(m_hWndPaint, &ps);
      Paint(ps.rcPaint);
      ::EndPaint(m_hWndPaint, &ps);
      lRes = 0;
      return true;
    }
    case kMsgLayeredPaint: {
      // Cleared before the work starts, so that a change made during layout or painting can post a
      // new message.
      m_bLayeredPaintPending = false;
      LayoutIfNeeded();
      RECT client{};
      ::GetClientRect(m_hWndPaint, &client);
      Paint(client);
      lRes = 0;
      return true;
    }
    case WM_SHOWWINDOW:
      // A hidden window needs no image to compose into until it paints
      // again, nor its decoded images until it draws them again. A layered
      // window is composed again when shown: a system may have given back
      // what it showed while hidden (the desktop platform does).
      if (!wParam) {
        ReleaseOffscreen();
        if (m_pImages) m_pImages->ReleaseDecodedPixels();
      } else if (m_bLayered) {
        Invalidate();
      }
      return false;
    case WM_SIZE:
      // The new client size reaches the controls only through a layout, so both update marks are
      // set before the repaint is requested.
      if (m_pRoot) m_pRoot->NeedUpdate();
      m_bUpdateNeeded = true;
      Invalidate();
      return false;
    case WM_MOUSEMOVE: {
      // These macros keep the sign: while the mouse is captured, positions left of or above the
      // client area arrive as negative numbers.
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_ptLastMousePos = pt;
      CControlUI* control = HitControl(pt);
      // While a button is held, the hover state is frozen and moves go to the pressed control,
      // even when the mouse is over another one.
      if (!m_pEventClick) SetHot(control, pt);
      CControlUI* target = m_pEventClick ? m_pEventClick : control;
      if (target) {
        TEventUI event;
        event.Type = UIEVENT_MOUSEMOVE;
        event.pSender = target;
        event.ptMouse = pt;
        event.wParam = wParam;
        event.lParam = lParam;
        target->DoEvent(event);
      }
      return false;
    }
    case WM_MOUSELEAVE:
      // This message carries no position, so the last known one is passed on. During a press the
      // hover waits for the button to come up.
      if (!m_pEventClick) SetHot(nullptr, m_ptLastMousePos);
      return false;
    case WM_LBUTTONDOWN:
    // The second press of a double click arrives as this message instead of a button-down, so it
    // has to start a click as well for the release that follows.
    case WM_LBUTTONDBLCLK: {
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_ptLastMousePos = pt;
      CControlUI* control = HitControl(pt);
      if (!control) return false;
      // Set before SetFocus runs its handlers: if one of them destroys the control, ReapObjects
      // clears this pointer, and the comparison below notices without touching the control.
      m_pEventClick = control;
      if (control->IsKeyboardEnabled() && control->GetInterface(_T("Button"))) SetFocus(control);
      if (m_pEventClick != control) return false;
      // With the capture, moves and the release reach this window even when they happen outside
      // it.
      SetCapture();
      TEventUI event;
      event.Type = uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK;
      event.pSender = control;
      event.ptMouse = pt;
      event.wParam = wParam;
      event.lParam = lParam;
      control->DoEvent(event);
      return false;
    }
    case WM_LBUTTONUP: {
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      m_ptLastMousePos = pt;
      CControlUI* control = m_pEventClick;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that case would
      // otherwise report a second button-up.
      m_pEventClick = nullptr;
      // A release without a press seen by this manager is ignored.
      if (!control) return false;
      ReleaseCapture();
      // The hover was frozen during the press, so it catches up with the real position before the
      // control gets its button-up.
      SetHot(HitControl(pt), pt);
      TEventUI event;
      event.Type = UIEVENT_BUTTONUP;
      event.pSender = control;
      event.ptMouse = pt;
      event.wParam = wParam;
      event.lParam = lParam;
      // The click this may report can end the window: nothing after it.
      control->DoEvent(event);
      return false;
    }
    case WM_CAPTURECHANGED:
      // The capture has gone elsewhere in the middle of a press. The pressed control still gets a
      // button-up, so that it does not stay pressed.
      if (reinterpret_cast<HWND>(lParam) != m_hWndPaint && m_pEventClick) {
        CControlUI* control = m_pEventClick;
        m_pEventClick = nullptr;
        m_bMouseCapture = false;
        TEventUI event;
        event.Type = UIEVENT_BUTTONUP;
        event.pSender = control;
        event.ptMouse = POINT{-1, -1};  // released elsewhere: no click
        control->DoEvent(event);
      }
      return false;
    case WM_SETCURSOR: {
      // The low word says which part of the window was hit; borders and the like keep the system's
      // cursor.
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT) return false;
      // The message has no position, so the cursor is asked for and converted to client
      // coordinates.
      POINT pt{};
      ::GetCursorPos(&pt);
      ::ScreenToClient(m_hWndPaint, &pt);
      CControlUI* control = HitControl(pt);
      if (!control || !control->GetInterface(_T("Button"))) return false;
      TEventUI event;
      event.Type = UIEVENT_SETCURSOR;
      event.pSender = control;
      event.ptMouse = pt;
      control->DoEvent(event);
      // TRUE stops further processing, which would otherwise replace the cursor just chosen. Over
      // anything but a button the caller goes on as usual.
      lRes = TRUE;
      return true;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
      // Keys go only to the focused control; without one, no control sees them.
      if (!m_pFocus) return false;
      TEventUI event;
      event.Type = uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN : uMsg == WM_KEYUP ? UIEVENT_KEYUP : UIEVENT_CHAR;
      event.pSender = m_pFocus;
      // For WM_CHAR this is the character, for the other two messages the virtual-key code.
      event.chKey = static_cast<WCHAR>(wParam);
      event.wParam = wParam;
      event.lParam = lParam;
      m_pFocus->DoEvent(event);
      return false;
    }
    default:
      return false;
  }
}

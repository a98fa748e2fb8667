// Device contexts, DIB sections, BitBlt and UpdateLayeredWindow. Pixels are
// 32-bit premultiplied B,G,R,A throughout, the convention of the window
// surfaces.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/core/CoreInternal.h"
#include "platform/core/GdiObjects.h"
#include "platform/core/RectMath.h"
#include "platform/core/Region.h"
#include "platform/pixels.h"

namespace platform::core {
namespace {

// Owns the GDI objects and DCs: erasing an entry destroys what it holds, so pointers from the Find
// functions last only until then.
struct GdiTables {
  // Numbers well below any heap address, so they never meet the region
  // handles of the window manager.
  std::uintptr_t next = 0x100;
  std::unordered_map<HGDIOBJ, std::unique_ptr<GdiObject>> objects;
  std::unordered_map<HDC, std::unique_ptr<DeviceContext>> dcs;
};

GdiTables& Tables() {
  // Allocated once and not freed, so the tables can still be used while static objects are
  // destroyed at exit.
  static GdiTables* tables = new GdiTables;
  return *tables;
}

// A new memory DC holds a 1x1 monochrome bitmap until a section is selected,
// and SelectObject hands it back so the caller can restore it.
HGDIOBJ StockBitmap() {
  // Made on first use and shared by the memory DCs. The stock flag makes DeleteObject leave it
  // alone, so the handle kept here stays good.
  static HGDIOBJ stock = [] {
    auto bitmap = std::make_unique<Bitmap>(1, 1, 1, true);
    bitmap->stock = true;
    return InsertGdiObject(std::move(bitmap));
  }();
  return stock;
}

HDC InsertDc(std::unique_ptr<DeviceContext> dc) {
  dc->bitmap = dc->memory ? StockBitmap() : nullptr;
  dc->font = DefaultGuiFont();
  auto handle = reinterpret_cast<HDC>(NewGdiHandleValue());
  Tables().dcs.emplace(handle, std::move(dc));
  return handle;
}

// A null or unknown handle is passed over, so a DC without a bitmap needs no check by the caller.
void Deselect(HGDIOBJ handle) {
  if (GdiObject* object = FindGdiObject(handle)) --object->selections;
}

void Select(HGDIOBJ handle) {
  if (GdiObject* object = FindGdiObject(handle)) ++object->selections;
}

}  // namespace

Bitmap::Bitmap(int width, int height, int bitsPerPixel, bool topDown)
    : GdiObject(Kind::kBitmap), width(width), height(height), bitsPerPixel(bitsPerPixel), topDown(topDown) {
  // Other depths keep an empty buffer, which DcPixels takes as nothing to draw on. The cast makes
  // the product a size_t, so it is not computed in int.
  if (bitsPerPixel == 32) pixels = platform::PixelBuffer(static_cast<size_t>(width) * height);
}

Bitmap::~Bitmap() = default;

int Bitmap::Describe(int size, void* out) const {
  if (out == nullptr) return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = width;
  bm.bmHeight = height;
  // Monochrome rows are padded to whole 16-bit words: a width of 17 gives (17 + 15) / 16 * 2 = 4
  // bytes.
  bm.bmWidthBytes = bitsPerPixel == 32 ? width * 4 : (width + 15) / 16 * 2;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(bitsPerPixel);
  // This is the bitmap's own memory, not a copy, so the caller may use it only as long as the
  // bitmap exists.
  bm.bmBits = const_cast<std::uint32_t*>(pixels.data());
  std::memcpy(out, &bm, sizeof(bm));
  return sizeof(BITMAP);
}

std::uintptr_t NewGdiHandleValue() {
  GdiTables& tables = Tables();
  const std::uintptr_t value = tables.next;
  // Values run 0x100, 0x104, 0x108 and are not given back on deletion, so an old handle does not
  // come to name a newer object.
  tables.next += 4;
  return value;
}

HGDIOBJ InsertGdiObject(std::unique_ptr<GdiObject> object) {
  auto handle = reinterpret_cast<HGDIOBJ>(NewGdiHandleValue());
  Tables().objects.emplace(handle, std::move(object));
  return handle;
}

GdiObject* FindGdiObject(HGDIOBJ handle) {
  GdiTables& tables = Tables();
  auto it = tables.objects.find(handle);
  return it == tables.objects.end() ? nullptr : it->second.get();
}

Bitmap* FindBitmap(HGDIOBJ handle) {
  GdiObject* object = FindGdiObject(handle);
  // The kind is checked before the cast, so the handle of a font gives null.
  return object && object->kind == GdiObject::Kind::kBitmap ? static_cast<Bitmap*>(object) : nullptr;
}

DeviceContext* FindDc(HDC hdc) {
  GdiTables& tables = Tables();
  auto it = tables.dcs.find(hdc);
  return it == tables.dcs.end() ? nullptr : it->second.get();
}

bool DcPixels(const DeviceContext& dc, PixelTarget* target) {
  if (dc.window) {
    // The surface is looked up at each call and not kept in the DC, so a target should be used at
    // once and not stored across calls that may change the window.
    Surface* surface = MutableWindowSurface(dc.window);
    if (surface == nullptr || surface->width <= 0 || surface->height <= 0 ||
        surface->pixels.size() < static_cast<size_t>(surface->width) * surface->height)
      return false;
    *target = PixelTarget{surface->pixels.data(), surface->width, surface->height, surface->width};
    return true;
  }
  Bitmap* bitmap = dc.memory ? FindBitmap(dc.bitmap) : nullptr;
  if (bitmap == nullptr || bitmap->pixels.data() == nullptr) return false;
  // A bottom-up bitmap has its lowest row first in memory. With width 10 and height 3, top points
  // at word 20 and the stride is -10, so Row(2) is word 0. Callers can then count rows from the
  // top in both cases.
  if (bitmap->topDown) {
    *target = PixelTarget{bitmap->pixels.data(), bitmap->width, bitmap->height, bitmap->width};
  } else {
    *target = PixelTarget{bitmap->pixels.data() + static_cast<std::ptrdiff_t>(bitmap->height - 1) * bitmap->width,
                          bitmap->width, bitmap->height, -static_cast<std::ptrdiff_t>(bitmap->width)};
  }
  return true;
}

RECT DcDrawableArea(const DeviceContext& dc, const PixelTarget& target) {
  RECT bounds{0, 0, target.width, target.height};
  // The intersection with the bounds matters even for a clipped DC, as the clip is stored just as
  // the caller gave it and may reach outside the pixels.
  return dc.clipped ? Intersect(bounds, dc.clip) : bounds;
}

std::vector<RECT> DcDrawableBands(const DeviceContext& dc, const RECT& area) {
  const std::vector<RECT> children = dc.window ? ClippedChildAreas(dc.window) : std::vector<RECT>{};
  return children.empty() ? std::vector<RECT>{area} : SubtractRects(area, children);
}

void DcPixelsChanged(const DeviceContext& dc, const RECT& dirty) {
  // A memory DC has no window, so drawing into it is reported to nobody.
  if (dc.window && !IsEmpty(dirty)) ContentChanged(dc.window, dirty);
}

HBITMAP NewTopDownSection(int width, int height, const std::uint32_t* pixels) {
  auto bitmap = std::make_unique<Bitmap>(width, height, 32, true);
  if (bitmap->pixels.data() == nullptr) return nullptr;
  // The caller's array must hold width * height words. It is copied, so it may be freed
  // afterwards; the new bitmap lives until DeleteObject.
  std::memcpy(bitmap->pixels.data(), pixels, static_cast<size_t>(width) * height * sizeof(std::uint32_t));
  return InsertGdiObject(std::move(bitmap));
}

HBITMAP NewMonochromeBitmap(int width, int height) {
  return InsertGdiObject(std::make_unique<Bitmap>(width, height, 1, true));
}

HDC CreateWindowDC(HWND hwnd) {
  if (MutableWindowSurface(hwnd) == nullptr) return nullptr;
  auto dc = std::make_unique<DeviceContext>();
  dc->window = hwnd;
  return InsertDc(std::move(dc));
}

void ReleaseWindowDC(HDC hdc) {
  DeviceContext* dc = FindDc(hdc);
  // Memory DCs are refused here and end through DeleteDC. The DCs that remain hold no bitmap,
  // since SelectObject puts one only into a memory DC, so the font alone is deselected.
  if (dc == nullptr || dc->memory) return;
  Deselect(dc->font);
  Tables().dcs.erase(hdc);
}

}  // namespace platform::core

using namespace platform::core;

HDC GetDC(HWND hwnd) {
  // The screen DC has no pixels here; it serves text measurement and as the
  // reference for CreateCompatibleDC.
  if (hwnd == nullptr) return InsertDc(std::make_unique<DeviceContext>());
  return CreateWindowDC(hwnd);
}

int ReleaseDC(HWND /*hwnd*/, HDC hdc) {
  DeviceContext* dc = FindDc(hdc);
  if (dc == nullptr || dc->memory) return 0;
  ReleaseWindowDC(hdc);
  return 1;
}

HDC CreateCompatibleDC(HDC hdc) {
  // The reference DC is only checked for being valid; nothing is copied from it.
  if (hdc != nullptr && FindDc(hdc) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto dc = std::make_unique<DeviceContext>();
  dc->memory = true;
  return InsertDc(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
  DeviceContext* dc = FindDc(hdc);
  if (dc == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The counts are lowered before the erase, which destroys dc. Without this the objects would
  // still count as selected, and DeleteObject would refuse them.
  Deselect(dc->bitmap);
  Deselect(dc->font);
  Tables().dcs.erase(hdc);
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  DeviceContext* dc = FindDc(hdc);
  GdiObject* object = FindGdiObject(obj);
  if (dc == nullptr || object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // There are only two kinds, so what is not a bitmap goes into the font slot.
  HGDIOBJ* slot = object->kind == GdiObject::Kind::kBitmap ? &dc->bitmap : &dc->font;
  if (object->kind == GdiObject::Kind::kBitmap) {
    // As on Windows, a bitmap goes only into a memory DC, and into one at a
    // time.
    if (!dc->memory || (!object->stock && object->selections > 0 && dc->bitmap != obj)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  HGDIOBJ previous = *slot;
  // Selecting the object already in the slot leaves its count unchanged.
  if (previous == obj) return previous;
  // The count moves from the old object to the new one. Once its count is back at zero, the old
  // one can be deleted.
  Deselect(previous);
  Select(obj);
  *slot = obj;
  return previous;
}

BOOL DeleteObject(HGDIOBJ obj) {
  // Regions are kept outside these tables, so they are recognised before the lookup, which would
  // not find them.
  if (IsRegion(obj)) return DeleteRegion(obj) ? TRUE : FALSE;
  GdiObject* object = FindGdiObject(obj);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Deleting a stock object reports success but leaves it in the table for the DCs that use it.
  if (object->stock) return TRUE;
  // An object still selected into a DC stays, as on Windows.
  if (object->selections > 0) return FALSE;
  Tables().objects.erase(obj);
  return TRUE;
}

int GetObjectW(HGDIOBJ obj, int size, LPVOID out) {
  GdiObject* object = FindGdiObject(obj);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return object->Describe(size, out);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD /*offset*/) {
  // Cleared before the checks, so the caller finds null after any failure.
  if (bits) *bits = nullptr;
  if (hdc != nullptr && FindDc(hdc) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Only what the system draws with: 32-bit uncompressed sections in memory.
  constexpr long long kMaxPixels = 1LL << 28;
  // Widened before the sign is changed, because the lowest 32-bit value has no positive
  // counterpart in 32 bits.
  const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  // The limit is 2^28 pixels, which 16384 x 16384 just meets. As the width is at least 1, it also
  // bounds the height, so the cast to int below loses nothing.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || height == 0 || h.biPlanes != 1 ||
      h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth * height > kMaxPixels) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bitmap = std::make_unique<Bitmap>(h.biWidth, static_cast<int>(height), 32, h.biHeight < 0);
  if (bitmap->pixels.data() == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Moving the unique_ptr into the table does not move the bitmap, so this address stays good
  // until the section is deleted.
  if (bits) *bits = bitmap->pixels.data();
  return InsertGdiObject(std::move(bitmap));
}

// Copies pixels between DCs. A window surface shows its pixels as they are,
// but on Windows an ordinary window ignores alpha; so what is copied into a
// window DC is made opaque. Pixels outside the source are left alone.
BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
  DeviceContext* d = FindDc(dest);
  DeviceContext* s = FindDc(src);
  if (d == nullptr || s == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (rop != SRCCOPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PixelTarget to, from;
  // An empty rectangle or a DC without pixels counts as success with nothing copied.
  if (cx <= 0 || cy <= 0 || !DcPixels(*d, &to) || !DcPixels(*s, &from)) return TRUE;
  RECT area = Intersect(RECT{x, y, x + cx, y + cy}, DcDrawableArea(*d, to));
  // Puts the source's bounds into destination coordinates. With x = 10, x1 = 4 and a source 20
  // wide, the source covers columns 6 to 26, so a copy 30 wide is cut from 10..40 to 10..26. After
  // both cuts each pixel of area lies inside source and destination, and the loops need no further
  // checks.
  area = Intersect(area, RECT{x - x1, y - y1, x - x1 + from.width, y - y1 + from.height});
  if (IsEmpty(area)) return TRUE;

  // For a memory DC the mask is zero, so the source's alpha is copied unchanged.
  const std::uint32_t opaque = d->window ? 0xFF000000u : 0;
  const bool sameTarget = to.top == from.top;
  for (const RECT& band : DcDrawableBands(*d, area)) {
    const int width = band.right - band.left;
    std::vector<std::uint32_t> rows;
    // When both DCs share their pixels, a band is read in full before it is written. Copied
    // directly, a block moved down by one row would repeat its first row all the way down.
    if (sameTarget) {
      rows.resize(static_cast<size_t>(width) * (band.bottom - band.top));
      for (int row = band.top; row < band.bottom; ++row)
        std::memcpy(&rows[static_cast<size_t>(row - band.top) * width], from.Row(row - y + y1) + (band.left - x + x1),
                    width * sizeof(std::uint32_t));
    }
    for (int row = band.top; row < band.bottom; ++row) {
      // Rows and columns here belong to the destination; subtracting y and adding y1 gives the
      // source row. With y = 5 and y1 = 2, row 7 reads source row 4.
      const std::uint32_t* in = sameTarget ? &rows[static_cast<size_t>(row - band.top) * width]
                                           : from.Row(row - y + y1) + (band.left - x + x1);
      std::uint32_t* out = to.Row(row) + band.left;
      for (int i = 0; i < width; ++i) out[i] = in[i] | opaque;
    }
  }
  // Reported once for the whole area, including parts that child windows kept from being written.
  DcPixelsChanged(*d, area);
  return TRUE;
}

// Gives a layered window its whole content. The window's surface covers its
// client area, so the source is read from where the client area lies inside
// the window.
BOOL UpdateLayeredWindow(HWND hwnd, HDC /*hdcDst*/, POINT* pptDst, SIZE* psize, HDC hdcSrc, POINT* pptSrc,
                         COLORREF /*crKey*/, BLENDFUNCTION* pblend, DWORD flags) {
  if (MutableWindowSurface(hwnd) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if ((static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)) & WS_EX_LAYERED) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DeviceContext* s = nullptr;
  // A null source is allowed and means that only position and size are passed on; a handle that is
  // not null must name a DC.
  if (hdcSrc != nullptr && (s = FindDc(hdcSrc)) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  SetLayeredContent(hwnd, pptDst, psize);
  if (s == nullptr) return TRUE;
  // Fetched only after SetLayeredContent, which has been given the new size, so that the loops use
  // the surface as it is now.
  platform::Surface* surface = MutableWindowSurface(hwnd);
  if (surface == nullptr || surface->width <= 0 || surface->height <= 0) return TRUE;

  platform::WindowView view;
  // If the window starts at x = 100 and its client area at 108, client.x is 8, and column 0 of the
  // surface reads source column 8, counted from pptSrc. Without a view the offset stays zero.
  POINT client{0, 0};
  if (platform::GetWindowView(hwnd, &view))
    client = POINT{view.clientRect.left - view.rect.left, view.clientRect.top - view.rect.top};
  const POINT origin{(pptSrc ? pptSrc->x : 0) + client.x, (pptSrc ? pptSrc->y : 0) + client.y};

  // Unless the caller asks for both ULW_ALPHA and AC_SRC_ALPHA, the source's alpha is ignored and
  // its pixels are made opaque.
  const bool perPixel = (flags & ULW_ALPHA) && pblend && pblend->AlphaFormat == AC_SRC_ALPHA;
  // 255 means no extra fading, and the loop then stores the pixel without scaling it.
  const unsigned constant = (flags & ULW_ALPHA) && pblend ? pblend->SourceConstantAlpha : 255;
  PixelTarget from;
  const bool hasSource = DcPixels(*s, &from);
  // Cleared first, so whatever the source does not cover becomes transparent and nothing of the
  // earlier content remains. A source DC without pixels leaves the whole surface transparent.
  std::fill(surface->pixels.begin(), surface->pixels.end(), 0u);
  for (int row = 0; row < surface->height && hasSource; ++row) {
    const int sy = origin.y + row;
    if (sy < 0 || sy >= from.height) continue;
    std::uint32_t* out = surface->pixels.data() + static_cast<size_t>(row) * surface->width;
    const std::uint32_t* in = from.Row(sy);
    for (int col = 0; col < surface->width; ++col) {
      const int sx = origin.x + col;
      // The source may be smaller than the surface or start outside it, so columns are checked one
      // by one, as the rows are above.
      if (sx < 0 || sx >= from.width) continue;
      std::uint32_t pixel = perPixel ? in[sx] : (in[sx] | 0xFF000000u);
      out[col] = constant == 255 ? pixel : platform::ScalePixel(pixel, constant);
    }
  }
  ContentChanged(hwnd, RECT{0, 0, surface->width, surface->height});
  return TRUE;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = FindDc(hdc);
  if (dc == nullptr) return RGN_ERROR;
  const RECT rect{left, top, right, bottom};
  // Later calls can only shrink the clip: 0..100 followed by 50..150 leaves 50..100. The first
  // call takes the rectangle as it is.
  dc->clip = dc->clipped ? Intersect(dc->clip, rect) : rect;
  dc->clipped = true;
  // An empty clip stays in force, and BitBlt then copies nothing until SelectClipRgn removes it.
  return IsEmpty(dc->clip) ? NULLREGION : SIMPLEREGION;
}

// Only the null region, which removes the clip, is taken; the system clips
// with rectangles.
int SelectClipRgn(HDC hdc, HRGN region) {
  DeviceContext* dc = FindDc(hdc);
  if (dc == nullptr || region != nullptr) return RGN_ERROR;
  // The old rectangle stays in clip but is ignored while clipped is false, and the next
  // IntersectClipRect replaces it.
  dc->clipped = false;
  return SIMPLEREGION;
}

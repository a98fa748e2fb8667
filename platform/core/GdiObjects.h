// GDI objects and device contexts, shared by the drawing, text and icon parts
// of platform/core. Handles are numbers looked up in tables, so a stale or
// foreign handle is refused instead of reaching freed memory. Like the rest of
// the drawing code they belong to the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pixel_buffer.h"
#include "platform/win32.h"

namespace platform::core {

class GdiObject {
 public:
  enum class Kind { kBitmap, kFont };

  explicit GdiObject(Kind kind) : kind(kind) {}
  virtual ~GdiObject() = default;
  // GetObjectW: copies the object's description into out, or answers the
  // size it needs when out is null.
  virtual int Describe(int size, void* out) const = 0;

  const Kind kind;
  bool stock = false;  // never deleted
  int selections = 0;  // DCs that have it selected
};

// A bitmap: a 32-bit DIB section (top-down or bottom-up) or, with no pixels,
// the 1x1 monochrome stand-in a new memory DC holds.
class Bitmap final : public GdiObject {
 public:
  Bitmap(int width, int height, int bitsPerPixel, bool topDown);
  ~Bitmap() override;
  int Describe(int size, void* out) const override;

  int width;
  int height;
  int bitsPerPixel;
  bool topDown;
  // A section's width * height words, as Windows gives them: zero, in pages
  // of its own; empty for a bitmap without pixels.
  platform::PixelBuffer pixels;
};

// Where a DC draws: rows of premultiplied B,G,R,A words. top is the top row;
// stride is the distance to the next row below, in words, negative for a
// bottom-up bitmap.
struct PixelTarget {
  std::uint32_t* top = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;

  std::uint32_t* Row(int y) const { return top + y * stride; }
};

struct DeviceContext {
  HWND window = nullptr;  // a window DC draws into the window's surface
  bool memory = false;    // CreateCompatibleDC
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ font = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  bool clipped = false;
  RECT clip{};  // in DC coordinates, when clipped
};

// Handle values of GDI objects, DCs and icons come from one counter, so no
// handle of one kind is ever taken for another.
std::uintptr_t NewGdiHandleValue();
HGDIOBJ InsertGdiObject(std::unique_ptr<GdiObject> object);
GdiObject* FindGdiObject(HGDIOBJ handle);
Bitmap* FindBitmap(HGDIOBJ handle);
DeviceContext* FindDc(HDC hdc);

// The pixels the DC draws on; false when it has none (a screen DC, a memory
// DC without a section, a window that is gone).
bool DcPixels(const DeviceContext& dc, PixelTarget* target);
// The part of the target drawing may touch: its bounds, cut by the DC's clip.
RECT DcDrawableArea(const DeviceContext& dc, const PixelTarget& target);
// The parts of area (inside the drawable area) drawing writes: area itself,
// or, in a WS_CLIPCHILDREN window, what its visible children leave of it
// where they are now.
std::vector<RECT> DcDrawableBands(const DeviceContext& dc, const RECT& area);
// Tells the window manager that a window DC's pixels changed.
void DcPixelsChanged(const DeviceContext& dc, const RECT& dirty);

// A new DIB section holding a copy of width x height top-down pixels.
HBITMAP NewTopDownSection(int width, int height, const std::uint32_t* pixels);
// A monochrome bitmap without pixels, such as an icon's mask.
HBITMAP NewMonochromeBitmap(int width, int height);

// The default GUI font (Text.cpp), which a new DC starts with.
HGDIOBJ DefaultGuiFont();

}  // namespace platform::core

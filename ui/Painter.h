// Painter: draws onto a 32-bit premultiplied surface (0xAARRGGBB words, bytes
// B, G, R, A in memory, top row first), through a stack of clip rectangles.
// Every operation first intersects its destination with the current clip and
// does nothing when no pixel is left.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32.h"
#include "ui/UIRect.h"

// A read-only view of 32-bit premultiplied pixels; stride is in pixels.
struct BitmapView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

class Painter {
 public:
  enum class Mode {
    Copy,   // the source replaces the destination
    Blend,  // premultiplied source-over with a constant opacity
  };

  Painter(std::uint32_t* pixels, int width, int height, int stride);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const RECT& ClipRect() const { return clips_.back(); }

  // Narrows the clip to its intersection with rect until the matching PopClip.
  void PushClip(const RECT& rect);
  void PopClip();
  std::size_t ClipDepth() const { return clips_.size(); }
  void RestoreClipDepth(std::size_t depth);

  // Filling with 0 (full transparency) is remembered: a full-opacity blend
  // into pixels that nothing touched since is a copy.
  void FillRect(const RECT& rect, std::uint32_t color);
  void BlendRect(const RECT& rect, std::uint32_t color, std::uint8_t opacity = 255);
  // Something other than the painter wrote into the pixels (text through
  // the DC over them).
  void PixelsWrittenElsewhere() { cleared_ = RECT{}; }

  // Draws the source rectangle of bitmap into dest. Equal sizes map pixel for
  // pixel; otherwise the source is stretched with bilinear smoothing that never
  // samples outside the source rectangle. A source rectangle that is empty or
  // not inside the bitmap draws nothing and answers false.
  bool DrawBitmap(const RECT& dest, const BitmapView& bitmap, const RECT& source, Mode mode,
                  std::uint8_t opacity = 255);

  // ---- blending (the arithmetic of single pixels is platform/pixels.h) -----
  // Channel-wise source-over of premultiplied pixels with the source first
  // scaled by opacity / 255; sums saturate so malformed input cannot wrap.
  static std::uint32_t BlendPixel(std::uint32_t src, std::uint32_t dst, std::uint8_t opacity);
  // The straightforward per-channel version of BlendPixel that the tests
  // hold the fast paths against.
  static std::uint32_t BlendPixelReference(std::uint32_t src, std::uint32_t dst, std::uint8_t opacity);
  // dst[i] = BlendPixel(src[i], dst[i], opacity) for n pixels; the vector
  // version where the machine has one.
  static void BlendRow(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint8_t opacity);
  static void BlendRowScalar(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint8_t opacity);

 private:
  RECT Visible(const RECT& rect) const;
  void StretchBitmap(const RECT& dest, const RECT& visible, const BitmapView& bitmap, const RECT& source, Mode mode,
                     std::uint8_t opacity);

  std::uint32_t* pixels_;
  int width_;
  int height_;
  int stride_;
  std::vector<RECT> clips_;
  // Fully transparent since it was filled with 0, and untouched since.
  RECT cleared_{};
  // Scratch rows of the stretching code, kept to avoid an allocation per draw.
  std::vector<std::uint32_t> rowCache_[2];
  std::vector<std::uint32_t> blendRow_;
  std::vector<std::int32_t> columnIndex_;
  std::vector<std::uint8_t> columnWeight_;
};

// Restores the painter's clip stack to its depth at construction.
class PainterStateSaver {
 public:
  explicit PainterStateSaver(Painter& painter) : painter_(painter), depth_(painter.ClipDepth()) {}
  ~PainterStateSaver() { painter_.RestoreClipDepth(depth_); }
  PainterStateSaver(const PainterStateSaver&) = delete;
  PainterStateSaver& operator=(const PainterStateSaver&) = delete;

 private:
  Painter& painter_;
  std::size_t depth_;
};

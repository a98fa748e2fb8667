/*
 * Turns image descriptions into Painter calls. DrawImageString parses a string into items and
 * hands each to DrawImage, which looks the picture up in the image table, works out source and
 * destination, splits them with NineGridPieces and stretches or tiles the pieces. Coordinates are
 * summed in 64 bits and clamped on the way back to LONG, so extreme numbers don't wrap.
 * LoadImageFromHICON stands apart and takes the colour bitmap out of an icon.
 */
#include "ui/RenderEngine.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

LONG ClampLong(std::int64_t v) {
  return static_cast<LONG>(
      std::clamp<std::int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

RECT MakeRect(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
  return RECT{ClampLong(l), ClampLong(t), ClampLong(r), ClampLong(b)};
}

// First tile index whose tile [origin + i * size, + size) reaches past from.
std::int64_t FirstTile(std::int64_t origin, std::int64_t size, std::int64_t from) {
  // With origin 10, size 16 and from 50 this gives 40 / 16 = 2, the tile spanning 42 to 58. size
  // must be above 0.
  return from <= origin ? 0 : (from - origin) / size;
}

void DrawMiddleTiled(Painter& painter, const RECT& dest, const BitmapView& bitmap, const RECT& source, bool xtiled,
                     bool ytiled, Painter::Mode mode, BYTE fade) {
  const std::int64_t sw = static_cast<std::int64_t>(source.right) - source.left;
  const std::int64_t sh = static_cast<std::int64_t>(source.bottom) - source.top;
  // Tiling an empty source would never advance; such a middle is not drawn.
  if (sw <= 0 || sh <= 0) return;
  PainterStateSaver saver(painter);
  painter.PushClip(dest);
  const RECT visible = painter.ClipRect();
  if (ui::IsEmptyRect(visible)) return;

  // An axis that isn't tiled has one tile as long as dest, so the source is stretched along it and
  // its loop ends after one step.
  const std::int64_t tileW = xtiled ? sw : static_cast<std::int64_t>(dest.right) - dest.left;
  const std::int64_t tileH = ytiled ? sh : static_cast<std::int64_t>(dest.bottom) - dest.top;
  for (std::int64_t j = FirstTile(dest.top, tileH, visible.top);; ++j) {
    const std::int64_t top = dest.top + j * tileH;
    if (top >= visible.bottom) break;
    for (std::int64_t i = FirstTile(dest.left, tileW, visible.left);; ++i) {
      const std::int64_t left = dest.left + i * tileW;
      if (left >= visible.right) break;
      // Tiles at the edge are passed at full size and cut by the clip, which keeps their scale.
      painter.DrawBitmap(MakeRect(left, top, left + tileW, top + tileH), bitmap, source, mode, fade);
    }
  }
}

}  // namespace

// For a destination 0 to 100, a source 0 to 30 and left and right borders of 10, the x cuts are 0,
// 10, 90, 100 and 0, 10, 20, 30: the side columns keep their width and the middle stretches from
// 10 to 80 pixels.
std::vector<ImagePiece> CRenderEngine::NineGridPieces(const RECT& d, const RECT& s, const RECT& c, bool hole) {
  // The borders cut destination and source into three columns and three rows
  // each; piece (column, row) spans the matching cuts of both.
  const std::int64_t dx[4] = {d.left, std::int64_t{d.left} + c.left, std::int64_t{d.right} - c.right, d.right};
  const std::int64_t dy[4] = {d.top, std::int64_t{d.top} + c.top, std::int64_t{d.bottom} - c.bottom, d.bottom};
  const std::int64_t sx[4] = {s.left, std::int64_t{s.left} + c.left, std::int64_t{s.right} - c.right, s.right};
  const std::int64_t sy[4] = {s.top, std::int64_t{s.top} + c.top, std::int64_t{s.bottom} - c.bottom, s.bottom};
  const bool column[3] = {c.left > 0, true, c.right > 0};
  const bool row[3] = {c.top > 0, true, c.bottom > 0};

  std::vector<ImagePiece> pieces;
  auto add = [&](int i, int j) {
    pieces.push_back(ImagePiece{MakeRect(dx[i], dy[j], dx[i + 1], dy[j + 1]),
                                MakeRect(sx[i], sy[j], sx[i + 1], sy[j + 1]), i == 1 && j == 1});
  };
  if (!hole) add(1, 1);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if ((i != 1 || j != 1) && column[i] && row[j]) add(i, j);
    }
  }
  return pieces;
}

// Answers false only when the image table gives no picture for the item; an item with nothing to
// draw counts as success.
bool CRenderEngine::DrawImage(Painter& painter, CImageTable& images, const RECT& control, const RECT& paint,
                              const ImageDrawItem& item) {
  if (item.name.IsEmpty()) return true;
  const TImageInfo* image = images.GetImage(item.name, item.resType, item.mask);
  if (!image) return false;

  // The source is cut to the image on every side, so no piece can reach
  // outside the bitmap, whatever the string says.
  RECT source = item.source;
  if (source.left == 0 && source.top == 0 && source.right == 0 && source.bottom == 0) {
    source = RECT{0, 0, image->width, image->height};
  }
  source = ui::Intersect(source, RECT{0, 0, image->width, image->height});
  if (ui::IsEmptyRect(source)) return true;

  RECT dest = control;
  if (item.hasDest) {
    // item.dest is relative to the control, and its far edges stop at the control's: for a control
    // from 100 to 200, 10 to 150 becomes 110 to 200.
    dest = MakeRect(static_cast<std::int64_t>(control.left) + item.dest.left,
                    static_cast<std::int64_t>(control.top) + item.dest.top,
                    std::min<std::int64_t>(static_cast<std::int64_t>(control.left) + item.dest.right, control.right),
                    std::min<std::int64_t>(static_cast<std::int64_t>(control.top) + item.dest.bottom, control.bottom));
  }
  if (!ui::Overlaps(dest, control) || !ui::Overlaps(dest, paint)) return true;

  // Pieces see only the source rectangle, so corners wider than it are
  // refused by the painter instead of showing neighbouring cells.
  const BitmapView whole = image->View();
  const BitmapView view{whole.pixels + static_cast<std::ptrdiff_t>(source.top) * whole.stride + source.left,
                        source.right - source.left, source.bottom - source.top, whole.stride};
  const RECT viewSource{0, 0, view.width, view.height};
  const RECT corner{std::max<LONG>(item.corner.left, 0), std::max<LONG>(item.corner.top, 0),
                    std::max<LONG>(item.corner.right, 0), std::max<LONG>(item.corner.bottom, 0)};

  // Copy ignores the fade, so a fade below 255 has to select Blend even for an opaque image.
  const bool blend = image->hasAlpha || images.IsLayered() || item.fade < 255;
  const Painter::Mode mode = blend ? Painter::Mode::Blend : Painter::Mode::Copy;

  PainterStateSaver saver(painter);
  painter.PushClip(paint);
  for (const ImagePiece& piece : NineGridPieces(dest, viewSource, corner, item.hole)) {
    if (!ui::Overlaps(piece.dest, paint)) continue;
    if (piece.middle && (item.xtiled || item.ytiled)) {
      DrawMiddleTiled(painter, piece.dest, view, piece.source, item.xtiled, item.ytiled, mode, item.fade);
    } else {
      painter.DrawBitmap(piece.dest, view, piece.source, mode, item.fade);
    }
  }
  return true;
}

bool CRenderEngine::DrawImageString(Painter& painter, CImageTable& images, const RECT& control, const RECT& paint,
                                    LPCWSTR imageString) {
  if (!imageString || !*imageString) return true;
  bool ok = true;
  for (const ImageDrawItem& item : ParseImageString(imageString)) {
    // DrawImage comes first in the expression so that a failed item doesn't keep the later ones
    // from being drawn.
    ok = DrawImage(painter, images, control, paint, item) && ok;
  }
  return ok;
}

// The caller owns the returned bitmap and must delete it. width and height may be null and are
// written only on success.
HBITMAP CRenderEngine::LoadImageFromHICON(HICON icon, int* width, int* height) {
  if (!icon) return nullptr;
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return nullptr;
  // GetIconInfo creates both bitmaps for its caller, so the mask is freed here and the colour
  // bitmap when it is turned down below.
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  if (!info.hbmColor) return nullptr;
  BITMAP bm{};
  if (::GetObjectW(info.hbmColor, sizeof(bm), &bm) == 0 || bm.bmBitsPixel != 32) {
    ::DeleteObject(info.hbmColor);
    return nullptr;
  }
  if (width) *width = bm.bmWidth;
  if (height) *height = bm.bmHeight;
  return info.hbmColor;
}

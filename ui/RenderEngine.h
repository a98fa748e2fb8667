// CRenderEngine: draws image description strings onto a painter.
#pragma once

#include <vector>

#include "platform/win32.h"
#include "ui/ImageString.h"
#include "ui/ImageTable.h"
#include "ui/Painter.h"

// One piece of a nine-grid: where it goes and which part of the image it shows.
struct ImagePiece {
  RECT dest;
  RECT source;
  bool middle;
};

class CRenderEngine {
 public:
  // Draws every image the string describes over the control rectangle,
  // touching only pixels inside paint (and the painter's clip). Answers false
  // when an image the string names cannot be had; the others are still drawn.
  static bool DrawImageString(Painter& painter, CImageTable& images, const RECT& control, const RECT& paint,
                              LPCWSTR imageString);
  static bool DrawImage(Painter& painter, CImageTable& images, const RECT& control, const RECT& paint,
                        const ImageDrawItem& item);

  // The colour bitmap of an icon (a 32-bit top-down section the caller owns)
  // and its size; null when the icon has none.
  static HBITMAP LoadImageFromHICON(HICON icon, int* width, int* height);

  // The pieces of a nine-grid, middle first: the middle unless hole, each edge
  // whose border width is positive, each corner whose two widths are.
  static std::vector<ImagePiece> NineGridPieces(const RECT& dest, const RECT& source, const RECT& corner, bool hole);
};

// Image description strings: the text of the "bkimage", "normalimage",
// "hotimage" and "pushedimage" attributes, e.g.
//   file='PlayGameBg.png' corner='10,32,10,10' mask='0xffff00ff'
// or a bare image name. Parsing is pure; CRenderEngine draws the result.
#pragma once

#include <string_view>
#include <vector>

#include "platform/win32.h"
#include "ui/DuiString.h"

// One image of a string with the values of every key as they stood when the
// image was complete. Numbers are as written; CRenderEngine applies them.
struct ImageDrawItem {
  CDuiString name;     // "file" or "res"; the whole string when neither named one
  CDuiString resType;  // "restype": the image is a resource of the executable
  bool hasDest = false;
  RECT dest{};    // relative to the control's top left corner
  RECT source{};  // all zero: the whole image
  RECT corner{};  // widths of the borders that keep their size
  DWORD mask = 0;
  BYTE fade = 255;
  bool hole = false;
  bool xtiled = false;
  bool ytiled = false;
};

// The images a string describes, in drawing order; never empty.
std::vector<ImageDrawItem> ParseImageString(WStringView text);

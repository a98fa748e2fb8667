// The binary menu template of a menu resource (RT_MENU): a header of two
// WORDs (version 0, offset of the items after the header), then the items in
// order. An item starts with a WORD of option flags; a plain item follows with
// its WORD command id, a popup (MF_POPUP) with nothing; then comes the
// NUL-terminated UTF-16 text, and a popup's own items follow it. MF_END marks
// the last item of each level.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace platform::core {

struct MenuTemplateItem {
  WORD flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_MENUBREAK...; MF_END removed
  WORD id = 0;     // plain items only
  std::u16string text;
  std::vector<MenuTemplateItem> items;  // a popup's items
};

// The top level of the menu, or nothing when the bytes are not a menu
// template of version 0: truncated, an item list without its end, text
// without its NUL, an empty popup, a bitmap or owner-drawn item, unknown
// flags, nesting deeper than kMaxMenuDepth or more than kMaxMenuItems items.
// Bytes after the last item are ignored.
constexpr int kMaxMenuDepth = 16;
constexpr std::size_t kMaxMenuItems = 4096;
std::optional<std::vector<MenuTemplateItem>> ParseMenuTemplate(const unsigned char* data, std::size_t size);

}  // namespace platform::core

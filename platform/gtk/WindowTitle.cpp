#include "platform/gtk/WindowTitle.h"

#include "platform/utf.h"

namespace platform::gtk {

std::u16string_view BoundedTitle(std::u16string_view title, std::size_t maxUnits) {
  if (title.size() <= maxUnits) return title;
  std::size_t end = maxUnits;
  if (end > 0 && title[end - 1] >= 0xD800 && title[end - 1] <= 0xDBFF) --end;
  return title.substr(0, end);
}

std::string_view BoundedTitle(std::string_view title, std::size_t maxBytes) {
  if (title.size() <= maxBytes) return title;
  // Back to the lead byte of the character the cut falls in, unless the cut
  // falls right after a whole character.
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
  return title.substr(0, end);
}

std::string DisplayTitle(std::u16string_view title) { return platform::Utf16ToUtf8(BoundedTitle(title)); }

}  // namespace platform::gtk

// Window titles on their way to the display. A title comes from pages the
// program does not control, and the X server refuses a property request
// longer than its request limit (16 MiB on most servers); GDK ends the
// program on that refusal. No desktop shows more than a few thousand
// characters of a title, so titles are cut well below the limit, at a
// character boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::gtk {

constexpr std::size_t kMaxTitleUnits = 4096;

// At most maxUnits UTF-16 units of title, never ending in the first half of
// a surrogate pair.
std::u16string_view BoundedTitle(std::u16string_view title, std::size_t maxUnits = kMaxTitleUnits);

// At most maxBytes bytes of a UTF-8 title, never ending inside the bytes of
// one character.
std::string_view BoundedTitle(std::string_view title, std::size_t maxBytes = 3 * kMaxTitleUnits);

// The UTF-8 text GTK takes for a window title of the core.
std::string DisplayTitle(std::u16string_view title);

}  // namespace platform::gtk

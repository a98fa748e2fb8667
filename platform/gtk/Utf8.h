// UTF-16 text of the core as the UTF-8 that GTK takes.
#pragma once

#include <glib.h>

#include <string>

namespace platform::gtk {

inline std::string Utf8(const std::u16string& text) {
  if (text.empty()) return {};
  gchar* converted = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()),
                                     static_cast<glong>(text.size()), nullptr, nullptr, nullptr);
  // Unpaired surrogates make the conversion fail; show nothing rather than garbage.
  std::string out = converted ? converted : "";
  g_free(converted);
  return out;
}

}  // namespace platform::gtk

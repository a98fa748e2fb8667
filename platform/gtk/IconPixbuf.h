// Icons of the core as GDK pixbufs: the window icons and the tray icon.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <vector>

#include "platform/presenter.h"

namespace platform::gtk {

// The icon's premultiplied pixels as a pixbuf with straight alpha; null for
// an empty image or one whose pixels do not match its size.
GdkPixbuf* PixbufFromIcon(const IconImage& image);

// The icon as a StatusNotifierItem pixmap: ARGB words with straight alpha in
// network byte order; empty where PixbufFromIcon gives null.
std::vector<unsigned char> ArgbBigEndian(const IconImage& image);

}  // namespace platform::gtk

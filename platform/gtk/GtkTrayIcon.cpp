#include "platform/gtk/GtkTrayIcon.h"

#include "platform/gtk/GtkPopupMenu.h"
#include "platform/gtk/IconPixbuf.h"
#include "platform/utf.h"

// GtkStatusIcon is deprecated in GTK 3 in favour of desktop-specific
// notifiers, but it is the one GTK API that speaks the freedesktop.org
// system tray protocol, which the X desktops' trays implement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace platform::gtk {

GtkTrayIcon::GtkTrayIcon(const TrayIconView& view) : icon_(gtk_status_icon_new()), hwnd_(view.hwnd), id_(view.id) {
  // The icon's window carries the program's name as its WM_CLASS instance
  // already, which is what trays sort and recognise icons by. Naming it
  // again (gtk_status_icon_set_name) would make GTK unrealize and re-create
  // the window it has just docked, after which GDK thaws updates of a
  // window it never froze: a Gdk-CRITICAL for every icon added to a tray.
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(ButtonEvent), this);
  g_signal_connect(icon_, "button-release-event", G_CALLBACK(ButtonEvent), this);
  Update(view);
  gtk_status_icon_set_visible(icon_, TRUE);
}

GtkTrayIcon::~GtkTrayIcon() {
  g_signal_handlers_disconnect_by_data(icon_, this);
  gtk_status_icon_set_visible(icon_, FALSE);
  g_object_unref(icon_);
}

void GtkTrayIcon::Update(const TrayIconView& view) {
  if (GdkPixbuf* pixbuf = PixbufFromIcon(view.image)) {
    gtk_status_icon_set_from_pixbuf(icon_, pixbuf);
    g_object_unref(pixbuf);
  } else {
    gtk_status_icon_set_from_pixbuf(icon_, nullptr);
  }
  const std::string tip = platform::Utf16ToUtf8(view.tip);
  gtk_status_icon_set_tooltip_text(icon_, tip.empty() ? nullptr : tip.c_str());
  gtk_status_icon_set_title(icon_, tip.c_str());
}

bool GtkTrayIcon::Embedded() const { return gtk_status_icon_is_embedded(icon_); }

gboolean GtkTrayIcon::ButtonEvent(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<GtkTrayIcon*>(data);
  // The core makes double clicks from the single presses' times, as Windows'
  // tray does; GTK's own double and triple press events would repeat them.
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
  NoteButtonEvent(event);
  const bool press = event->type == GDK_BUTTON_PRESS;
  UINT message;
  switch (event->button) {
    case 1: message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case 2: message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case 3: message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    default: return TRUE;
  }
  TrayIconInput(self->hwnd_, self->id_, message, event->time ? event->time : 1);
  return TRUE;
}

}  // namespace platform::gtk

#pragma GCC diagnostic pop

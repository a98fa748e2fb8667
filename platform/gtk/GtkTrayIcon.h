// One notification-area icon on the desktop's system tray: a GtkStatusIcon,
// which docks through the XEMBED system tray protocol that X desktops and
// stand-alone trays host. Presses on it go to the core as tray input.
#pragma once

#include <gtk/gtk.h>

#include "platform/presenter.h"

namespace platform::gtk {

class GtkTrayIcon {
 public:
  explicit GtkTrayIcon(const TrayIconView& view);
  ~GtkTrayIcon();
  GtkTrayIcon(const GtkTrayIcon&) = delete;
  GtkTrayIcon& operator=(const GtkTrayIcon&) = delete;

  void Update(const TrayIconView& view);
  // Docked in a system tray now.
  bool Embedded() const;

 private:
  static gboolean ButtonEvent(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);

  GtkStatusIcon* icon_ = nullptr;
  HWND hwnd_ = nullptr;
  UINT id_ = 0;
};

}  // namespace platform::gtk

// The program's notification-area icons on whichever tray the desktop has.
// While an org.kde.StatusNotifierWatcher is on the session bus (KDE Plasma,
// GNOME Shell with its AppIndicator extension, most Wayland desktops) each
// icon is a StatusNotifierItem; otherwise it is an XEMBED status icon
// (GtkTrayIcon) for the X desktops' trays. A watcher that comes, goes or is
// replaced later (a panel restarting) moves the icons over. The program
// never starts a bus of its own.
#pragma once

#include <gio/gio.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/presenter.h"

namespace platform::gtk {

class GtkTrayIcon;
class StatusNotifierItem;

class GtkNotificationArea {
 public:
  GtkNotificationArea();
  ~GtkNotificationArea();
  GtkNotificationArea(const GtkNotificationArea&) = delete;
  GtkNotificationArea& operator=(const GtkNotificationArea&) = delete;

  void OnTrayIcon(TrayChange change, const TrayIconView& icon);
  // A tray shows the icon now: a StatusNotifierItem that the watcher took
  // while a host is registered with it, or an XEMBED icon docked in a tray.
  bool Shown(HWND hwnd, UINT id);
  // A menu the program tracks while a StatusNotifierItem host waits for the
  // icon's menu becomes that menu, shown by the host; answers whether it was
  // taken so.
  bool TakeMenu(const std::vector<MenuItemView>& items, HWND owner, UINT flags);

 private:
  struct Icon;

  void Connect();
  void Present(Icon& icon);
  bool HostRegistered();
  static void WatcherAppeared(GDBusConnection*, const gchar* name, const gchar* owner, gpointer self);
  static void WatcherVanished(GDBusConnection*, const gchar* name, gpointer self);

  std::map<std::pair<HWND, UINT>, std::unique_ptr<Icon>> icons_;
  bool connected_ = false;  // the bus was looked for
  std::string address_;     // the session bus; empty without one
  GDBusConnection* bus_ = nullptr;
  guint watch_ = 0;
  std::string watcher_;  // the watcher's unique name; empty while there is none
};

// The session bus the desktop gives the program: DBUS_SESSION_BUS_ADDRESS,
// else the user's bus socket in XDG_RUNTIME_DIR; empty when there is none.
std::string SessionBusAddress();

}  // namespace platform::gtk

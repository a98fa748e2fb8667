// One notification-area icon as a StatusNotifierItem: the tray of KDE
// Plasma, of GNOME Shell's AppIndicator extension and of most Wayland
// desktops, which show no XEMBED icons. The item lives on a connection of
// its own to the session bus and registers with the desktop's
// org.kde.StatusNotifierWatcher; the host draws its picture and tip, and
// shows its menu (a DbusMenu) itself. The host's activation arrives as a
// left click on the icon, its secondary activation as a middle click and its
// request for the menu as a right click, all as tray input of the core.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/DbusMenu.h"
#include "platform/presenter.h"

namespace platform::gtk {

class StatusNotifierItem {
 public:
  StatusNotifierItem(const std::string& busAddress, const TrayIconView& view);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Connected to the bus with the item and its menu exported.
  bool Usable() const { return menu_ && menu_->Exported() && registration_ != 0; }
  void Update(const TrayIconView& view);
  // Registers with the watcher, again when the watcher was replaced.
  void Register();
  // The watcher took the item.
  bool Registered() const { return registered_; }
  DbusMenu& Menu() { return *menu_; }

 private:
  static void MethodCall(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                         const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                         gpointer self);
  static GVariant* GetProperty(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                               const gchar* property, GError** error, gpointer self);
  static void Registration(GObject* watcher, GAsyncResult* result, gpointer self);

  void Click(UINT down, UINT up);
  void Emit(const char* signal);
  GVariant* Pixmaps() const;

  GDBusConnection* connection_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  guint registration_ = 0;
  std::unique_ptr<DbusMenu> menu_;
  HWND hwnd_ = nullptr;
  UINT id_ = 0;
  std::string title_;
  IconImage image_;
  bool registered_ = false;
};

}  // namespace platform::gtk

/*
 * Keeps one tray presence per icon and switches its form as the StatusNotifierWatcher comes and
 * goes. The first icon triggers Connect, which opens a private bus connection, fills watcher_ and
 * starts a watch on the name. From then on watcher_ decides everything: Present reads it to build
 * or drop an icon's two forms, and the watch callbacks change it and then run Present over the
 * icons. Without a bus it stays empty and icons are XEMBED ones. Shown and TakeMenu work on
 * whichever form Present left.
 */
#include "platform/gtk/GtkNotificationArea.h"

#include <sys/stat.h>

#include "platform/gtk/GtkTrayIcon.h"
#include "platform/gtk/StatusNotifierItem.h"

namespace platform::gtk {
namespace {

// Serves both as the bus name to watch and as the interface name in HostRegistered's property
// query.
constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
// Questions to the bus's own service and the watcher are answered at once
// by a working desktop; a stuck one must not freeze the program.
constexpr int kBusTimeoutMilliseconds = 1000;

}  // namespace

// Present leaves at most one of xembed and item set. The view is kept so that the other form can
// be built from the latest state when the watcher changes.
struct GtkNotificationArea::Icon {
  TrayIconView view;
  std::unique_ptr<GtkTrayIcon> xembed;
  std::unique_ptr<StatusNotifierItem> item;
};

// A set variable wins even when empty, which Connect takes as no bus. Otherwise a runtime
// directory of /run/user/1000 gives unix:path=/run/user/1000/bus, provided that path is a socket.
std::string SessionBusAddress() {
  if (const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS")) return address;
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
  // Characters with a meaning in D-Bus addresses, such as a comma, must be escaped in the path.
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

// Defined here because icons_ needs the complete Icon type.
GtkNotificationArea::GtkNotificationArea() = default;

GtkNotificationArea::~GtkNotificationArea() {
  // Icons go first, while the bus is still open; the watch ends before the close, so its callbacks
  // cannot reach a dying object.
  icons_.clear();
  if (watch_) g_bus_unwatch_name(watch_);
  if (bus_) {
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
}

// The bus is looked for when the first icon comes, so a program without
// icons never touches it.
void GtkNotificationArea::Connect() {
  if (connected_) return;
  // Set before the attempt, so a failure is not retried with each new icon.
  connected_ = true;
  address_ = SessionBusAddress();
  if (address_.empty()) return;
  bus_ = g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (!bus_) return;
  g_dbus_connection_set_exit_on_close(bus_, FALSE);
  // The first icon needs the answer now; later changes come from the watch.
  if (GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "GetNameOwner",
                                                    g_variant_new("(s)", kWatcher), G_VARIANT_TYPE("(s)"),
                                                    G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMilliseconds, nullptr,
                                                    nullptr)) {
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    // Copied before the unref, since the "&s" format only borrows the string from reply. A name
    // without an owner gives an error and no reply, leaving watcher_ empty.
    watcher_ = owner;
    g_variant_unref(reply);
  }
  watch_ = g_bus_watch_name_on_connection(bus_, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE, WatcherAppeared,
                                          WatcherVanished, this, nullptr);
}

// Safe to repeat: an existing item is kept and registered again, an existing XEMBED icon is kept
// as it is.
void GtkNotificationArea::Present(Icon& icon) {
  if (!watcher_.empty()) {
    icon.xembed.reset();
    if (!icon.item) {
      icon.item = std::make_unique<StatusNotifierItem>(address_, icon.view);
      if (!icon.item->Usable()) icon.item.reset();
    }
    // Tested again because an unusable item was just dropped; such an icon falls through to
    // XEMBED.
    if (icon.item) {
      icon.item->Register();
      return;
    }
  }
  icon.item.reset();
  if (!icon.xembed) icon.xembed = std::make_unique<GtkTrayIcon>(icon.view);
}

void GtkNotificationArea::WatcherAppeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
  auto* self = static_cast<GtkNotificationArea*>(data);
  // The watch also reports the owner Connect already found, which must not register the items
  // twice.
  if (self->watcher_ == owner) return;
  // A new watcher knows none of the items: each registers again.
  self->watcher_ = owner;
  for (auto& [key, icon] : self->icons_) self->Present(*icon);
}

void GtkNotificationArea::WatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* self = static_cast<GtkNotificationArea*>(data);
  if (self->watcher_.empty()) return;
  // Cleared before the loop, because Present chooses the form by it.
  self->watcher_.clear();
  for (auto& [key, icon] : self->icons_) self->Present(*icon);
}

void GtkNotificationArea::OnTrayIcon(TrayChange change, const TrayIconView& view) {
  const auto key = std::make_pair(view.hwnd, view.id);
  auto it = icons_.find(key);
  if (change == TrayChange::kDeleted) {
    if (it != icons_.end()) icons_.erase(it);
    return;
  }
  // An update goes to the existing form only; a change other than a deletion for an unknown key
  // creates the icon.
  if (it != icons_.end()) {
    Icon& icon = *it->second;
    icon.view = view;
    if (icon.item) icon.item->Update(view);
    if (icon.xembed) icon.xembed->Update(view);
    return;
  }
  Connect();
  auto icon = std::make_unique<Icon>();
  icon->view = view;
  Present(*icon);
  icons_[key] = std::move(icon);
}

// Needs bus_ and a non-empty watcher_; Shown calls it only for an icon with an item, which Present
// keeps only while there is a watcher.
bool GtkNotificationArea::HostRegistered() {
  GVariant* reply = g_dbus_connection_call_sync(
      bus_, watcher_.c_str(), kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kWatcher, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMilliseconds, nullptr, nullptr);
  if (!reply) return false;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  // The variant may hold another type, and g_variant_get_boolean accepts only a boolean.
  const bool registered = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return registered;
}

bool GtkNotificationArea::Shown(HWND hwnd, UINT id) {
  auto it = icons_.find(std::make_pair(hwnd, id));
  if (it == icons_.end()) return false;
  Icon& icon = *it->second;
  // Registered is tested first, which spares the blocking bus call for an item the watcher has not
  // taken.
  if (icon.item) return icon.item->Registered() && HostRegistered();
  return icon.xembed && icon.xembed->Embedded();
}

bool GtkNotificationArea::TakeMenu(const std::vector<MenuItemView>& items, HWND owner, UINT flags) {
  // A caller that wants the command returned cannot wait for the host.
  if (flags & TPM_RETURNCMD) return false;
  for (auto& [key, icon] : icons_) {
    if (icon->item && icon->item->Menu().Requested()) {
      icon->item->Menu().SetItems(items, owner);
      return true;
    }
  }
  return false;
}

}  // namespace platform::gtk

/*
 * Exports one tray icon on a private bus connection and turns the host's method calls into mouse
 * messages for the core. The constructor connects and exports the item and its menu; Register then
 * announces it to the watcher, whose answer arrives asynchronously in Registration. Update only
 * stores the new title and picture and emits signals; the values themselves leave through
 * GetProperty when a host reads them. If connecting or exporting fails, Usable() stays false and
 * Register and Emit do nothing.
 */
#include "platform/gtk/StatusNotifierItem.h"

#include "platform/gtk/IconPixbuf.h"
#include "platform/utf.h"

namespace platform::gtk {
namespace {

constexpr char kInterface[] = "org.kde.StatusNotifierItem";
constexpr char kItemPath[] = "/StatusNotifierItem";
// Used both to export the DbusMenu and as the value of the Menu property, so hosts look where the
// menu really is.
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";

// GDBus checks calls and property reads against this description before they reach the handlers.
// Each property listed needs a branch in GetProperty that returns exactly the type given here.
constexpr char kIntrospection[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg type="i" name="x" direction="in"/>
      <arg type="i" name="y" direction="in"/>
    </method>
    <method name="Activate">
      <arg type="i" name="x" direction="in"/>
      <arg type="i" name="y" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg type="i" name="x" direction="in"/>
      <arg type="i" name="y" direction="in"/>
    </method>
    <method name="Scroll">
      <arg type="i" name="delta" direction="in"/>
      <arg type="s" name="orientation" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg type="s" name="status"/>
    </signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* InterfaceInfo() {
  // Parsed once and kept for the life of the process; the interface info returned is borrowed from
  // this node and must not be freed.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node ? g_dbus_node_info_lookup_interface(node, kInterface) : nullptr;
}

// The element type is spelled out because GVariant can't infer it from an array without children.
GVariant* NoPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

}  // namespace

// The window and id are fixed here for the item's life; Update changes only the title and picture.
StatusNotifierItem::StatusNotifierItem(const std::string& busAddress, const TrayIconView& view)
    : hwnd_(view.hwnd), id_(view.id), title_(platform::Utf16ToUtf8(view.tip)), image_(view.image) {
  // This blocks until the bus answers. The message-bus flag makes GDBus say Hello to the bus,
  // which assigns the unique name that Register sends.
  connection_ = g_dbus_connection_new_for_address_sync(
      busAddress.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  // menu_ and cancellable_ stay null on this path, which Usable() and the destructor allow for.
  if (!connection_) return;
  // The bus going away ends the item, not the program.
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
  cancellable_ = g_cancellable_new();
  // The callback sends the same right click as ContextMenu does. It captures this, so the menu
  // must not outlive the item.
  menu_ = std::make_unique<DbusMenu>(connection_, kMenuPath, [this] { Click(WM_RBUTTONDOWN, WM_RBUTTONUP); });
  static const GDBusInterfaceVTable vtable = {MethodCall, GetProperty, nullptr, {}};
  if (GDBusInterfaceInfo* info = InterfaceInfo())
    registration_ = g_dbus_connection_register_object(connection_, kItemPath, info, &vtable, this, nullptr, nullptr);
}

StatusNotifierItem::~StatusNotifierItem() {
  if (cancellable_) {
    // A Registration callback may still be due and holds a pointer to this item. Cancelling makes
    // it finish with G_IO_ERROR_CANCELLED, the one case in which it leaves that pointer alone.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
  }
  // The menu is exported on connection_, so it goes before the connection is closed and released.
  menu_.reset();
  if (!connection_) return;
  if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
  // The item's bus name goes with its connection: the watcher and the hosts
  // drop the item when they see it leave. Replies still queued (to the click
  // on the menu item that ended the program) go out first.
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

void StatusNotifierItem::Register() {
  if (!Usable()) return;
  // Stays false until the watcher replies, also when registering again with a new watcher.
  registered_ = false;
  // The item is named by its connection's unique name, with its object at
  // the path every host looks at.
  g_dbus_connection_call(connection_, kWatcher, kWatcherPath, kWatcher, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", g_dbus_connection_get_unique_name(connection_)), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, Registration, this);
}

void StatusNotifierItem::Registration(GObject* watcher, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(watcher), result, &error);
  // The item may already be destroyed here, so data must not be touched before this test.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;
  }
  // Any other failure, such as no watcher on the bus, counts as not registered.
  static_cast<StatusNotifierItem*>(data)->registered_ = reply != nullptr;
  if (reply) g_variant_unref(reply);
  if (error) g_error_free(error);
}

// The tip serves as both title and tooltip. The fields are set before the signals go out, because
// the signals carry no values and hosts respond by reading the properties again.
void StatusNotifierItem::Update(const TrayIconView& view) {
  title_ = platform::Utf16ToUtf8(view.tip);
  image_ = view.image;
  Emit("NewIcon");
  Emit("NewTitle");
  Emit("NewToolTip");
}

// Without a destination the signal goes to every listener. It has no parameters, so NewStatus,
// which carries a string, can't be sent this way.
void StatusNotifierItem::Emit(const char* signal) {
  if (Usable()) g_dbus_connection_emit_signal(connection_, nullptr, kItemPath, kInterface, signal, nullptr, nullptr);
}

// Windows reports a click as a press followed by a release, so the core gets both, in that order.
void StatusNotifierItem::Click(UINT down, UINT up) {
  TrayIconInput(hwnd_, id_, down);
  TrayIconInput(hwnd_, id_, up);
}

// Offers the picture in one size only: a 32 by 32 icon becomes one entry with 4096 bytes. An image
// that fails the converter's size check gives an empty array of the same type.
GVariant* StatusNotifierItem::Pixmaps() const {
  const std::vector<unsigned char> argb = ArgbBigEndian(image_);
  if (argb.empty()) return NoPixmaps();
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  // The @ takes the finished byte array as it is, and the builder takes over its floating
  // reference.
  g_variant_builder_add(&builder, "(ii@ay)", image_.width, image_.height, bytes);
  return g_variant_builder_end(&builder);
}

void StatusNotifierItem::MethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                    GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  // A host's clicks are the icon's clicks; the owner pops its own menu when
  // the host asks for one instead of showing the exported menu.
  if (g_strcmp0(method, "Activate") == 0) {
    self->Click(WM_LBUTTONDOWN, WM_LBUTTONUP);
  } else if (g_strcmp0(method, "SecondaryActivate") == 0) {
    self->Click(WM_MBUTTONDOWN, WM_MBUTTONUP);
  } else if (g_strcmp0(method, "ContextMenu") == 0) {
    self->menu_->ForgetRequest();
    self->Click(WM_RBUTTONDOWN, WM_RBUTTONUP);
  }
  // Scroll comes straight here and is ignored. A host waits for an answer to its call, and none of
  // the methods returns values, so the reply is empty.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* StatusNotifierItem::GetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                          const gchar* property, GError** error, gpointer data) {
  auto* self = static_cast<StatusNotifierItem*>(data);
  const std::string name = property;
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(g_get_prgname() ? g_get_prgname() : "microclient");
  if (name == "Title") return g_variant_new_string(self->title_.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return self->Pixmaps();
  if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName")
    return g_variant_new_string("");
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return NoPixmaps();
  // The tuple holds icon name, pixmaps, title and text; the tip goes in as the title.
  if (name == "ToolTip")
    return g_variant_new("(s@a(iiay)ss)", "", self->Pixmaps(), self->title_.c_str(), "");
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  // GDBus requires the error to be set whenever null is returned.
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
  return nullptr;
}

}  // namespace platform::gtk

/*
 * Offers an owner window's popup menu on D-Bus as a com.canonical.dbusmenu object. When a host
 * asks for the menu, its call is put on a waiting list and requestMenu_ asks the owner; SetItems
 * stores the flattened answer, raises the revision if it changed and replies to those waiting. A
 * timer replies with the stored menu if the owner is late. Item ids are indexes into menu_, with 0
 * as the root, so an id from a host is checked against its size before use. A chosen item goes
 * back to the owner as WM_COMMAND.
 */
#include "platform/gtk/DbusMenu.h"

#include <algorithm>
#include <utility>

#include "platform/gtk/GtkPopupMenu.h"

namespace platform::gtk {
namespace {

// How long a host's question waits for the owner's menu. An owner inside a
// modal loop (a message box) answers late; the host then gets the menu as
// it was, and a LayoutUpdated signal when the answer comes.
constexpr guint kAnswerMilliseconds = 1000;

// Must equal the interface name in the XML below, or the lookup in InterfaceInfo finds nothing.
constexpr char kInterface[] = "com.canonical.dbusmenu";

// GDBus checks the arguments of a call against these types before MethodCall runs, so the format
// strings there must agree with them.
constexpr char kIntrospection[] = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

// Parsed once and kept for the life of the process, because the interface returned belongs to the
// node. If parsing fails the result is null and the constructor registers no object.
GDBusInterfaceInfo* InterfaceInfo() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node ? g_dbus_node_info_lookup_interface(node, kInterface) : nullptr;
}

// Lays the tree out depth first, each node before its children. The items A, B with a submenu
// holding C, and D get the ids 1, 2, 3 and 4; the root lists 1, 2 and 4, and B lists 3.
void Flatten(const std::vector<MenuItemView>& items, std::int32_t parent, std::vector<DbusMenuNode>* menu) {
  for (const MenuItemView& item : items) {
    // The index the node will have once it is pushed. The parent is reached by index and not by
    // reference, since push_back may move the whole vector.
    const auto id = static_cast<std::int32_t>(menu->size());
    (*menu)[parent].children.push_back(id);
    DbusMenuNode node;
    node.separator = item.separator;
    if (!item.separator) {
      node.label = MnemonicLabel(item.text);
      node.enabled = !item.grayed;
      node.checked = item.checked && !item.popup;
      node.submenu = item.popup;
      // A popup gets no command, as it only opens its submenu; Event sends nothing for a command
      // of 0.
      if (!item.popup) node.command = item.id;
    }
    menu->push_back(std::move(node));
    if (item.popup) Flatten(item.items, id, menu);
  }
}

// The format borrows each string from the array, and emplace_back copies it, so the result stays
// valid after the caller drops the variant.
std::vector<std::string> Strings(GVariant* array) {
  std::vector<std::string> out;
  GVariantIter iter;
  const gchar* s;
  g_variant_iter_init(&iter, array);
  while (g_variant_iter_next(&iter, "&s", &s)) out.emplace_back(s);
  return out;
}

std::vector<std::int32_t> Ints(GVariant* array) {
  std::vector<std::int32_t> out;
  GVariantIter iter;
  gint32 i;
  g_variant_iter_init(&iter, array);
  while (g_variant_iter_next(&iter, "i", &i)) out.push_back(i);
  return out;
}

}  // namespace

// Element 0 is the root and exists even for an empty list, so menu_ has at least one node and id 0
// can be looked up.
std::vector<DbusMenuNode> FlattenMenu(const std::vector<MenuItemView>& items) {
  std::vector<DbusMenuNode> menu(1);
  menu[0].submenu = true;
  Flatten(items, 0, &menu);
  return menu;
}

// Writes a property only where it differs from the protocol's default, so a plain enabled item has
// just its label. An empty names list asks for everything. The result is a floating reference that
// the caller must hand on or sink.
GVariant* MenuNodeProperties(const DbusMenuNode& node, const std::vector<std::string>& names) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  // A value nobody asked for is still floating; taking it over and dropping it at once frees it.
  auto add = [&](const char* name, GVariant* value) {
    if (names.empty() || std::find(names.begin(), names.end(), name) != names.end())
      g_variant_builder_add(&builder, "{sv}", name, value);
    else
      g_variant_unref(g_variant_ref_sink(value));
  };
  if (node.separator) add("type", g_variant_new_string("separator"));
  if (!node.label.empty()) add("label", g_variant_new_string(node.label.c_str()));
  if (!node.enabled) add("enabled", g_variant_new_boolean(FALSE));
  if (node.checked) {
    add("toggle-type", g_variant_new_string("checkmark"));
    add("toggle-state", g_variant_new_int32(1));
  }
  if (node.submenu) add("children-display", g_variant_new_string("submenu"));
  return g_variant_builder_end(&builder);
}

// Builds the layout of one item and, as far as depth allows, of its children. Depth 0 lists no
// children, 1 lists them with empty lists of their own, and a negative depth is passed down
// unchanged and so reaches the whole tree. An id out of range gives null, which ReplyLayout turns
// into an error.
GVariant* MenuLayout(const std::vector<DbusMenuNode>& menu, std::int32_t id, std::int32_t depth,
                     const std::vector<std::string>& names) {
  if (id < 0 || static_cast<std::size_t>(id) >= menu.size()) return nullptr;
  const DbusMenuNode& node = menu[static_cast<std::size_t>(id)];
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (depth != 0) {
    for (std::int32_t child : node.children)
      g_variant_builder_add(&children, "v", MenuLayout(menu, child, depth < 0 ? depth : depth - 1, names));
  }
  return g_variant_new("(i@a{sv}av)", id, MenuNodeProperties(node, names), &children);
}

DbusMenu::DbusMenu(GDBusConnection* connection, const char* path, std::function<void()> requestMenu)
    : connection_(connection), path_(path), requestMenu_(std::move(requestMenu)) {
  static const GDBusInterfaceVTable vtable = {MethodCall, GetProperty, nullptr, {}};
  if (GDBusInterfaceInfo* info = InterfaceInfo())
    registration_ = g_dbus_connection_register_object(connection_, path, info, &vtable, this, nullptr, nullptr);
  // Just the root, so calls that arrive before the first SetItems find a valid menu.
  menu_ = FlattenMenu({});
}

// The timer and the registration both hold a bare pointer to this object and must go with it.
// Calls still waiting get an answer here, since nothing else would reply to them and their hosts
// would wait until their own time limit.
DbusMenu::~DbusMenu() {
  if (timeout_) g_source_remove(timeout_);
  for (GDBusMethodInvocation* invocation : waitingAboutToShow_)
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  for (const PendingLayout& waiting : waitingLayouts_)
    g_dbus_method_invocation_return_dbus_error(waiting.invocation, "com.canonical.dbusmenu.Error", "gone");
  if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
}

// Callers put their invocation on a waiting list first, because requestMenu_ may lead to SetItems
// before it returns. The timer runs from the first waiting call, and later ones share its
// deadline.
void DbusMenu::Request() {
  if (!timeout_) timeout_ = g_timeout_add(kAnswerMilliseconds, AnswerTimeout, this);
  // One press at a time: the owner answers each with one menu.
  if (requested_) return;
  // Set before the call: if SetItems ran inside requestMenu_ and cleared the flag, setting it
  // afterwards would block every later request.
  requested_ = true;
  requestMenu_();
}

gboolean DbusMenu::AnswerTimeout(gpointer data) {
  auto* self = static_cast<DbusMenu*>(data);
  // The source ends with this call, so its id is cleared first; otherwise AnswerWaiting would
  // remove it a second time. requested_ stays set, as the owner still owes its menu.
  self->timeout_ = 0;
  self->AnswerWaiting(false);
  return G_SOURCE_REMOVE;
}

void DbusMenu::SetItems(const std::vector<MenuItemView>& items, HWND owner) {
  requested_ = false;
  // From now on GetLayout is answered at once from menu_.
  tracked_ = true;
  owner_ = owner;
  std::vector<DbusMenuNode> menu = FlattenMenu(items);
  // An equal menu keeps its revision and sends no signal, so a host need not read it again. A
  // changed one goes from revision 4 to 5, say, and is announced as (5, 0), where 0 means from the
  // root down.
  const bool changed = menu != menu_;
  if (changed) {
    menu_ = std::move(menu);
    ++revision_;
    g_dbus_connection_emit_signal(connection_, nullptr, path_.c_str(), kInterface, "LayoutUpdated",
                                  g_variant_new("(ui)", revision_, 0), nullptr);
  }
  AnswerWaiting(changed);
}

void DbusMenu::AnswerWaiting(bool changed) {
  if (timeout_) {
    g_source_remove(timeout_);
    timeout_ = 0;
  }
  // The list is emptied before the replies go out, so each invocation is answered once and one
  // added meanwhile waits for the next round.
  for (GDBusMethodInvocation* invocation : std::exchange(waitingAboutToShow_, {}))
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", changed));
  for (const PendingLayout& waiting : std::exchange(waitingLayouts_, {}))
    ReplyLayout(waiting.invocation, waiting.parent, waiting.depth, waiting.names);
}

void DbusMenu::ReplyLayout(GDBusMethodInvocation* invocation, std::int32_t parent, std::int32_t depth,
                           const std::vector<std::string>& names) {
  GVariant* layout = MenuLayout(menu_, parent, depth, names);
  if (!layout) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no item %d",
                                          parent);
    return;
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", revision_, layout));
}

// The result says whether the item exists, not whether something was chosen: an event other than a
// click on a known item is accepted and ignored. The command is posted and not sent, so the reply
// to the host does not wait for the owner to handle it.
bool DbusMenu::Event(std::int32_t id, const char* event) {
  if (id < 0 || static_cast<std::size_t>(id) >= menu_.size()) return false;
  const DbusMenuNode& node = menu_[static_cast<std::size_t>(id)];
  // As TrackPopupMenu, only a plain enabled item is chosen.
  if (g_strcmp0(event, "clicked") == 0 && node.command != 0 && node.enabled && owner_)
    PostMessageW(owner_, WM_COMMAND, node.command, 0);
  return true;
}

// Each branch replies to its invocation once, or puts it on a waiting list for AnswerWaiting or
// the destructor to reply to.
void DbusMenu::MethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                          GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<DbusMenu*>(data);
  if (g_strcmp0(method, "GetLayout") == 0) {
    gint32 parent, depth;
    GVariant* names;
    g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
    std::vector<std::string> wanted = Strings(names);
    g_variant_unref(names);
    // A host reads the layout when the item comes; the owner is asked once.
    if (!self->tracked_) {
      // Stored with its arguments, so that the reply can be built from whatever menu_ holds later.
      // It must be on the list before Request, which may answer at once.
      self->waitingLayouts_.push_back(PendingLayout{invocation, parent, depth, std::move(wanted)});
      self->Request();
      return;
    }
    self->ReplyLayout(invocation, parent, depth, wanted);
  } else if (g_strcmp0(method, "GetGroupProperties") == 0) {
    GVariant *ids, *names;
    g_variant_get(parameters, "(@ai@as)", &ids, &names);
    const std::vector<std::string> wanted = Strings(names);
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
    // Ids outside the menu are left out of the reply and do not make the whole call fail.
    for (std::int32_t id : Ints(ids)) {
      if (id >= 0 && static_cast<std::size_t>(id) < self->menu_.size())
        g_variant_builder_add(&builder, "(i@a{sv})", id,
                              MenuNodeProperties(self->menu_[static_cast<std::size_t>(id)], wanted));
    }
    g_variant_unref(ids);
    g_variant_unref(names);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &builder));
  } else if (g_strcmp0(method, "GetProperty") == 0) {
    gint32 id;
    const gchar* name;
    g_variant_get(parameters, "(i&s)", &id, &name);
    GVariant* value = nullptr;
    if (id >= 0 && static_cast<std::size_t>(id) < self->menu_.size()) {
      GVariant* properties = MenuNodeProperties(self->menu_[static_cast<std::size_t>(id)], {name});
      // Takes the floating dictionary over so that it can be released below. The value found has a
      // reference of its own and outlives it.
      g_variant_ref_sink(properties);
      value = g_variant_lookup_value(properties, name, nullptr);
      g_variant_unref(properties);
    }
    if (value)
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    else
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "no property %s of item %d", name, id);
    if (value) g_variant_unref(value);
  } else if (g_strcmp0(method, "Event") == 0) {
    gint32 id;
    const gchar* event;
    // The null places skip the event's data and timestamp, which are not used.
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    if (self->Event(id, event))
      g_dbus_method_invocation_return_value(invocation, nullptr);
    else
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no item %d", id);
  } else if (g_strcmp0(method, "EventGroup") == 0) {
    GVariantIter* events;
    g_variant_get(parameters, "(a(isvu))", &events);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gint32 id;
    const gchar* event;
    while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
      // An unknown id is collected for the reply, and the remaining events are still carried out.
      if (!self->Event(id, event)) g_variant_builder_add(&errors, "i", id);
    }
    g_variant_iter_free(events);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
  } else if (g_strcmp0(method, "AboutToShow") == 0) {
    gint32 id;
    g_variant_get(parameters, "(i)", &id);
    // The menu as a whole is about to open: the owner is asked for it, as a
    // right press on its icon does, and the host learns whether it changed.
    if (id != 0) {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
      return;
    }
    self->waitingAboutToShow_.push_back(invocation);
    self->Request();
  } else if (g_strcmp0(method, "AboutToShowGroup") == 0) {
    GVariant* ids;
    g_variant_get(parameters, "(@ai)", &ids);
    // Only id 0, the menu as a whole, leads to a request; ids of submenus ask for nothing.
    const std::vector<std::int32_t> list = Ints(ids);
    g_variant_unref(ids);
    // No wait here: a changed menu is announced with LayoutUpdated.
    if (std::find(list.begin(), list.end(), 0) != list.end()) self->Request();
    // Both lists are empty: at this point no update is known, and no id is reported as wrong.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                                                    g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
  } else {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                          method);
  }
}

// These values are fixed and do not depend on the menu, so the object pointer is not used. For an
// unknown name GDBus expects null together with a filled error.
GVariant* DbusMenu::GetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                GError** error, gpointer) {
  if (g_strcmp0(property, "Version") == 0) return g_variant_new_uint32(3);
  if (g_strcmp0(property, "TextDirection") == 0) return g_variant_new_string("ltr");
  if (g_strcmp0(property, "Status") == 0) return g_variant_new_string("normal");
  if (g_strcmp0(property, "IconThemePath") == 0) return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
  return nullptr;
}

}  // namespace platform::gtk

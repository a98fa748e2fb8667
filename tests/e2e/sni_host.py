"""A StatusNotifierWatcher with a host, as a desktop's panel runs it (KDE
Plasma, GNOME Shell's AppIndicator extension), on the session bus of
DBUS_SESSION_BUS_ADDRESS. It prints what happens to items on standard output
and answers commands on standard input, one line each:

    registered SERVICE          an item registered (SERVICE is its bus name)
    unregistered SERVICE        its bus name left the bus
    props JSON                  answer to "props": the item's properties
    menu JSON                   answer to "menu": AboutToShow, then the layout
    done COMMAND                answer to "activate", "click ID", "context"
    error COMMAND MESSAGE       a command failed

Commands act on the item registered last. With --no-host the watcher says
that no host is registered (a watcher whose panel is gone). With --panel it
also shows the items in a small panel window at the bottom right of the
screen: the icon scaled to 24 pixels, activated by a left click; a right
click opens the exported menu as a GTK menu.
"""
import argparse
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

INTROSPECTION = """<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>"""


def say(*words):
    print(" ".join(str(w) for w in words), flush=True)


class Watcher:
    def __init__(self, bus, host):
        self.bus = bus
        self.host = host
        self.items = {}  # service -> (bus name, path, name watch)
        self.last = None
        self.panel = None
        info = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION).interfaces[0]
        bus.register_object("/StatusNotifierWatcher", info, self.method_call, self.get_property, None)

    # -- the watcher's interface --------------------------------------------
    def method_call(self, bus, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            name, obj = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
            key = name + obj if service.startswith("/") else service
            if key not in self.items:
                watch = Gio.bus_watch_name_on_connection(bus, name, Gio.BusNameWatcherFlags.NONE, None,
                                                         lambda *_: self.vanished(key))
                self.items[key] = (name, obj, watch)
            self.last = key
            invocation.return_value(None)
            bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                            GLib.Variant("(s)", (key,)))
            say("registered", key)
            if self.panel:
                self.panel.refresh()
        elif method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def get_property(self, bus, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", list(self.items))
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", self.host)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def vanished(self, key):
        name, obj, watch = self.items.pop(key)
        Gio.bus_unwatch_name(watch)
        self.bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemUnregistered",
                             GLib.Variant("(s)", (key,)))
        say("unregistered", key)
        if self.panel:
            self.panel.refresh()

    # -- talking to an item --------------------------------------------------
    def call(self, key, path, interface, method, args, reply_type=None):
        name = self.items[key][0]
        return self.bus.call_sync(name, path, interface, method, args,
                                  GLib.VariantType(reply_type) if reply_type else None,
                                  Gio.DBusCallFlags.NONE, 5000, None)

    def props(self, key):
        name, obj, _ = self.items[key]
        values = self.call(key, obj, "org.freedesktop.DBus.Properties", "GetAll", GLib.Variant("(s)", (ITEM,)),
                           "(a{sv})").unpack()[0]
        return values

    def layout(self, key):
        name, obj, _ = self.items[key]
        menu_path = self.props(key)["Menu"]
        need = self.call(key, menu_path, MENU, "AboutToShow", GLib.Variant("(i)", (0,)), "(b)").unpack()[0]
        revision, root = self.call(key, menu_path, MENU, "GetLayout", GLib.Variant("(iias)", (0, -1, [])),
                                   "(u(ia{sv}av))").unpack()
        return need, revision, root

    def click(self, key, item_id):
        menu_path = self.props(key)["Menu"]
        self.call(key, menu_path, MENU, "Event", GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("i", 0), 0)))


def describe(props):
    pixmaps = props.get("IconPixmap", [])
    icons = []
    for width, height, data in pixmaps:
        data = bytes(data)
        # ARGB in network byte order: the red shield of the program's icon.
        red = sum(1 for i in range(0, len(data), 4) if data[i] > 128 and data[i + 1] > 120
                  and data[i + 2] < 80 and data[i + 3] < 80)
        icons.append({"width": width, "height": height, "bytes": len(data), "red": red})
    tip = props.get("ToolTip", ("", [], "", ""))
    return {"Id": props.get("Id"), "Title": props.get("Title"), "Status": props.get("Status"),
            "Category": props.get("Category"), "ItemIsMenu": props.get("ItemIsMenu"), "Menu": props.get("Menu"),
            "ToolTip": tip[2], "icons": icons}


def flat_layout(node):
    item_id, properties, children = node
    out = []
    for child in children:
        cid, cprops, grandchildren = child
        out.append({"id": cid, "label": cprops.get("label", ""), "enabled": cprops.get("enabled", True),
                    "type": cprops.get("type", "standard"), "children": len(grandchildren)})
    return out


def command(watcher, line):
    words = line.split()
    if not words:
        return
    what = words[0]
    key = watcher.last
    try:
        if key not in watcher.items:
            raise RuntimeError("no item")
        if what == "props":
            say("props", json.dumps(describe(watcher.props(key)), ensure_ascii=False))
        elif what == "menu":
            need, revision, root = watcher.layout(key)
            say("menu", json.dumps({"needUpdate": need, "revision": revision, "items": flat_layout(root)},
                                   ensure_ascii=False))
        elif what == "activate":
            watcher.call(key, watcher.items[key][1], ITEM, "Activate", GLib.Variant("(ii)", (0, 0)))
            say("done", what)
        elif what == "context":
            watcher.call(key, watcher.items[key][1], ITEM, "ContextMenu", GLib.Variant("(ii)", (0, 0)))
            say("done", what)
        elif what == "click":
            watcher.click(key, int(words[1]))
            say("done", what)
        else:
            say("error", what, "unknown command")
    except Exception as e:  # noqa: BLE001 - every failure goes back to the test
        say("error", what, str(e).replace("\n", " "))


class Panel:
    """A strip of registered items at the bottom right, drawn as a desktop's
    panel draws them."""

    SIZE = 24

    def __init__(self, watcher):
        for namespace, version in (("Gdk", "3.0"), ("GdkPixbuf", "2.0"), ("Gtk", "3.0")):
            gi.require_version(namespace, version)
        from gi.repository import Gdk, GdkPixbuf, Gtk
        self.Gtk, self.Gdk, self.GdkPixbuf = Gtk, Gdk, GdkPixbuf
        self.watcher = watcher
        self.window = Gtk.Window(type=Gtk.WindowType.TOPLEVEL, title="sni panel")
        self.window.set_type_hint(Gdk.WindowTypeHint.DOCK)
        self.window.set_decorated(False)
        self.box = Gtk.Box(spacing=4)
        self.box.set_border_width(4)
        self.window.add(self.box)
        self.window.override_background_color(Gtk.StateFlags.NORMAL, Gdk.RGBA(0.25, 0.25, 0.25, 1))
        self.window.show_all()
        self.refresh()

    def refresh(self):
        Gtk = self.Gtk
        for child in self.box.get_children():
            self.box.remove(child)
        for key in list(self.watcher.items):
            try:
                props = self.watcher.props(key)
            except GLib.Error:
                continue
            button = Gtk.EventBox()
            image = Gtk.Image()
            pixmaps = props.get("IconPixmap", [])
            if pixmaps:
                width, height, data = max(pixmaps, key=lambda p: p[0])
                data = bytes(data)
                rgba = bytearray()
                for i in range(0, len(data), 4):
                    rgba += bytes((data[i + 1], data[i + 2], data[i + 3], data[i]))
                pixbuf = self.GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(bytes(rgba)),
                                                              self.GdkPixbuf.Colorspace.RGB, True, 8, width, height,
                                                              width * 4)
                image.set_from_pixbuf(pixbuf.scale_simple(self.SIZE, self.SIZE, self.GdkPixbuf.InterpType.BILINEAR))
            image.set_size_request(self.SIZE, self.SIZE)
            button.add(image)
            button.set_tooltip_text(props.get("ToolTip", ("", [], props.get("Title", ""), ""))[2])
            button.connect("button-press-event", self.pressed, key)
            self.box.pack_start(button, False, False, 0)
        self.box.show_all()
        # A strip as high as a panel, as wide as its items, in the corner.
        count = len(self.box.get_children())
        width, height = max(1, count) * (self.SIZE + 4) + 4, self.SIZE + 8
        screen = self.window.get_screen()
        self.window.set_size_request(width, height)
        self.window.resize(width, height)
        self.window.move(screen.get_width() - width, screen.get_height() - height)

    def pressed(self, widget, event, key):
        if event.type != self.Gdk.EventType.BUTTON_PRESS:
            return True
        if event.button == 1:
            command(self.watcher, "activate")
        elif event.button == 3:
            _, _, root = self.watcher.layout(key)
            menu = self.Gtk.Menu()
            for item in flat_layout(root):
                if item["type"] == "separator":
                    entry = self.Gtk.SeparatorMenuItem()
                else:
                    entry = self.Gtk.MenuItem.new_with_mnemonic(item["label"])
                    entry.set_sensitive(item["enabled"])
                    entry.connect("activate", lambda _w, i=item["id"]: self.watcher.click(key, i))
                menu.append(entry)
            menu.show_all()
            menu.attach_to_widget(widget, None)
            menu.popup_at_pointer(event)
            self.menu = menu
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--no-host", action="store_true")
    parser.add_argument("--panel", action="store_true")
    args = parser.parse_args()
    bus = Gio.DBusConnection.new_for_address_sync(
        GLib.getenv("DBUS_SESSION_BUS_ADDRESS"),
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    watcher = Watcher(bus, host=not args.no_host)
    loop = GLib.MainLoop()

    def acquired(*_):
        say("watcher", bus.get_unique_name())

    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, acquired,
                                   lambda *_: (say("error", "name", "taken"), loop.quit()))
    if args.panel:
        watcher.panel = Panel(watcher)

    def stdin_ready(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        command(watcher, line)
        return True

    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, stdin_ready)
    loop.run()


if __name__ == "__main__":
    main()

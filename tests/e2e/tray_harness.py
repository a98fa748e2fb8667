"""Helpers for scenarios with the notification area: a stand-alone system
tray (trayer, which hosts icons through the XEMBED system tray protocol as
desktop panels do) on a harness Session, the icons docked in it and the popup
menus a program shows; and a StatusNotifierItem watcher and host on the
session's own bus (sni_host.py), as KDE Plasma and GNOME Shell run them.

    tray = tray_harness.start_tray(session)
    icon = tray.wait_icon("microclient")
    session.click(*icon.centre(), button=3)
    menu = tray_harness.wait_menu(session, "microclient")
    session.click(*menu.item_centre(1, count=2))
"""
import json
import os
import re
import subprocess
import sys

import harness

# A line of `xwininfo -root -tree`: indentation, id, name, class, geometry
# relative to the parent, absolute position.
_TREE_LINE = re.compile(r'^(\s*)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \((.*)\)\s+'
                        r'(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)')


class Window:
    def __init__(self, wid, name, wm_class, x, y, width, height, depth):
        self.id = wid
        self.name = name
        self.wm_class = wm_class  # (instance, class), or () when unset
        self.x, self.y, self.width, self.height = x, y, width, height
        self.depth = depth

    def centre(self):
        return self.x + self.width // 2, self.y + self.height // 2

    def __repr__(self):
        return "Window(%s %r %r %dx%d+%d+%d)" % (hex(self.id), self.name, self.wm_class, self.width, self.height,
                                                 self.x, self.y)


def window_tree(session):
    """Every window on the display, depth first, with absolute positions."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], env=session.env(), capture_output=True, text=True,
                         errors="replace").stdout
    windows = []
    for line in out.splitlines():
        m = _TREE_LINE.match(line)
        if not m:
            continue
        indent, wid, name, classes, w, h, x, y = m.groups()
        wm_class = tuple(re.findall(r'"([^"]*)"', classes))
        windows.append(Window(int(wid, 16), name, wm_class, int(x), int(y), int(w), int(h), len(indent)))
    return windows


def viewable(session, wid):
    return on_screen(session, wid) is not None


_INFO = re.compile(r"Absolute upper-left X:\s+(-?\d+).*Absolute upper-left Y:\s+(-?\d+).*"
                   r"Width:\s+(\d+).*Height:\s+(\d+).*Map State:\s+IsViewable", re.S)


def on_screen(session, wid):
    """(x, y, width, height) of a viewable window, or None: both from one
    look at the window, so that the place is the one it is shown at."""
    out = subprocess.run(["xwininfo", "-id", str(wid)], env=session.env(), capture_output=True, text=True).stdout
    m = _INFO.search(out)
    return tuple(int(v) for v in m.groups()) if m else None


class Tray:
    """A trayer process docked at one edge of the screen."""

    def __init__(self, session, proc):
        self.session = session
        self.proc = proc

    def panel(self):
        """The tray's panel window, or None before it is up."""
        for w in window_tree(self.session):
            if w.name == "panel" and w.wm_class[-1:] == ("trayer",):
                return w
        return None

    def icons(self):
        """The icons docked in the panel: the programs' own windows inside
        the panel's sockets, with their WM_CLASS and title."""
        tree = window_tree(self.session)
        icons, inside = [], None
        for w in tree:
            if inside is not None and w.depth <= inside:
                inside = None
            if w.name == "panel" and w.wm_class[-1:] == ("trayer",):
                inside = w.depth
            elif inside is not None and w.wm_class and w.width > 1 and viewable(self.session, w.id):
                icons.append(w)
        return icons

    def wait_icon(self, wm_class, timeout=10):
        """The docked icon whose WM_CLASS instance or class is wm_class."""
        def find():
            for icon in self.icons():
                if wm_class in icon.wm_class:
                    return icon
            return None
        return harness.wait_for(find, timeout=timeout, what="tray icon of %r" % wm_class)

    def wait_no_icon(self, wm_class, timeout=10):
        harness.wait_for(lambda: not any(wm_class in i.wm_class for i in self.icons()), timeout=timeout,
                         what="no tray icon of %r" % wm_class)

    def screenshot(self, path, margin=0):
        """A picture of the panel alone."""
        p = self.panel()
        subprocess.run(["import", "-window", "root", "-crop",
                        "%dx%d+%d+%d" % (p.width + 2 * margin, p.height + 2 * margin, max(0, p.x - margin),
                                         max(0, p.y - margin)), path],
                       env=self.session.env(), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path


def start_tray(session, edge="bottom", align="right", height=32):
    """Starts trayer at an edge of the screen and waits until its panel is
    up; programs started afterwards dock their icons in it (GTK programs
    also dock when the tray comes later)."""
    proc = session.start(["trayer", "--edge", edge, "--align", align, "--widthtype", "request",
                          "--height", str(height), "--SetDockType", "true", "--SetPartialStrut", "true",
                          "--transparent", "false", "--tint", "0x404040"], quiet=True)
    tray = Tray(session, proc)
    harness.wait_for(tray.panel, timeout=10, what="trayer panel")
    return tray


class Menu(Window):
    def item_centre(self, index, count, padding=4):
        """Centre of item index of count equally tall items (a GTK menu has a
        few pixels of padding above and below its items)."""
        inner = self.height - 2 * padding
        return self.x + self.width // 2, self.y + padding + inner * (2 * index + 1) // (2 * count)


def popup_menus(session, wm_class):
    """The popup menus the program with this WM_CLASS shows now."""
    menus = []
    tree = window_tree(session)
    top = min((w.depth for w in tree), default=0)
    for w in tree:
        if w.depth != top or wm_class not in w.wm_class:
            continue
        kind = subprocess.run(["xprop", "-id", str(w.id), "_NET_WM_WINDOW_TYPE"], env=session.env(),
                              capture_output=True, text=True).stdout
        place = on_screen(session, w.id) if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in kind else None
        if place:
            menus.append(Menu(w.id, w.name, w.wm_class, *place, w.depth))
    return menus


def wait_menu(session, wm_class, timeout=10):
    return harness.wait_for(lambda: (popup_menus(session, wm_class) or [None])[0], timeout=timeout,
                            what="popup menu of %r" % wm_class)


def wait_no_menu(session, wm_class, timeout=10):
    harness.wait_for(lambda: not popup_menus(session, wm_class), timeout=timeout, what="no popup menu")


class SniHost:
    """sni_host.py on the session's bus: the items that register with it and
    the host's questions and clicks to the item registered last."""

    def __init__(self, session, proc):
        self.session = session
        self.proc = proc
        self.out = harness.OutputLines(proc.stdout)
        self.name = self.out.expect("watcher ").split()[1]

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def ask(self, command, timeout=10):
        """Sends a command and answers its reply: parsed JSON for "props" and
        "menu"; an "error" line fails."""
        self.send(command)
        what = command.split()[0]
        line = self.out.expect_any((what + " ", "done " + what, "error " + what), timeout=timeout)
        if line.startswith("error"):
            raise AssertionError(line)
        if line.startswith("done"):
            return None
        return json.loads(line[len(what) + 1:])

    def wait_registered(self, timeout=15):
        return self.out.expect("registered ", timeout=timeout).split()[1]

    def wait_unregistered(self, service, timeout=15):
        self.out.expect("unregistered " + service, timeout=timeout)

    def stop(self):
        """Ends the watcher, as a panel that quits or crashes."""
        self.proc.stdin.close()
        self.proc.wait(timeout=10)


def start_sni_host(session, *flags):
    """Starts a StatusNotifierWatcher with a host on the session's bus (the
    bus is started first if the session has none) and waits until it owns
    the watcher's name. flags: "--no-host", "--panel"."""
    if not session.bus:
        session.start_bus()
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sni_host.py")
    proc = subprocess.Popen([sys.executable, script] + list(flags), env=session.env(), stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    session.procs.append(proc)
    return SniHost(session, proc)

"""Gives the X root window a known colour, the way desktop background setters
do (a pixmap as its background and in _XROOTPMAP_ID, which compositing
managers draw), and reports every button press that reaches it.

    root_window.py RRGGBB

Prints "ready" once the background is set, then "press X Y" for each press
on the root window itself, until it is ended.
"""
import ctypes
import sys


class XButtonEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                ("button", ctypes.c_uint), ("same_screen", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("button", XButtonEvent), ("pad", ctypes.c_long * 24)]


BUTTON_PRESS = 4
BUTTON_PRESS_MASK = 1 << 2
PROP_MODE_REPLACE = 0
XA_PIXMAP = 20


def main():
    colour = int(sys.argv[1], 16)
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XCreatePixmap.restype = ctypes.c_ulong
    x.XDefaultGC.restype = ctypes.c_void_p
    x.XInternAtom.restype = ctypes.c_ulong
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    if not display.value:
        sys.exit("cannot open the display")
    screen = x.XDefaultScreen(display)
    root = ctypes.c_ulong(x.XDefaultRootWindow(display))
    width, height = x.XDisplayWidth(display, screen), x.XDisplayHeight(display, screen)
    depth = x.XDefaultDepth(display, screen)
    pixmap = ctypes.c_ulong(x.XCreatePixmap(display, root, width, height, depth))
    gc = ctypes.c_void_p(x.XDefaultGC(display, screen))
    x.XSetForeground(display, gc, ctypes.c_ulong(colour))
    x.XFillRectangle(display, pixmap, gc, 0, 0, width, height)
    x.XSetWindowBackgroundPixmap(display, root, pixmap)
    for name in (b"_XROOTPMAP_ID", b"_XSETROOT_ID"):
        atom = ctypes.c_ulong(x.XInternAtom(display, name, 0))
        x.XChangeProperty(display, root, atom, ctypes.c_ulong(XA_PIXMAP), 32, PROP_MODE_REPLACE,
                          ctypes.byref(pixmap), 1)
    x.XClearWindow(display, root)
    x.XSelectInput(display, root, ctypes.c_long(BUTTON_PRESS_MASK))
    x.XSync(display, 0)
    print("ready", flush=True)
    event = XEvent()
    while True:
        x.XNextEvent(display, ctypes.byref(event))
        if event.type == BUTTON_PRESS and event.button.window == root.value:
            print("press %d %d" % (event.button.x_root, event.button.y_root), flush=True)


if __name__ == "__main__":
    main()

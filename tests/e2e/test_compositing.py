"""The login window under a compositing manager: its per-pixel alpha shows
the desktop through its transparent parts, and a click on a fully
transparent pixel reaches the window beneath (here the root window, of a
known colour)."""
import ctypes
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")
ROOT_COLOUR = "3060c0"


def pixel(image, x, y):
    res = subprocess.run(["convert", image, "-format", "%%[hex:p{%d,%d}]" % (x, y), "info:"], capture_output=True,
                         text=True, check=True)
    return res.stdout.strip().lower()[:6]


def compositing(display):
    """A compositing manager owns the display's _NET_WM_CM_S0 selection."""
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XInternAtom.restype = ctypes.c_ulong
    x.XGetSelectionOwner.restype = ctypes.c_ulong
    dpy = ctypes.c_void_p(x.XOpenDisplay(display.encode()))
    if not dpy.value:
        return False
    try:
        atom = ctypes.c_ulong(x.XInternAtom(dpy, b"_NET_WM_CM_S0", 0))
        return x.XGetSelectionOwner(dpy, atom) != 0
    finally:
        x.XCloseDisplay(dpy)


class CompositingTest(unittest.TestCase):
    def test_transparent_corners_show_and_pass_on_to_the_desktop(self):
        with harness.Session() as s:
            here = os.path.dirname(os.path.abspath(__file__))
            root = subprocess.Popen(["/usr/bin/python3", os.path.join(here, "root_window.py"), ROOT_COLOUR],
                                    env=s.env(), stdout=subprocess.PIPE, text=True, start_new_session=True)
            s.procs.append(root)
            presses = harness.OutputLines(root.stdout)
            presses.expect("ready")
            picom = s.start(["picom", "--backend", "xrender", "--no-fading-openclose"], quiet=True)
            harness.wait_for(lambda: compositing(s.display), timeout=10, what="the compositing manager")
            os.makedirs(s.desktop())
            proc = s.start([harness.executable()])
            login = s.wait_window(harness.login_title(), pid=proc.pid)
            x, y, w, h = s.geometry(login)
            shot = os.path.join(s.home, "composited.png")
            # The corner of the skin is fully transparent; the middle of the
            # knight's cape is not.
            corner, cape = (x + 6, y + 6), (x + 250, y + 400)
            try:
                harness.wait_for(lambda: s.screenshot(shot) and pixel(shot, *cape) != ROOT_COLOUR
                                 and pixel(shot, *corner) == ROOT_COLOUR, timeout=20, interval=0.3,
                                 what="the login window drawn over the desktop")
            except harness.Timeout:
                # Where the window stands now, and what the two points show.
                raise harness.Timeout("login window drawn over the desktop: at %r, now at %r; cape %s, corner %s%s" % (
                    (x, y, w, h), s.geometry(login), pixel(shot, *cape), pixel(shot, *corner), s.keep_screen()))
            if SHOTS:
                s.screenshot(os.path.join(SHOTS, "compositing-login.png"))
            self.assertIsNone(picom.poll(), "the compositing manager runs")

            s.click(*corner)
            self.assertEqual(presses.expect("press", timeout=10), "press %d %d" % corner)
            s.click(*cape)
            self.assertEqual(presses.rest(1.0), [], "the skin itself takes its clicks")
            self.assertIsNone(proc.poll())

if __name__ == "__main__":
    unittest.main()

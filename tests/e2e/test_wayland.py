"""The launcher on a Wayland desktop: weston with XWayland. weston places
the windows it manages itself; the overlay goes where the login window
really is, the hand-off maximises the play window through the compositor and
the settings popup drops down at its button."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_game_handoff import LOGIN_BUTTON, QUICK_ENTER  # noqa: E402
from test_play_stage import open_settings, play_button  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")
PLAY = "^Morvane - "
W, H = 1158, 730


def pixel(image, x, y):
    res = subprocess.run(["convert", image, "-format", "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]",
                          "-crop", "1x1+%d+%d" % (x, y), "info:"], capture_output=True, text=True, check=True)
    return tuple(int(v) for v in res.stdout.split())


def golden(rgb):
    """The demo login page's gold login button, not the dark panel of the
    skin beneath the overlay."""
    r, g, b = rgb
    return r > 150 and g > 100 and b < r - 60


def net_wm_state(session, window):
    return subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"], env=session.env(), capture_output=True,
                          text=True).stdout


def settled_geometry(session, window):
    """Where weston shows the window once it placed it: it maps a window's
    frame first and moves it to its place afterwards."""
    last = [None]

    def settled():
        time.sleep(0.3)
        now = session.geometry(window)
        same, last[0] = now == last[0], now
        return same and now
    return harness.wait_for(settled, timeout=10, what="the window in its place")


@unittest.skipUnless(harness.WestonSession.available(), "needs weston with XWayland")
class WaylandDesktopTest(unittest.TestCase):
    def setUp(self):
        self.session = s = harness.WestonSession()
        self.addCleanup(s.close)
        os.makedirs(s.desktop())
        self.log = os.path.join(s.home, "requests.log")
        harness.start_demo_server(s, self.log)
        self.proc = s.start([harness.executable()])

    def shot(self, name):
        return self.session.screenshot(os.path.join(SHOTS or self.session.home, name))

    def test_login_window_overlay_hand_off_and_play_window(self):
        s = self.session
        login = s.wait_window(harness.login_title(), pid=self.proc.pid)
        overlay = s.wait_window("^QumoWindow$", pid=self.proc.pid)
        harness.wait_request(self.log, "/client/onload-marker", timeout=60)
        # weston puts the login window where it likes; the overlay follows
        # the login window's real place.
        def overlay_at_offset():
            x, y, _, _ = s.geometry(login)
            return s.geometry(overlay) == (x + 570, y + 270, 482, 370)
        harness.wait_for(overlay_at_offset, timeout=10, what="the overlay at its offset")
        x, y, w, h = s.geometry(login)
        self.assertEqual((w, h), (W, H))
        self.assertTrue(0 <= x <= 1920 - W and 0 <= y <= 1080 - H, "on the screen: %r" % ((x, y),))
        want = s.geometry(overlay)
        # The compositor shows the page there, above the login window.
        button = (want[0] + LOGIN_BUTTON[0], want[1] + LOGIN_BUTTON[1])
        harness.wait_for(lambda: golden(pixel(self.shot("wayland-login.png"), *button)), timeout=20, interval=0.5,
                         what="the login page shown over the login window")

        s.click(want[0] + QUICK_ENTER[0], want[1] + QUICK_ENTER[1])
        play = s.wait_window(PLAY, pid=self.proc.pid, timeout=30)
        harness.wait_request(self.log, "/game/onload-marker")
        s.wait_no_window(harness.login_title(), pid=self.proc.pid)
        s.wait_no_window("^QumoWindow$", pid=self.proc.pid)
        # Maximised by the compositor: the whole width, below its panel.
        harness.wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in net_wm_state(s, play), what="maximised")
        harness.wait_for(lambda: s.geometry(play)[2] == 1920 and sum(s.geometry(play)[1::2]) == 1080,
                         what="the play window filling the work area")
        x, y, w, _ = s.geometry(play)
        self.shot("wayland-play.png")

        # The settings popup drops down at the bottom-right corner of its
        # button; a click on the play window hides it.
        _, px, py = open_settings(s, self.proc, play)
        self.assertEqual((px, py), (x + w - 349 + 205 + 38, y + 25))
        self.shot("wayland-settings.png")
        s.click(600, y + 16)
        s.wait_no_window("^colorskin$", pid=self.proc.pid)

        # weston cannot minimise an X window: minimising, and hiding without
        # a tray, leave the play window where it was, maximised, and it
        # answers its buttons afterwards.
        for button in ("minbtn", "hidebtn"):
            s.click(*play_button(s, play, button))
            popup, _, _ = open_settings(s, self.proc, play)
            self.assertEqual(s.geometry(play), (x, y, w, 1080 - y), button)
            self.assertIn("_NET_WM_STATE_MAXIMIZED_VERT", net_wm_state(s, play))
            s.click(600, y + 16)
            s.wait_no_window("^colorskin$", pid=self.proc.pid)

        s.click(*play_button(s, play, "closebtn"))
        # Without a seat weston gives no window the keyboard: the box is
        # answered with a click on "Yes".
        box = s.wait_window("^提示$", pid=self.proc.pid)
        bx, by, bw, bh = settled_geometry(s, box)
        self.shot("wayland-exit-question.png")
        s.click(bx + bw // 4, by + bh - 18)
        s.wait_no_window("^提示$", pid=self.proc.pid)
        self.shot("wayland-after-exit.png")
        self.assertEqual(self.proc.wait(timeout=15), 0)


if __name__ == "__main__":
    if not harness.WestonSession.available():
        sys.exit(77)
    unittest.main()

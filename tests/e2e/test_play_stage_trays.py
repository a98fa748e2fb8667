"""The play stage on desktops whose tray is not an XEMBED one: a
StatusNotifierItem watcher and host on the session bus (as KDE Plasma and
GNOME Shell run them), no tray at all, and a tray that comes after the game.
"""
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import tray_harness  # noqa: E402
from test_play_stage import answer_exit, enter_game, play_button  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")
PLAY = "^Morvane - "


def iconic(session, window):
    """The window manager shows the window as an icon (minimised)."""
    out = subprocess.run(["xprop", "-id", str(window), "WM_STATE"], env=session.env(), capture_output=True,
                         text=True).stdout
    return re.search(r"window state: Iconic", out) is not None


class TrayScenario(unittest.TestCase):
    def setUp(self):
        # A window manager minimises and restores, as a desktop does.
        self.session = harness.Session(window_manager=True)
        self.addCleanup(self.session.close)
        os.makedirs(self.session.desktop())

    def enter(self):
        self.proc, self.play, self.log = enter_game(self.session)
        self.settle()
        self.place = self.session.geometry(self.play)

    @staticmethod
    def settle():
        # FIXME: a minimise asked for in the moments right after the play
        # window was mapped (the hand-off, a restore) is sometimes never
        # carried out by openbox under load; the play-stage scenarios let
        # the window settle as well.
        time.sleep(1)

    def click(self, name):
        self.session.click(*play_button(self.session, self.play, name))

    def hide_and_expect_minimised(self):
        s = self.session
        self.click("hidebtn")
        harness.wait_for(lambda: iconic(s, self.play) or not s.windows(PLAY, pid=self.proc.pid),
                         what="the play window minimised or hidden")
        self.assertTrue(iconic(s, self.play), "minimised, not hidden")
        self.assertIsNone(self.proc.poll())

    def restore_from_the_window_manager(self):
        s = self.session
        s.xdotool("windowactivate", self.play, check=False)
        s.wait_window(PLAY, pid=self.proc.pid)
        self.assertFalse(iconic(s, self.play))
        self.assertEqual(s.geometry(self.play), self.place, "back at its place and size")
        self.settle()


@unittest.skipUnless(shutil.which("dbus-daemon"), "needs dbus-daemon")
class StatusNotifierTrayTest(TrayScenario):
    def test_item_comes_with_the_play_window_and_brings_it_back(self):
        s = self.session
        host = tray_harness.start_sni_host(s)
        self.enter()
        service = host.wait_registered()
        props = host.ask("props")
        self.assertEqual((props["Title"], props["ToolTip"]), ("Morvane", "Morvane"), "the client name")
        self.assertEqual([(i["width"], i["height"]) for i in props["icons"]], [(16, 16)])
        self.assertGreater(props["icons"][0]["red"], 20, "icon 103, a red shield")

        # Hidden, the window comes back with the host's activation (a left
        # click on the item), at its place and size.
        self.click("hidebtn")
        s.wait_no_window(PLAY, pid=self.proc.pid)
        self.assertFalse(iconic(s, self.play), "hidden, not minimised")
        host.ask("activate")
        s.wait_window(PLAY, pid=self.proc.pid)
        self.assertEqual(s.geometry(self.play), self.place)

        # A minimised window counts as shown: activation leaves it so.
        self.click("minbtn")
        harness.wait_for(lambda: iconic(s, self.play), what="minimised")
        host.ask("activate")
        time.sleep(1)
        self.assertTrue(iconic(s, self.play), "still minimised")
        self.restore_from_the_window_manager()

        # The host shows the program's two-item menu; "显示游戏界面" brings
        # the hidden game back.
        menu = host.ask("menu")
        self.assertEqual([(i["label"], i["enabled"]) for i in menu["items"]],
                         [("显示游戏界面", True), ("退出游戏", True)])
        self.assertEqual(tray_harness.popup_menus(s, "microclient"), [], "the host shows it, not the program")
        ids = [i["id"] for i in menu["items"]]
        self.click("hidebtn")
        s.wait_no_window(PLAY, pid=self.proc.pid)
        host.ask("click %d" % ids[0])
        s.wait_window(PLAY, pid=self.proc.pid)
        self.assertEqual(s.geometry(self.play), self.place)

        # "退出游戏" asks; No keeps playing, Yes ends the program and the
        # item goes with it.
        host.ask("click %d" % ids[1])
        answer_exit(s, self.proc, "alt+n")
        time.sleep(0.5)
        self.assertIsNone(self.proc.poll())
        host.ask("click %d" % ids[1])
        box = s.wait_window("^提示$", pid=self.proc.pid)
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "sni-exit-question.png"))
        s.answer(box, "alt+y")
        self.assertEqual(self.proc.wait(timeout=15), 0)
        host.wait_unregistered(service)

    @unittest.skipUnless(shutil.which("trayer"), "needs trayer, a stand-alone system tray")
    def test_panel_shows_the_item(self):
        """A panel that draws its items (the host's own small one) beside an
        XEMBED tray: the icon is in the panel only."""
        s = self.session
        tray = tray_harness.start_tray(s, align="left")
        host = tray_harness.start_sni_host(s, "--panel")
        panel = s.wait_window("^sni panel$")
        self.enter()
        host.wait_registered()
        harness.wait_for(lambda: s.geometry(panel)[2] >= 32, what="the item in the panel")
        self.assertEqual(tray.icons(), [], "no second icon in the XEMBED tray")
        x, y, w, h = s.geometry(panel)
        if SHOTS:
            subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w + 80, h + 40, x - 80, y - 40),
                            os.path.join(SHOTS, "sni-panel.png")], env=s.env(), check=True)
            s.screenshot(os.path.join(SHOTS, "sni-desk.png"))
        self.click("hidebtn")
        s.wait_no_window(PLAY, pid=self.proc.pid)
        # The pointer on the panel's icon, as a player clicks it.
        s.click(x + w // 2, y + h // 2)
        s.wait_window(PLAY, pid=self.proc.pid)
        self.assertEqual(s.geometry(self.play), self.place)


class NoTrayTest(TrayScenario):
    def test_hiding_minimises_when_no_tray_shows_the_icon(self):
        # No XEMBED tray and no session bus: nothing could bring a hidden
        # window back.
        self.enter()
        self.hide_and_expect_minimised()
        self.restore_from_the_window_manager()

    @unittest.skipUnless(shutil.which("dbus-daemon"), "needs dbus-daemon")
    def test_a_tray_that_comes_later_gets_the_icon(self):
        s = self.session
        # A session bus without a watcher: still no tray.
        s.start_bus()
        self.enter()
        self.hide_and_expect_minimised()
        self.restore_from_the_window_manager()

        # A watcher whose panel is gone shows nothing either.
        host = tray_harness.start_sni_host(s, "--no-host")
        host.wait_registered()
        self.hide_and_expect_minimised()
        self.restore_from_the_window_manager()
        host.stop()

        # The panel comes back: the item registers with it, and the window
        # now hides to it.
        host = tray_harness.start_sni_host(s)
        host.wait_registered()
        self.click("hidebtn")
        s.wait_no_window(PLAY, pid=self.proc.pid)
        self.assertFalse(iconic(s, self.play))
        host.ask("activate")
        s.wait_window(PLAY, pid=self.proc.pid)
        self.assertEqual(s.geometry(self.play), self.place)


if __name__ == "__main__":
    unittest.main()

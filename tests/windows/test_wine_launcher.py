"""The Windows build under Wine on a virtual display: start-up, the single
instance, the shortcut, the login window, the hand-off to the play window,
the autostart value, clearing the URL cache, hiding to the tray and the tray's
clicks and menu. Wine ships no HTML
engine here, so pages do not render; a launcher whose login address holds
the keyword hands off on the overlay's first navigation."""
import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import tray_harness  # noqa: E402
import wine_harness  # noqa: E402
from test_play_stage import play_button  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")
RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"


def wine_menu(session, wm_class):
    """The popup menu the Windows program shows now: Wine maps it as a
    nameless top-level window of the program, which it does not mark as a
    menu for the window manager."""
    tree = tray_harness.window_tree(session)
    top = min((w.depth for w in tree), default=0)
    for w in tree:
        if (w.depth == top and not w.name and wm_class in w.wm_class and w.width > 8 and w.height > 8 and
                tray_harness.viewable(session, w.id)):
            return tray_harness.Menu(w.id, w.name, w.wm_class, w.x, w.y, w.width, w.height, w.depth)
    return None


class WineLauncherTest(unittest.TestCase):
    def start_session(self, window_manager=False):
        self.session = s = harness.Session(window_manager=window_manager)
        self.addCleanup(s.close)
        os.makedirs(s.desktop())
        self.wine = wine_harness.Wine(s)
        self.addCleanup(self.wine.close)
        return s

    def tool(self, name, *args):
        """Runs one of the Windows tools of these tests in the prefix."""
        return self.wine.run([os.path.join(os.path.dirname(wine_harness.executable()), "tests", "windows",
                                           name + ".exe")] + list(args))

    def cache(self, *args):
        return self.tool("url_cache_tool", *args)

    def tray(self, *args):
        return self.tool("tray_tool", *args)

    def cache_entries(self):
        return int(self.cache("count").stdout.decode().strip() or -1)

    def test_login_window_single_instance_shortcut_and_exit(self):
        s = self.start_session()
        exe = wine_harness.executable()
        first = self.wine.start(exe)
        login = s.wait_window("^Morvane$", timeout=60)
        overlay = s.wait_window("^QumoWindow$")
        # Centred on the 1920 x 1080 screen; the overlay at its place.
        self.assertEqual(s.geometry(login), (381, 175, 1158, 730))
        self.assertEqual(s.geometry(overlay), (381 + 570, 175 + 270, 482, 370))
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "wine-login.png"))

        # The shell link on the desktop.
        links = harness.wait_for(lambda: self.wine.desktop_files("Morvane.lnk"), what="the desktop shortcut")
        with open(links[0], "rb") as f:
            self.assertEqual(f.read(4), b"L\0\0\0", "a shell link")

        # A second start is told and ends with 0; the first runs on.
        second = self.wine.start(exe)
        box = s.wait_window("^提示$")
        s.answer(box, "Return")
        self.assertEqual(second.wait(timeout=30), 0)
        self.assertIsNone(first.poll())
        self.assertTrue(s.windows("^Morvane$"))

        # The close button asks; Yes ends the program with 0.
        s.click(381 + 1011, 175 + 243)
        box = s.wait_window("^提示$")
        s.answer(box, "Return")
        self.assertEqual(first.wait(timeout=30), 0)

    @unittest.skipUnless(shutil.which("trayer"), "needs trayer, a stand-alone system tray")
    def test_hand_off_autostart_and_tray(self):
        s = self.start_session(window_manager=True)
        tray = tray_harness.start_tray(s)
        exe = wine_harness.executable("microclient_keyword_login")
        self.assertEqual(self.cache("add", "3").returncode, 0)
        self.assertEqual(self.cache_entries(), 3)
        proc = self.wine.start(exe)
        play = s.wait_window("^QumoClientFrame$", timeout=60)
        time.sleep(1)
        self.assertFalse(s.windows("^Morvane$"), "the login window is hidden")
        self.assertFalse(s.windows("^QumoWindow$"), "the overlay is hidden")
        tray.wait_icon("explorer.exe")
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "wine-play.png"))

        def button(name):
            return play_button(s, play, name)

        # "kaijiqidong" writes the Run value: the executable's path, quoted.
        s.click(*button("setbtn"))
        popup = s.wait_window("^colorskin$")
        px, py, pw, ph = s.geometry(popup)
        self.assertEqual((pw, ph), (58, 54))
        s.click(px + 29, py + 27)
        value = harness.wait_for(lambda: self.wine.reg_query(RUN_KEY, "TEST"), timeout=15, what="the Run value")
        self.assertEqual(value.split(None, 1)[-1], '"%s"' % self.wine.windows_path(exe))

        # "qinglihuancun" empties the URL cache.
        s.click(*button("setbtn"))
        popup = s.wait_window("^colorskin$")
        px, py, _, _ = s.geometry(popup)
        s.click(px + 29, py + 45)
        s.wait_no_window("^colorskin$")
        harness.wait_for(lambda: self.cache_entries() == 0, timeout=15, what="an empty URL cache")

        # "hidebtn" hides the game; the tray keeps the program.
        s.click(*button("hidebtn"))
        s.wait_no_window("^QumoClientFrame$")
        self.assertIsNone(proc.poll())
        self.assertTrue(tray.icons())
        self.assertEqual(self.tray("count").stdout.decode().strip(), "1")

        # A left click on the icon brings the game back.
        self.assertEqual(self.tray("click", "left").returncode, 0)
        s.wait_window("^QumoClientFrame$")

        # The right button opens the tray menu: "显示游戏界面" shows the hidden
        # game, "退出游戏" asks and Yes ends the program with 0.
        menu_class = os.path.basename(exe)

        def open_menu():
            self.assertEqual(self.tray("click", "right").returncode, 0)
            return harness.wait_for(lambda: wine_menu(s, menu_class), what="the tray menu")

        s.click(*button("hidebtn"))
        s.wait_no_window("^QumoClientFrame$")
        menu = open_menu()
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "wine-tray-menu.png"))
        s.click(*menu.item_centre(0, count=2, padding=3))
        s.wait_window("^QumoClientFrame$")
        harness.wait_for(lambda: not wine_menu(s, menu_class), what="no tray menu")
        s.click(*open_menu().item_centre(1, count=2, padding=3))
        box = s.wait_window("^提示$")
        s.answer(box, "Return")
        self.assertEqual(proc.wait(timeout=30), 0)


if __name__ == "__main__":
    wine_harness.main()

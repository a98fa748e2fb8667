"""The play stage on a real display with a system tray: hide to the tray and
back, the tray menu, and the settings popup with its three commands."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import tray_harness  # noqa: E402
from test_game_handoff import QUICK_ENTER, log_in, wait_login_page  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")
W = 1920


def record_files(session):
    """The HTTP records of the engine's disk cache, each with its inode and
    time of writing: a record written again at the same path is another
    record."""
    found = set()
    for folder, _, files in os.walk(os.path.join(session.home, ".cache", "microclient")):
        if "Records" not in folder:
            continue
        for name in files:
            path = os.path.join(folder, name)
            try:
                st = os.stat(path)
            except OSError:
                continue
            found.add((path, st.st_ino, st.st_mtime_ns))
    return found


def wait_records_removed(session, before):
    """Waits until none of the records taken before a clearing is left. The
    network process writes a load's records a while after the load, on a
    busy machine seconds after: a record written after the clearing is not
    one it could remove."""
    harness.wait_for(lambda: not (record_files(session) & before), timeout=30, what="the cache's records removed")


def play_button(session, play, name):
    """Centre of a title-band button of the play window."""
    x, y, w, _ = session.geometry(play)
    links = ["reenterbtn", "chargebtn", "guanfangbtn", "luntanbtn", "kefubtn", "setbtn"]
    if name in links:
        return x + w - 349 + 41 * links.index(name) + 19, y + 16
    return x + w - 91 + 21 * ["hidebtn", "minbtn", "restorebtn", "closebtn"].index(name) + 9, y + 16


def open_settings(session, proc, play):
    """Drops the settings popup down; answers its window and corner."""
    session.click(*play_button(session, play, "setbtn"))
    popup = session.wait_window("^colorskin$", pid=proc.pid)
    px, py, _, _ = session.geometry(popup)
    return popup, px, py


def answer_exit(session, proc, keys):
    box = session.wait_window("^提示$", pid=proc.pid)
    session.answer(box, keys)


def enter_game(session, extra_env=None):
    """Starts the launcher against the demo game and enters the game with the
    login page's quick entry; answers the launcher's process, its play window
    and the demo server's request log."""
    log = os.path.join(session.home, "requests.log")
    harness.start_demo_server(session, log)
    proc = session.start([harness.executable()], extra_env=extra_env)
    overlay = session.wait_window("^QumoWindow$", pid=proc.pid)
    wait_login_page(session, log, overlay)
    x, y, _, _ = session.geometry(overlay)
    session.click(x + QUICK_ENTER[0], y + QUICK_ENTER[1])
    play = session.wait_window("^Morvane - ", pid=proc.pid, timeout=30)
    harness.wait_request(log, "/game/onload-marker")
    return proc, play, log


@unittest.skipUnless(shutil.which("trayer"), "needs trayer, a stand-alone system tray")
class PlayStageTest(unittest.TestCase):
    def setUp(self):
        # A window manager keeps the maximised play window off the tray's
        # panel, as a desktop does.
        self.session = s = harness.Session(window_manager=True)
        self.addCleanup(s.close)
        os.makedirs(s.desktop())
        # The per-machine configuration folder the autostart entry goes to.
        os.makedirs(os.path.join(s.home, "etc-xdg"))
        self.tray = tray_harness.start_tray(s)
        self.proc, self.play, self.log = enter_game(s)
        self.icon = self.tray.wait_icon("microclient")
        # A minimise asked for before openbox manages the newly mapped play
        # window is never carried out.
        s.wait_managed(self.play)

    def button(self, name):
        return play_button(self.session, self.play, name)

    def test_hide_to_tray_and_back(self):
        s = self.session
        place = s.geometry(self.play)
        s.click(*self.button("hidebtn"))
        s.wait_no_window("^Morvane - ", pid=self.proc.pid)
        s.click(*self.icon.centre())
        s.wait_window("^Morvane - ", pid=self.proc.pid)
        self.assertEqual(s.geometry(self.play), place, "back at its place and size")

        # A minimised window counts as shown: the icon leaves it minimised.
        s.wait_managed(self.play)
        s.click(*self.button("minbtn"))
        s.wait_no_window("^Morvane - ", pid=self.proc.pid)
        s.click(*self.icon.centre())
        harness.holds(lambda: not s.windows("^Morvane - ", pid=self.proc.pid), what="still minimised")
        s.xdotool("windowactivate", self.play, check=False)
        s.wait_window("^Morvane - ", pid=self.proc.pid)

        # The taskbar's close asks too; No keeps playing.
        s.close_window(self.play)
        answer_exit(s, self.proc, "alt+n")
        s.wait_no_window("^提示$", pid=self.proc.pid)
        self.assertIsNone(self.proc.poll())
        self.assertTrue(s.windows("^Morvane - ", pid=self.proc.pid))

        # Yes in the exit question ends the program, and the icon goes.
        s.click(*self.button("closebtn"))
        answer_exit(s, self.proc, "alt+y")
        self.assertEqual(self.proc.wait(timeout=15), 0)
        self.tray.wait_no_icon("microclient")

    def test_tray_menu(self):
        s = self.session
        menu_class = "microclient"

        def open_menu():
            s.click(*self.icon.centre(), button=3)
            return tray_harness.wait_menu(s, menu_class)

        # "显示游戏界面" brings the hidden game back.
        s.click(*self.button("hidebtn"))
        s.wait_no_window("^Morvane - ", pid=self.proc.pid)
        menu = open_menu()
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "tray-menu.png"))
        s.click(*menu.item_centre(0, count=2))
        s.wait_window("^Morvane - ", pid=self.proc.pid)
        tray_harness.wait_no_menu(s, menu_class)
        place = s.geometry(self.play)

        # On a shown window it changes nothing.
        s.click(*open_menu().item_centre(0, count=2))
        tray_harness.wait_no_menu(s, menu_class)
        harness.holds(lambda: s.geometry(self.play) == place and s.windows("^Morvane - ", pid=self.proc.pid) == [self.play],
                      0.5, what="the play window alone where it was")

        # "退出游戏" asks first; No keeps playing, Yes ends the program.
        s.click(*open_menu().item_centre(1, count=2))
        answer_exit(s, self.proc, "alt+n")
        harness.holds(lambda: self.proc.poll() is None, 0.5, what="the program runs on")
        s.click(*open_menu().item_centre(1, count=2))
        answer_exit(s, self.proc, "alt+y")
        self.assertEqual(self.proc.wait(timeout=15), 0)
        self.tray.wait_no_icon("microclient")

    def test_settings_popup(self):
        s = self.session
        setx, sety = self.button("setbtn")
        s.click(setx, sety)
        popup = s.wait_window("^colorskin$", pid=self.proc.pid)
        px, py, pw, ph = s.geometry(popup)
        self.assertEqual((pw, ph), (58, 54))
        x, y, w, _ = s.geometry(self.play)
        self.assertEqual((px, py), (x + w - 349 + 205 + 38, y + 25), "at the bottom-right corner of the settings button")
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "settings-popup.png"))

        # Clicking the play window hides the popup.
        s.click(600, 16)
        s.wait_no_window("^colorskin$", pid=self.proc.pid)

        # "kaijiqidong" writes the autostart entry, quoted.
        popup, px, py = open_settings(s, self.proc, self.play)
        s.click(px + 29, py + 27)
        s.wait_no_window("^colorskin$", pid=self.proc.pid)
        entry = os.path.join(s.home, "etc-xdg", "autostart", "TEST.desktop")
        harness.wait_for(lambda: os.path.exists(entry), what="the autostart entry")
        with open(entry, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("Exec=", text)
        self.assertIn(os.path.realpath(harness.executable()), text)
        os.remove(entry)
        _, px, py = open_settings(s, self.proc, self.play)
        s.click(px + 29, py + 27)
        s.wait_no_window("^colorskin$", pid=self.proc.pid)
        harness.wait_for(lambda: os.path.exists(entry), what="the autostart entry written again")
        with open(entry, encoding="utf-8") as f:
            self.assertEqual(f.read(), text)

        # "qinglihuancun" empties the disk cache.
        harness.wait_for(lambda: record_files(s), timeout=20, what="cached records")
        popup, px, py = open_settings(s, self.proc, self.play)
        before = record_files(s)
        s.click(px + 29, py + 45)
        s.wait_no_window("^colorskin$", pid=self.proc.pid)
        wait_records_removed(s, before)

        # Escape destroys the popup; the next click makes a new one.
        s.click(setx, sety)
        popup = s.wait_window("^colorskin$", pid=self.proc.pid)
        s.focus(popup)
        s.key("Escape")
        s.wait_no_window("^colorskin$", pid=self.proc.pid)
        self.assertFalse(s.windows("^colorskin$", pid=self.proc.pid, visible=False), "destroyed, not hidden")
        s.click(setx, sety)
        popup = s.wait_window("^colorskin$", pid=self.proc.pid)
        self.assertEqual(s.geometry(popup)[:2], (x + w - 349 + 205 + 38, y + 25))

        # "quanping" switches the play window to full screen and hides the popup.
        px, py, _, _ = s.geometry(popup)
        s.click(px + 29, py + 9)
        s.wait_no_window("^colorskin$", pid=self.proc.pid)
        self.assertEqual(s.geometry(self.play), (0, 0, W, 1080), "the whole screen")


class CookieSurvivalTest(unittest.TestCase):
    """Clearing the cache keeps the player logged in across a restart."""

    def setUp(self):
        self.session = s = harness.Session()
        self.addCleanup(s.close)
        os.makedirs(s.desktop())
        self.log = os.path.join(s.home, "requests.log")
        harness.start_demo_server(s, self.log)

    def start(self):
        s = self.session
        loads = len([r for r in harness.requests(self.log) if r[1] == "/client/onload-marker"])
        proc = s.start([harness.executable()])
        overlay = s.wait_window("^QumoWindow$", pid=proc.pid)
        wait_login_page(s, self.log, overlay, count=loads + 1)
        return proc, overlay

    def test_cookie_survives_clearing_the_cache_and_a_restart(self):
        s = self.session
        proc, overlay = self.start()
        log_in(s, overlay)
        play = s.wait_window("^Morvane - ", pid=proc.pid, timeout=30)
        harness.wait_request(self.log, "/game/onload-marker?logged-in=1")
        harness.wait_for(lambda: record_files(s), timeout=20, what="cached records")

        _, px, py = open_settings(s, proc, play)
        before = record_files(s)
        s.click(px + 29, py + 45)
        wait_records_removed(s, before)
        s.click(*play_button(s, play, "closebtn"))
        answer_exit(s, proc, "alt+y")
        self.assertEqual(proc.wait(timeout=15), 0)

        # A guest entry after the restart finds the session's cookie.
        proc, overlay = self.start()
        x, y, _, _ = s.geometry(overlay)
        s.click(x + QUICK_ENTER[0], y + QUICK_ENTER[1])
        s.wait_window("^Morvane - ", pid=proc.pid, timeout=30)
        harness.wait_request(self.log, "/game/onload-marker", count=2)
        markers = [r[1] for r in harness.requests(self.log) if r[1].startswith("/game/onload-marker")]
        self.assertEqual(markers[-1], "/game/onload-marker?logged-in=1", "still logged in")


if __name__ == "__main__":
    unittest.main()

"""The launcher against a hostile game site (hostile_site.py): a title of
twenty million characters, a pop-up flood, the game keyword in addresses of
other schemes, and a login page whose web process is killed. The launcher
survives each; windows open only for clicks, and never more than a few; the
play window opens only the game's web address; the login page comes back
after its process dies, but not for ever."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_gtk_presenter import window_name  # noqa: E402
from test_login_window import variant  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")
SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hostile_site.py")
GRIN = "\U0001F600"
MAX_TITLE_UNITS = 4096
MAX_WINDOWS = 4  # the engine's own windows open at once

# Places on the flood page, relative to the overlay's corner.
ONE_WINDOW_LINK = (200, 60)
FLOOD_BUTTON = (200, 240)


def utf16_units(text):
    return len(text.encode("utf-16-le")) // 2


class HostileSiteTest(unittest.TestCase):
    def start(self, attack):
        self.session = s = harness.Session()
        self.addCleanup(s.close)
        self.log = os.path.join(s.home, "requests.log")
        harness.start_server(s, ["/usr/bin/python3", SITE, "--attack", attack, "--log", self.log])
        self.proc = s.start([variant("hostile_site")])
        self.login = s.wait_window("^Hostile$", pid=self.proc.pid)
        self.overlay = s.wait_window("^QumoWindow$", pid=self.proc.pid)
        return s

    def wait_request(self, prefix, timeout=30, count=1):
        """Waits for the request as harness.wait_request does; a failure
        names the launcher's windows and the last requests, and keeps the
        screen where MC_FAILED_SHOTS asks for it."""
        try:
            harness.wait_request(self.log, prefix, timeout=timeout, count=count)
        except harness.Timeout as timeout_error:
            windows = ["%s %r %r" % (hex(w), self.session.geometry(w), window_name(self.session, w)[:40])
                       for w in self.session.windows(pid=self.proc.pid)]
            last = [r[1] for r in harness.requests(self.log)[-12:] if len(r) > 1]
            raise harness.Timeout("%s; windows %s; last requests %s%s" % (
                timeout_error, windows, last, self.session.keep_screen())) from None

    def requested(self, prefix):
        return [r[1] for r in harness.requests(self.log) if len(r) > 1 and r[1].startswith(prefix)]

    def others(self):
        """The launcher's visible windows besides the login window and its overlay."""
        return [w for w in self.session.windows(pid=self.proc.pid) if w not in (self.login, self.overlay)]

    def at_overlay(self, point):
        x, y, _, _ = self.session.geometry(self.overlay)
        return x + point[0], y + point[1]

    def alive(self):
        self.assertIsNone(self.proc.poll(), "the launcher ended")

    def check_long_title(self, window):
        """The window shows the page's title cut short, whole characters only."""
        name = harness.wait_for(lambda: (lambda n: n if len(n) > 100 else "")(window_name(self.session, window)),
                                timeout=30, what="the long title")
        self.assertTrue(name.startswith("Hostile" + GRIN), name[:20])
        self.assertLessEqual(utf16_units(name), MAX_TITLE_UNITS)
        self.assertEqual(name[7:].strip(GRIN).strip("\ufffd"), "", "nothing but the page's characters")

    def test_a_title_of_twenty_million_characters(self):
        s = self.start("title")
        self.wait_request("/beacon?event=game-title-set&units=20000007", timeout=90)
        play = harness.wait_for(self.others, timeout=30, what="the play window")[0]
        self.check_long_title(play)
        self.alive()
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "hostile-title.png"))

        # The game page is a link to a window whose page does the same.
        s.click(960, 540)
        self.wait_request("/beacon?event=popup-title-set", timeout=90)
        popup = harness.wait_for(lambda: [w for w in self.others() if w != play], timeout=30,
                                 what="the page's window")[0]
        self.check_long_title(popup)
        self.alive()

    def test_a_pop_up_flood_opens_no_window_without_a_click(self):
        s = self.start("flood")
        for event in ("auto-flood", "load-clicks", "timer-flood", "login-loaded"):
            self.wait_request("/beacon?event=" + event, timeout=60)
        self.assertEqual(self.requested("/beacon?event=auto-flood"), ["/beacon?event=auto-flood&opened=0"])
        self.assertEqual(self.requested("/beacon?event=timer-flood"), ["/beacon?event=timer-flood&opened=0"])
        harness.holds(lambda: not self.requested("/child") and not self.others(), 2,
                      what="no window opened, no window loaded a page")
        self.alive()

        # A link with a new target, clicked, opens a window of the engine.
        s.click(*self.at_overlay(ONE_WINDOW_LINK))
        self.wait_request("/child?via=link")
        harness.wait_for(lambda: len(self.others()) == 1, timeout=15, what="the link's window")

        # A click on the flood button lets the page open windows, but only
        # as many as the engine keeps open at once.
        s.click(*self.at_overlay(FLOOD_BUTTON))
        self.wait_request("/beacon?event=click-flood")
        self.assertEqual(self.requested("/beacon?event=click-flood"),
                         ["/beacon?event=click-flood&opened=%d" % (MAX_WINDOWS - 1)])
        harness.wait_for(lambda: len(self.others()) == MAX_WINDOWS, timeout=15, what="the flood's windows")
        self.wait_request("/beacon?event=child-loaded", count=MAX_WINDOWS)
        s.click(*self.at_overlay(FLOOD_BUTTON))
        self.wait_request("/beacon?event=click-flood", count=2)
        self.assertEqual(self.requested("/beacon?event=click-flood")[1], "/beacon?event=click-flood&opened=0")
        harness.holds(lambda: len(self.others()) == MAX_WINDOWS and len(self.requested("/child")) == MAX_WINDOWS,
                      what="no window more than the engine keeps")
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "hostile-flood.png"))
        self.alive()

    def test_the_keyword_in_other_schemes_opens_no_play_window(self):
        s = self.start("data")
        # The page tries data:, data: in base 64, file: and about: with the
        # keyword, then goes to the game.
        play = s.wait_window("^Hostile game$", pid=self.proc.pid, timeout=60)
        self.wait_request("/beacon?event=game-loaded")
        self.assertEqual(len(self.requested("/beacon?event=jump")), 5)
        self.assertEqual(self.requested("/game"), ["/game?hostile-game=real"])
        self.assertEqual(self.others(), [play], "one play window, with the game")
        self.assertEqual(s.title(play), "Hostile game")
        self.assertFalse(s.windows("^Hostile$", pid=self.proc.pid), "the login window is hidden")
        self.alive()

    def web_processes(self):
        out = subprocess.run(["pgrep", "-P", str(self.proc.pid), "-f", "WebKitWebProcess"], capture_output=True,
                             text=True).stdout
        return [int(pid) for pid in out.split()]

    def test_the_login_page_comes_back_after_its_process_is_killed(self):
        s = self.start("crash")
        self.wait_request("/beacon?event=login-loaded", timeout=60)

        def kill_and_wait():
            """Kills the web process; true when the login page loaded again."""
            loads = len(self.requested("/beacon?event=login-loaded"))
            processes = harness.wait_for(self.web_processes, timeout=10, what="the web process")
            for pid in processes:
                os.kill(pid, 9)
            try:
                harness.wait_for(lambda: len(self.requested("/beacon?event=login-loaded")) > loads, timeout=20,
                                 what="the login page again")
                return True
            except harness.Timeout:
                return False

        started = time.monotonic()
        self.assertTrue(kill_and_wait())
        self.assertEqual(s.windows("^QumoWindow$", pid=self.proc.pid), [self.overlay])
        self.assertEqual(s.windows("^Hostile$", pid=self.proc.pid), [self.login])
        if SHOTS:
            x, y, w, h = s.geometry(self.overlay)
            s.wait_drawn([(x + w // 2, y + h // 2)])
            s.screenshot(os.path.join(SHOTS, "hostile-login-again.png"))

        # A page that loses its process at every load is not loaded for ever:
        # three times a minute at most.
        recoveries = 1
        while kill_and_wait():
            recoveries += 1
            self.assertLess(recoveries, 10, "still loading the page again")
        if time.monotonic() - started < 55:
            self.assertEqual(recoveries, 3)
        self.assertEqual(len(self.requested("/login")), 1 + recoveries)
        self.alive()
        self.assertEqual(s.windows("^QumoWindow$", pid=self.proc.pid), [self.overlay])


if __name__ == "__main__":
    unittest.main()

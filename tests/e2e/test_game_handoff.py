"""The heart of the launcher on a real display: the login page in the
overlay, logging in, the game hand-off and the play window."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import tray_harness  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")

# Places on the demo login page, relative to the overlay's corner.
USER_FIELD = (150, 94)
PASSWORD_FIELD = (150, 140)
LOGIN_BUTTON = (126, 234)
QUICK_ENTER = (358, 317)

# Places on the demo game page in the maximised play window.
GAME_MENU = (1872, 58)
GAME_MENU_DOWNLOAD = (1760, 208)
GAME_MENU_SCRIPT_ERROR = (1760, 242)


def wait_login_page(session, log, overlay, count=1):
    """Waits until the count-th load of the login page ended and the overlay
    shows it where the tests click: its load event comes before the page is
    drawn, and a click on a page not drawn yet is lost."""
    harness.wait_request(log, "/client/onload-marker", timeout=60, count=count)
    x, y, _, _ = session.geometry(overlay)
    session.wait_drawn([(x + px, y + py) for px, py in (USER_FIELD, QUICK_ENTER)], what="the login page drawn")


def log_in(session, overlay):
    """Logs in on the demo login page shown in the overlay."""
    x, y, _, _ = session.geometry(overlay)
    session.click(x + USER_FIELD[0], y + USER_FIELD[1])
    session.xdotool("type", "--delay", "30", "hero")
    session.click(x + PASSWORD_FIELD[0], y + PASSWORD_FIELD[1])
    session.xdotool("type", "--delay", "30", "secret")
    session.click(x + LOGIN_BUTTON[0], y + LOGIN_BUTTON[1])


class GameHandOffTest(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session()
        # Cleanups run even when setUp fails, unlike tearDown.
        self.addCleanup(self.session.close)
        os.makedirs(self.session.desktop())
        self.log = os.path.join(self.session.home, "requests.log")
        harness.start_demo_server(self.session, self.log)
        self.proc = self.session.start([harness.executable()])
        s = self.session
        self.login = s.wait_window(harness.login_title(), pid=self.proc.pid)
        self.overlay = s.wait_window("^QumoWindow$", pid=self.proc.pid)
        wait_login_page(s, self.log, self.overlay)

    def at_overlay(self, point):
        x, y, _, _ = self.session.geometry(self.overlay)
        return x + point[0], y + point[1]

    def play_window(self):
        return self.session.wait_window("^Morvane - ", pid=self.proc.pid, timeout=30)

    def test_logging_in_hands_the_game_to_the_maximised_play_window(self):
        s = self.session
        x, y, _, _ = s.geometry(self.login)
        self.assertEqual(s.geometry(self.overlay), (x + 570, y + 270, 482, 370))
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "login-page.png"))
        log_in(s, self.overlay)
        play = self.play_window()
        harness.wait_request(self.log, "/game/onload-marker")
        self.assertEqual(s.title(play), "Morvane - 永恒之战")
        self.assertEqual(s.geometry(play), (0, 0, 1920, 1080), "maximised to the work area")
        self.assertFalse(s.windows(harness.login_title(), pid=self.proc.pid), "the login window is hidden")
        self.assertFalse(s.windows("^QumoWindow$", pid=self.proc.pid), "the overlay is hidden")
        games = [r for r in harness.requests(self.log) if r[1].startswith("/game?")]
        self.assertEqual(len(games), 1, "only the play window loads the game; the overlay's navigation was cancelled")
        if SHOTS:
            s.wait_drawn([GAME_MENU, (960, 600)])
            s.screenshot(os.path.join(SHOTS, "play-window.png"))

        # The refresh button reloads the game.
        s.click(1920 - 349 + 19, 16)
        harness.wait_request(self.log, "/game?", count=2)

        # The close button and Alt+F4 ask; No keeps playing.
        for ask in (lambda: s.click(1920 - 91 + 63 + 9, 16), lambda: (s.focus(play), s.key("alt+F4"))):
            ask()
            box = s.wait_window("^提示$", pid=self.proc.pid)
            if SHOTS:
                s.screenshot(os.path.join(SHOTS, "play-exit-question.png"))
            s.answer(box, "alt+n")
            s.wait_no_window("^提示$", pid=self.proc.pid)
            self.assertIsNone(self.proc.poll())

        # F8 switches to full screen and back; on this display the screen
        # and the work area are the same.
        s.focus(play)
        for _ in range(2):
            s.key("F8")
            harness.holds(lambda: s.geometry(play) == (0, 0, 1920, 1080), 0.5, what="the whole screen")
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "play-after-f8.png"))

        # Yes ends the program.
        s.click(1920 - 91 + 63 + 9, 16)
        box = s.wait_window("^提示$", pid=self.proc.pid)
        s.answer(box, "alt+y")
        self.assertEqual(self.proc.wait(timeout=15), 0)

    def test_logging_in_and_playing_with_the_keyboard(self):
        s = self.session
        # Account, Tab, password, Return: the keys are the page's, not the
        # login window's (whose Tab would walk its buttons and Return press one).
        s.click(*self.at_overlay(USER_FIELD))
        s.xdotool("type", "--delay", "30", "hero")
        s.key("Tab")
        s.xdotool("type", "--delay", "30", "secret")
        s.key("Return")
        play = self.play_window()
        harness.wait_request(self.log, "/game/onload-marker?logged-in=1")
        logins = [r for r in harness.requests(self.log) if r[:2] == ("POST", "/api/login")]
        self.assertEqual([r[3] for r in logins], ["200"], "the server got both fields at once")

        # Tab and Return in the game page are the game's too: the play window
        # neither walks nor presses its buttons (no reload, no minimise).
        s.click(960, 600)
        s.key("Tab")
        harness.wait_request(self.log, "/beacon?event=key-tab")
        s.key("Return")
        s.key("Tab")  # reaches the page after the Return
        harness.wait_request(self.log, "/beacon?event=key-tab", count=2)
        self.assertEqual(s.windows(pid=self.proc.pid), [play])
        self.assertEqual(s.geometry(play), (0, 0, 1920, 1080))
        self.assertEqual(len([r for r in harness.requests(self.log) if r[1].startswith("/game?")]), 1)

    def test_a_keyword_navigation_inside_the_frame_hands_off_too(self):
        s = self.session
        s.click(*self.at_overlay(QUICK_ENTER))
        play = self.play_window()
        harness.wait_request(self.log, "/game/onload-marker")
        self.assertTrue(s.title(play).startswith("Morvane - "))
        self.assertFalse(s.windows("^QumoWindow$", pid=self.proc.pid))

    def test_pages_get_no_menu_no_error_dialog_and_no_download(self):
        s = self.session
        no_menu = lambda: not tray_harness.popup_menus(s, "microclient")  # noqa: E731
        s.click(*self.at_overlay((240, 200)), button=3)
        harness.holds(no_menu, what="no menu on the login page")
        s.click(*self.at_overlay(QUICK_ENTER))
        play = self.play_window()
        harness.wait_request(self.log, "/game/onload-marker")
        s.wait_drawn([GAME_MENU, (960, 600)], what="the game page drawn")
        s.click(960, 600, button=3)
        harness.holds(no_menu, what="no menu on the game page")

        # The game's own menu: an uncaught script error, after which the
        # page's scripts still run (its timer reports back).
        def open_game_menu(item):
            under = s.pixel(*item)
            s.click(*GAME_MENU)
            harness.wait_for(lambda: s.pixel(*item) != under, what="the game's menu open")
            s.click(*item)
        open_game_menu(GAME_MENU_SCRIPT_ERROR)
        harness.wait_request(self.log, "/beacon?event=script-error-survived")

        # The patch download is refused: nothing is saved and nothing asks.
        open_game_menu(GAME_MENU_DOWNLOAD)
        harness.wait_request(self.log, "/download/patch.zip")

        def nothing_saved_or_asked():
            saved = [os.path.join(d, f) for d, _, files in os.walk(s.home) for f in files if "patch" in f]
            return not saved and s.windows(pid=self.proc.pid) == [play]
        harness.holds(nothing_saved_or_asked, 2, what="nothing saved, no dialog and no other window")
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "play-after-script-error.png"))


if __name__ == "__main__":
    unittest.main()

"""The launcher's browser host under Wine, against the stand-in browser of
the tests registered under the browser control's class id: creation and the
first navigations, the page's and frames' events in the order every engine
keeps (tests/browser_event_order.txt), the host's answers (host
information, the download ambient, no context menu, script errors
swallowed, downloads refused, the UI handler and the page styling), the
keyword hand-off from a frame and from the page, the play window's title,
reload, and where F8 and Escape go. One prefix serves the whole file."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import wine_harness  # noqa: E402
from browser_standin import BrowserStandIn  # noqa: E402
from event_rows import event_rows  # noqa: E402
from test_play_stage import play_button  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")
BASE = "http://127.0.0.1:8077/"
LOGIN = BASE + "client"  # the shipped login address
FRAME = BASE + "login/frame"
FRAME2 = BASE + "login/news"
OTHER = BASE + "login/help"
GAME = BASE + "play/index.html?client=1&server=3"
GAME_TITLE = "Morvane 永恒之战"
# The login window, centred on the 1920 x 1080 screen, and the overlay on it.
LOGIN_RECT = (381, 175, 1158, 730)
OVERLAY_RECT = (951, 445, 482, 370)

DISP_E_MEMBERNOTFOUND = "0x80020003"
WS_POPUP, WS_MAXIMIZE = 0x80000000, 0x01000000
# Bits a shown top-level window has whatever its style was set to.
ALWAYS = 0x10000000 | 0x04000000  # WS_VISIBLE | WS_CLIPSIBLINGS
STYLING = ["scroll=no", "overflow=hidden", "border=none", "borderStyle=none"]


def rows(keyword=GAME, frame=FRAME2):
    return event_rows({"page": LOGIN, "other": OTHER, "frame": frame, "keyword": keyword})


class WineBrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = harness.Session(window_manager=True)
        try:
            os.makedirs(cls.session.desktop())
            cls.wine = wine_harness.Wine(cls.session)
            cls.standin = BrowserStandIn(cls.wine, os.path.dirname(wine_harness.executable()))
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.session.close()

    def start(self, *pages):
        """Starts the launcher with the stand-in's pages; ends every program
        of the prefix after the test."""
        env = self.standin.begin()
        for url, title, frames in pages:
            self.standin.page(url, title, frames)
        self.addCleanup(self.wine.server, "-k")
        self.addCleanup(self.check_log)
        # Wine's event log tells its own restores of a window from the
        # launcher's (see wine_restored).
        self.proc = self.wine.start(wine_harness.executable(), env, channels="+event")
        return self.proc

    def check_log(self):
        unexpected = [line for line in self.standin.lines() if "UNEXPECTED" in line]
        self.assertEqual(unexpected, [], "the host asked the browser for what it does not offer")

    def tool(self, name, *args):
        return self.wine.run([os.path.join(os.path.dirname(wine_harness.executable()), "tests", "windows",
                                           name + ".exe")] + list(args))

    def style(self, title):
        return int(self.tool("window_tool", "style", title).stdout.decode().strip() or "0", 16)

    def wine_restored(self, window):
        """Wine 8's X11 driver restored the window itself. A window manager
        that is slow to place a window it has just mapped reports that
        placement after the program has maximised the window; the driver
        takes the report as the manager's move, and the next report, of the
        maximised place, for an unmaximise by the manager, which it carries
        out with SW_RESTORE. Seen on a loaded machine only."""
        return "/%x is no longer maximized" % window in self.wine.log()

    def shot(self, name):
        if SHOTS:
            self.session.screenshot(os.path.join(SHOTS, name))

    def calls(self, browser, since=0):
        return [line for line in self.standin.lines(browser)[since:] if not line.startswith("event ")]

    def assert_in_order(self, lines, expected):
        """The expected lines stand in lines in this order (others between)."""
        at = 0
        for line in expected:
            self.assertIn(line, lines[at:], "%r after line %d of %r" % (line, at, lines))
            at = lines.index(line, at) + 1

    def play_row(self, browser, situation, verb, argument, last, row_set=None):
        """Plays one row of the event order through the stand-in and compares
        the events the host received."""
        st = self.standin
        mark = len(st.lines(browser))
        st.act(browser, verb, argument)
        st.wait(browser, last, after=mark)
        _, expected = (row_set or rows())[situation]
        self.assertEqual(st.events(browser, mark), expected, situation)
        return mark

    def press(self, title, window, name):
        """Clicks a button of the play window. Wine confines the pointer to a
        full-screen window (the maximised play window covers the screen of
        the tests) and, in a race with its desktop process, can drop every
        click that follows; so the click is posted to the window from inside
        the prefix and takes the program's message loop from there."""
        x, y, _, _ = self.session.geometry(window)
        bx, by = play_button(self.session, window, name)
        self.assertEqual(self.tool("window_tool", "click", title, str(bx - x), str(by - y)).returncode, 0)

    def exit_by_question(self, x, y):
        self.session.click(x, y)
        box = self.session.wait_window("^提示$")
        self.session.answer(box, "Return")
        self.assertEqual(self.proc.wait(timeout=60), 0)

    def assert_torn_down(self, browser):
        self.assert_in_order(self.standin.lines(browser),
                             ["Unadvise", "SetSite(null)", "Close", "SetClientSite(null)", "released"])

    def test_login_page_events_and_the_hosts_answers(self):
        s, st = self.session, self.standin
        self.start((LOGIN, "登录 Login", [FRAME]), (FRAME, "News frame", []), (OTHER, "Help", []))
        s.wait_window("^Morvane$", timeout=90)
        st.wait(1, "event DocumentComplete page " + LOGIN, timeout=60)
        self.assertTrue(st.lines(0)[0].startswith("class object from Z:\\"), "Wine's own browser answered")
        self.assertTrue(st.lines(0)[0].endswith("\\browser_standin.dll"))

        # Created at the overlay's first layout, activated through the host's
        # sites at the control's place, then about:blank and the login page,
        # and only then connected: the first two navigations' events are lost.
        self.assertEqual(self.calls(1)[:11], [
            "created, asked for IOleControl -> S_OK", "GetMiscStatus 1", "SetClientSite", "InitNew",
            "SetHostNames UIActiveX", "DoVerb -5",
            "activated in-place: site window is DoVerb's, rectangle 0,0,%d,%d" % OVERLAY_RECT[2:],
            "SetSite", "Navigate2 about:blank", "Navigate2 " + LOGIN, "Advise"])
        _, page_with_frame = rows(frame=FRAME)["page with a frame"]
        self.assertEqual(st.events(1), ["BeforeNavigate2 page about:blank (not connected)",
                                        page_with_frame[0] + " (not connected)"] + page_with_frame[1:])

        # Each new document asks for the host's information and the download
        # ambient; the host adds no 3-D border and no scroll bars to the
        # engine's flags and answers 20 as the structure's size.
        lines = st.lines(1)
        for kind, url in (("page", LOGIN), ("frame", FRAME)):
            self.assertIn("GetHostInfo %s %s -> S_OK flags 0x4000C double-click 0 size 20" % (kind, url), lines)
        self.assertIn("ambient DLCONTROL -> S_OK type 3 value 0x30", lines)
        # Every NavigateComplete2, of the page or of its frame, installs the
        # host's UI handler on the top-level document, and every
        # DocumentComplete styles the top-level body.
        self.assertEqual([line for line in lines if line.startswith("SetUIHandler")],
                         ["SetUIHandler page " + LOGIN] * 2)
        self.assertEqual([line.split()[-1] for line in lines if line.startswith("style ")], STYLING * 2)
        self.assertFalse([line for line in lines if line.startswith("style frame")])
        # The overlay does not follow titles.
        self.assertIn("event TitleChange 登录 Login -> " + DISP_E_MEMBERNOTFOUND, lines)
        self.assertTrue(s.windows("^QumoWindow$"))
        self.assertEqual(s.geometry(s.wait_window("^QumoWindow$")), OVERLAY_RECT)

        # The rows that hand nothing off.
        self.play_row(1, "frame navigation", "navigate-frame", FRAME2, "event DocumentComplete frame " + FRAME2)
        self.play_row(1, "page without frames", "navigate", OTHER, "event DocumentComplete page " + OTHER)
        self.play_row(1, "page with a frame", "navigate", LOGIN, "event DocumentComplete page " + LOGIN,
                      rows(frame=FRAME))
        self.shot("wine-standin-login.png")

        # A right click on the page: the host claims the menu, none shows.
        # Wine neither draws nor routes the pointer to the child windows of
        # a colour-keyed layered window (the overlay), so the page's input is
        # posted to its window by the stand-in; it takes the program's
        # message loop from there, as input does.
        mark = len(st.lines(1))
        st.act(1, "right-click")
        line = st.expect(1, "ShowContextMenu", after=mark)
        self.assertRegex(line, r"^ShowContextMenu \d+,\d+ -> S_OK via document$")
        # The engine would show its menu right after the answer.
        self.assertNotIn("engine context menu shown", st.lines(1))

        # A failed script: the host reads the error from the window's event
        # and lets the page's scripts go on; no dialog.
        mark = len(st.lines(1))
        st.act(1, "script-error")
        end = st.wait(1, "script error", after=mark)
        self.assertEqual(st.lines(1)[mark + 1:end + 1], [
            "read errorLine", "read errorCharacter", "read errorCode", "read errorMessage", "read errorUrl",
            "script error -> S_OK output type 11 value -1 via document: scripts go on"])

        # A download goes to the host's download manager, which swallows it.
        mark = len(st.lines(1))
        st.act(1, "download", BASE + "setup.exe")
        line = st.expect(1, "Download ", after=mark)
        self.assertEqual(line, "Download %ssetup.exe -> S_OK" % BASE)

        # Escape typed in the login page reaches the page; the login window,
        # created first, takes the key before the overlay and closes nothing,
        # and the overlay's browser is not asked to translate it.
        mark = len(st.lines(1))
        st.act(1, "key", "0x1B")
        st.wait(1, "key 0x1B", after=mark)
        self.assertFalse([line for line in st.lines(1)[mark:] if line.startswith("TranslateAccelerator")])
        # A close the key asked for would have been posted before the next
        # click of the page, which the program handles in order.
        st.act(1, "click")
        st.wait(1, "click", after=mark)
        self.assertTrue(s.windows("^QumoWindow$"))
        self.assertTrue(s.windows("^Morvane$"))
        self.assertFalse(s.windows("^(Script Error|File Download)$"))

        # The close button's question; the browser is torn down.
        self.exit_by_question(LOGIN_RECT[0] + 1011, LOGIN_RECT[1] + 243)
        self.assert_torn_down(1)

    def test_hand_off_play_window_reload_and_keys(self):
        s, st = self.session, self.standin
        self.start((LOGIN, "登录", [FRAME]), (GAME, GAME_TITLE, []))
        s.wait_window("^Morvane$", timeout=90)
        st.wait(1, "event DocumentComplete page " + LOGIN, timeout=60)

        # A keyword navigation of the login page's frame is cancelled and
        # hands off: the play window opens maximised with the game page and
        # its title, the login windows hide.
        self.play_row(1, "frame navigation cancelled", "navigate-frame", GAME,
                      "event BeforeNavigate2 frame " + GAME)
        play = s.wait_window("^%s$" % GAME_TITLE, timeout=60)
        st.wait(2, "event DocumentComplete page " + GAME)
        self.assert_in_order(self.calls(2), ["Navigate2 about:blank", "Navigate2 " + GAME, "Advise",
                                             "SetUIHandler page " + GAME, "get_title " + GAME_TITLE])
        s.wait_no_window("^Morvane$")
        s.wait_no_window("^QumoWindow$")
        # The place and the style are read together; a timeout names the last
        # of each. Wine's own restore of the window (below) is no fault of the
        # launcher's: its maximise is then checked at the second hand-off.
        seen = []

        def maximised():
            seen[:] = [s.geometry(play), self.style(GAME_TITLE)]
            return seen[0] == (0, 0, 1920, 1080) and seen[1] & WS_MAXIMIZE

        try:
            harness.wait_for(lambda: maximised() or self.wine_restored(play), timeout=60,
                             what="the play window maximised")
        except harness.Timeout:
            self.fail("the play window is not maximised: last at %s with the style 0x%08x" % tuple(seen))
        if not maximised():
            print("Wine restored the play window on a late report of the window manager", file=sys.stderr)
        self.shot("wine-standin-play.png")

        # A right click on the game page: no context menu.
        mark2 = len(st.lines(2))
        st.act(2, "right-click")
        line = st.expect(2, "ShowContextMenu", after=mark2)
        self.assertRegex(line, r"^ShowContextMenu \d+,\d+ -> S_OK via document$")

        # Reload: the page is loaded again into a new document, which asks
        # for the host's information again. A reload raises no navigation
        # events, so the new document has no UI handler installed and puts
        # its questions to the host's client site, which answers the same.
        mark2 = len(st.lines(2))
        self.press(GAME_TITLE, play, "reenterbtn")
        st.wait(2, "Refresh " + GAME, after=mark2)
        st.wait(2, "GetHostInfo page %s -> S_OK flags 0x4000C double-click 0 size 20" % GAME, after=mark2)
        mark2 = len(st.lines(2))
        st.act(2, "right-click")
        line = st.expect(2, "ShowContextMenu", after=mark2)
        self.assertRegex(line, r"^ShowContextMenu \d+,\d+ -> S_OK via site$")
        self.assertNotIn("engine context menu shown", st.lines(2))

        # Keys. The button gave the play window itself the keyboard focus:
        # Escape closes nothing, F8 makes it full screen (the style is then
        # WS_POPUP alone, as the system shows it).
        mark2 = len(st.lines(2))
        s.key("Escape")
        s.key("F8")
        # Escape came first; by the time F8 has acted, a close would have too.
        harness.wait_for(lambda: self.style(GAME_TITLE) & ~ALWAYS == WS_POPUP, what="the play window full screen")
        self.assertEqual(s.geometry(play), (0, 0, 1920, 1080))
        self.assertEqual(s.windows("^%s$" % GAME_TITLE), [play])
        self.assertFalse([line for line in st.lines(2)[mark2:] if line.startswith(("key ", "Translate"))],
                         "keys for the play window reach no page")

        # In the page, F8 and Escape go to the page: the play window's
        # translators ask the browser, which asks the host (S_FALSE: the
        # host translates nothing), and the play window stays as it is.
        mark2 = len(st.lines(2))
        st.act(2, "click")
        st.wait(2, "click", after=mark2)
        s.key("F8")
        st.wait(2, "key 0x77", after=mark2)
        s.key("Escape")
        st.wait(2, "key 0x1B", after=mark2)
        self.assert_in_order(st.lines(2)[mark2:], [
            "TranslateAccelerator message 0x0100 key 0x77", "host TranslateAccelerator -> S_FALSE via site",
            "key 0x77", "TranslateAccelerator message 0x0100 key 0x1B",
            "host TranslateAccelerator -> S_FALSE via site", "key 0x1B"])
        self.assertEqual(self.style(GAME_TITLE) & ~ALWAYS, WS_POPUP)
        self.assertEqual(s.windows("^%s$" % GAME_TITLE), [play])

        # A keyword navigation of the page itself: cancelled, no second play
        # window, the game page stays, the play window is maximised again.
        again = BASE + "play/again?client=2"
        mark2 = len(st.lines(2))
        self.play_row(1, "page navigation cancelled", "navigate", again, "event BeforeNavigate2 page " + again,
                      rows(keyword=again))
        harness.wait_for(lambda: self.style(GAME_TITLE) & WS_MAXIMIZE, what="the play window maximised again")
        self.assertEqual(st.lines(3), [], "one play window")
        self.assertFalse([line for line in st.lines(2)[mark2:] if line.startswith("Navigate2")])
        self.assertEqual(s.windows("^%s$" % GAME_TITLE), [play])
        self.assertFalse(s.windows("^(Morvane|QumoWindow)$"))
        self.assertFalse(s.windows("^(Script Error|File Download)$"))

        # The close button asks; both browsers are torn down.
        self.press(GAME_TITLE, play, "closebtn")
        box = s.wait_window("^提示$")
        s.answer(box, "Return")
        self.assertEqual(self.proc.wait(timeout=60), 0)
        self.assert_torn_down(1)
        self.assert_torn_down(2)


if __name__ == "__main__":
    wine_harness.main()

"""The WebKitGTK engine on a real display, hosted through its COM interfaces
by webkit_engine_demo: the events a page and its frame raise, a cancelled
navigation of the page and of a frame, the title, the host's page styling,
script errors, context menus, downloads, new windows (for a click only), a
failed load and a web process that dies under a page; and the rows of
tests/browser_event_order.txt, played by WebKitGTK."""
import functools
import http.server
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import event_rows  # noqa: E402
import harness  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")

PAGES = {
    "index.html": """<!doctype html><html><head><meta charset="utf-8"><title>Engine Demo 引擎</title>
<style>body { background: #20304a; color: #fff; margin: 20px; height: 3000px; border: 6px solid #f00 }</style>
</head><body><h1>Engine demo page</h1>
<iframe name="inner" src="frame.html" width="400" height="120"></iframe>
<p><a id="handoff" href="game.html?client=1&server=3">hand-off</a> <a id="framelink" href="frame2.html" target="inner">frame</a></p>
<script>
setTimeout(function () { document.getElementById('handoff').click(); }, 400);
setTimeout(function () { document.getElementById('framelink').click(); }, 700);
setTimeout(function () { throw new Error('demo failure'); }, 1600);
setTimeout(function () { document.title = 'still running'; }, 1900);
</script></body></html>""",
    "frame.html": "<!doctype html><title>Frame One</title><body style='background:#fec'>frame one</body>",
    "frame2.html": """<!doctype html><title>Frame Two</title><body style="background:#cfe">frame two
<a id="out" href="game.html?client=2">frame hand-off</a>
<script>setTimeout(function () { document.getElementById('out').click(); }, 200);</script></body>""",
    "game.html": "<!doctype html><title>Game</title><body style='background:#123'>game</body>",
    "download.html": """<!doctype html><title>Download</title><body><a id="d" href="file.bin">file</a>
<script>setTimeout(function () { document.getElementById('d').click(); }, 200);</script></body>""",
    "windows.html": """<!doctype html><title>Windows</title><body style="margin:0">
<a id="w" href="popup.html" target="_blank" style="display:block;height:100vh">new</a>
<script>setTimeout(function () { document.getElementById('w').click(); window.open('popup.html?script'); }, 200);
setTimeout(function () { document.title = 'Windows tried'; }, 400);</script></body>""",
    "popup.html": "<!doctype html><title>Popup Page</title><body style='background:#efc'>popup</body>",
    "start.html": "<!doctype html><title>Start</title><body>start</body>",
    "other.html": "<!doctype html><title>Other</title><body>other</body>",
    "end.html": "<!doctype html><title>End</title><body>end</body>",
}

# The page of an event row that holds a frame, and the page whose frame the
# row navigates: a click anywhere on it follows a link into its frame.
PAGE_WITH_FRAME = "<!doctype html><title>Row Page</title><body><iframe src=\"%s\"></iframe></body>"
FRAME_HOST = """<!doctype html><title>Frame Host</title><body style="margin:0;background:#2a5">
<iframe name="inner" src="frame.html" style="position:fixed;left:0;top:0;width:120px;height:60px;border:0"></iframe>
<a href="%s" target="inner" style="display:block;height:100vh"></a></body>"""
FRAME_HOST_BACKGROUND = (0x22, 0xAA, 0x55)
NAVIGATION_EVENTS = ("BeforeNavigate2", "NavigateComplete2", "DocumentComplete", "NavigateError")

PAGE_BACKGROUND = (32, 48, 74)
GAME_BACKGROUND = (0x11, 0x22, 0x33)
# The demo's window is at 40, 40; the browser sits 20 pixels inside it.
INSIDE_PAGE = (700, 560)


def demo_executable():
    build = os.environ.get("MC_BUILD_DIR") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                           "build")
    return os.path.join(build, "tests", "e2e", "webkit_engine_demo")


def region(session, x, y, w, h):
    return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "rgb:-"],
                          env=session.env(), capture_output=True, check=True).stdout


def near(colour, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class Site:
    """The test pages on a loopback HTTP server of this process."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="mc-webkit-site-")
        for name, text in PAGES.items():
            with open(os.path.join(self.root, name), "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(self.root, "file.bin"), "wb") as f:
            f.write(os.urandom(4096))

        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                      functools.partial(Quiet, directory=self.root))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def write(self, name, text):
        with open(os.path.join(self.root, name), "w", encoding="utf-8") as f:
            f.write(text)

    def url(self, name):
        return "http://127.0.0.1:%d/%s" % (self.server.server_address[1], name)

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.root, ignore_errors=True)


class Demo:
    def __init__(self, session, *args):
        self.proc = subprocess.Popen([demo_executable()] + list(args), env=session.env(), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     start_new_session=True)
        session.procs.append(self.proc)
        self.out = harness.OutputLines(self.proc.stdout)
        self.expect("ready")

    def close(self):
        if self.proc.poll() is None:
            try:
                self.send("quit")
                self.proc.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                pass
        if self.proc.poll() is not None:
            self.proc.stdin.close()
            self.proc.stdout.close()

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def expect(self, prefix, timeout=90):
        """Waits for a line starting with prefix; answers it and drops the lines before it.
        The limit is one a busy machine does not reach (a page loaded again in
        a new web process, beside a busy loop per core and other end-to-end
        tests, once took over 15 s); a line that never comes still fails."""
        return self.out.expect(prefix, timeout, drop_earlier=True)

    def settle(self, seconds=0.5):
        self.out.settle(seconds)

    def web_processes(self):
        out = subprocess.run(["pgrep", "-P", str(self.proc.pid), "-f", "WebKitWebProcess"], capture_output=True,
                             text=True).stdout
        return [int(p) for p in out.split()]


@unittest.skipUnless(os.path.exists(demo_executable()), "webkit_engine_demo is not built")
class WebKitEngineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site()

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def start(self, page, *args):
        self.session = harness.Session()
        self.addCleanup(self.session.close)
        self.demo = Demo(self.session, self.site.url(page), *args)
        self.addCleanup(self.demo.close)
        return self.demo

    def shot(self, name):
        if SHOTS:
            self.session.screenshot(os.path.join(SHOTS, name))

    def test_page_and_frame_events_cancel_title_styling_and_script_errors(self):
        demo, url = self.start("index.html"), self.site.url
        # The host's own navigations were announced before it connected.
        demo.expect("NavigateComplete2 page about:blank")
        demo.expect("NavigateComplete2 page " + url("index.html"))
        demo.expect("BeforeNavigate2 frame " + url("frame.html"))
        demo.expect("NavigateComplete2 frame " + url("frame.html") + " title=Engine Demo 引擎")
        demo.expect("DocumentComplete frame " + url("frame.html"))
        demo.expect("DocumentComplete page " + url("index.html") + " title=Engine Demo 引擎")
        demo.expect("BeforeNavigate2 page " + url("game.html?client=1&server=3") + " -> cancel")
        demo.expect("BeforeNavigate2 frame " + url("frame2.html"))
        demo.expect("NavigateComplete2 frame " + url("frame2.html"))
        demo.expect("BeforeNavigate2 frame " + url("game.html?client=2") + " -> cancel")
        self.assertRegex(demo.expect("ScriptError"),
                         r"errorLine=\d+ errorCharacter=\d+ errorCode=0 errorMessage=Error: demo failure "
                         r"errorUrl=" + url("index.html"))
        # The page's scripts go on after the error; neither cancelled
        # navigation left the page.
        harness.wait_for(lambda: demo.send("title") or demo.expect("title=") == "title=still running",
                         what="the page's later script")
        s = self.session
        harness.wait_for(lambda: near(s.pixel(*INSIDE_PAGE), PAGE_BACKGROUND), what="the page drawn")
        self.shot("webkit-page.png")
        # The host styled the body: no border and no scroll bar at the right.
        self.assertTrue(near(s.pixel(63, 400), PAGE_BACKGROUND))
        self.assertTrue(near(s.pixel(915, 400), PAGE_BACKGROUND))

    def test_context_menu_is_asked_and_claimed(self):
        demo = self.start("game.html")
        demo.expect("DocumentComplete page " + self.site.url("game.html") + " title=Game")
        harness.wait_for(lambda: near(self.session.pixel(400, 400), GAME_BACKGROUND), what="the page drawn")
        before = region(self.session, 400, 400, 200, 150)
        self.session.click(400, 400, button=3)
        self.assertEqual(demo.expect("ShowContextMenu"), "ShowContextMenu 0 400,400 -> S_OK")
        harness.holds(lambda: region(self.session, 400, 400, 200, 150) == before, what="no menu drawn")

    def test_context_menu_shows_when_the_host_leaves_it(self):
        demo = self.start("game.html", "--show-menus")
        demo.expect("DocumentComplete page " + self.site.url("game.html"))
        harness.wait_for(lambda: near(self.session.pixel(400, 400), GAME_BACKGROUND), what="the page drawn")
        before = region(self.session, 400, 400, 200, 150)
        self.session.click(400, 400, button=3)
        demo.expect("ShowContextMenu 0 400,400 -> S_FALSE")
        harness.wait_for(lambda: region(self.session, 400, 400, 200, 150) != before, what="WebKit's menu")
        self.shot("webkit-menu.png")
        self.session.key("Escape")

    def test_the_page_follows_the_browser_window_when_hidden_and_shown(self):
        demo = self.start("index.html")
        demo.expect("DocumentComplete page " + self.site.url("index.html"))
        harness.wait_for(lambda: near(self.session.pixel(*INSIDE_PAGE), PAGE_BACKGROUND), what="the page shown")
        demo.send("hide")
        demo.expect("hide")
        harness.wait_for(lambda: not near(self.session.pixel(*INSIDE_PAGE), PAGE_BACKGROUND), what="the page hidden")
        demo.send("show")
        demo.expect("show")
        harness.wait_for(lambda: near(self.session.pixel(*INSIDE_PAGE), PAGE_BACKGROUND), what="the page back")

    def test_download_goes_to_the_host(self):
        demo = self.start("download.html")
        self.assertEqual(demo.expect("Download "), "Download " + self.site.url("file.bin") + " -> S_OK")
        demo.settle(1.0)
        self.assertFalse([line for line in demo.out.seen if line.startswith("NavigateError")])
        for folder, _, files in os.walk(self.session.home):
            self.assertNotIn("file.bin", files, folder)

    def open_window(self, demo):
        """Waits until the page's own attempts (a scripted click on its link,
        window.open) have come to nothing, then clicks the link."""
        demo.expect("DocumentComplete page " + self.site.url("windows.html"))

        def tried():
            demo.send("title")
            return demo.expect("title=") == "title=Windows tried"
        harness.wait_for(tried, what="the page's own attempts")
        demo.settle(0.5)
        self.assertFalse([line for line in demo.out.seen if line.startswith("NewWindow3")], "no click, no window")
        self.session.click(*INSIDE_PAGE)

    def test_new_window_opens_in_a_window_of_the_engine(self):
        demo = self.start("windows.html")
        self.open_window(demo)
        line = demo.expect("NewWindow3 ")
        # NWMF_USERINITIATED
        self.assertEqual(line, "NewWindow3 %s context=%s flags=2" % (self.site.url("popup.html"),
                                                                      self.site.url("windows.html")))
        self.session.wait_window("^Popup Page$")
        self.shot("webkit-popup.png")

    def test_new_window_cancelled_by_the_host_opens_nothing(self):
        demo = self.start("windows.html", "--refuse-windows")
        self.open_window(demo)
        demo.expect("NewWindow3 " + self.site.url("popup.html"))
        harness.holds(lambda: not self.session.windows("^Popup Page$"), 1.5, what="no popup window")

    def test_failed_load_raises_navigate_error(self):
        demo = self.start("game.html")
        demo.expect("DocumentComplete page " + self.site.url("game.html"))
        closed = "http://127.0.0.1:%d/nowhere" % harness_free_port()
        demo.send("navigate " + closed)
        demo.expect("BeforeNavigate2 page " + closed)
        # INET_E_CANNOT_CONNECT
        self.assertEqual(demo.expect("NavigateError "), "NavigateError page %s status=%d" % (closed, -2146697212))
        demo.send("navigate " + self.site.url("missing.html"))
        self.assertEqual(demo.expect("NavigateError "),
                         "NavigateError page %s status=404" % self.site.url("missing.html"))

    def test_a_dead_web_process_brings_the_page_back_in_a_new_one(self):
        demo = self.start("index.html")
        demo.expect("DocumentComplete page " + self.site.url("index.html"))
        demo.expect("ScriptError")
        before = demo.web_processes()
        self.assertTrue(before)
        for pid in before:
            os.kill(pid, signal.SIGKILL)
        # The engine loads the page again by itself, reported as any load.
        demo.expect("NavigateComplete2 page " + self.site.url("index.html"))
        demo.expect("DocumentComplete page " + self.site.url("index.html") + " title=Engine Demo 引擎")
        self.assertIsNone(demo.proc.poll())
        self.assertTrue(self.session.windows("^Engine Demo$"))
        self.assertTrue(set(demo.web_processes()) - set(before))
        harness.wait_for(lambda: near(self.session.pixel(*INSIDE_PAGE), PAGE_BACKGROUND), what="the page shown")
        self.shot("webkit-after-crash.png")
        # Refresh works on the page in its new process, once the page's own
        # timers have moved it: WebKit lets a page's later navigation replace
        # a reload still on its way, and the host cancels that navigation.
        demo.expect("ScriptError")
        demo.send("refresh")
        demo.expect("Refresh ok")
        demo.expect("DocumentComplete page " + self.site.url("index.html") + " title=Engine Demo 引擎")


def row_event(line):
    """A navigation event the demo printed, in the words of the event rows;
    None for any other line."""
    words = line.split()
    if len(words) < 3 or words[0] not in NAVIGATION_EVENTS:
        return None
    return " ".join(words[:3] + (["cancel"] if line.endswith("-> cancel") else []))


@unittest.skipUnless(os.path.exists(demo_executable()), "webkit_engine_demo is not built")
class EventRowsTest(unittest.TestCase):
    """The situations of tests/browser_event_order.txt on WebKitGTK, each in a
    demo of its own: the host navigates the page, a page loads with its
    frame, the page's frame navigates (a click on a link into it). A row
    whose events differ fails by its situation."""

    @classmethod
    def setUpClass(cls):
        cls.site = Site()
        cls.session = harness.Session()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        cls.site.close()

    def test_the_engine_raises_every_row(self):
        rows = event_rows.read_rows()
        self.assertGreaterEqual(len(rows), 6)
        for number, (situation, action, events) in enumerate(rows):
            with self.subTest(situation):
                self.play(number, action, events)

    def play(self, number, action, events):
        url = self.site.url
        # A page of its own for each row, so that no row meets another's page
        # in the engine's cache.
        addresses = {"page": url("row%d.html" % number), "other": url("other.html"), "frame": url("frame.html"),
                     "keyword": url("blocked.html")}
        verb, target, *frame = event_rows.fill(action, addresses).split()
        expected = [event_rows.fill(event, addresses) for event in events]
        if verb == "navigate" and frame:
            self.site.write("row%d.html" % number, PAGE_WITH_FRAME % frame[-1])
        start = url("start.html")
        if verb == "navigate-frame":
            start = url("host%d.html" % number)
            self.site.write("host%d.html" % number, FRAME_HOST % target)
        demo = Demo(self.session, start, "--cancel", "blocked")
        try:
            demo.expect("DocumentComplete page " + start)
            if verb == "navigate-frame":
                harness.wait_for(lambda: near(self.session.pixel(*INSIDE_PAGE), FRAME_HOST_BACKGROUND),
                                 what="the frame's host page")
                self.session.click(*INSIDE_PAGE)
            else:
                demo.send("navigate " + target)
            self.assertEqual(self.events(demo, len(expected)), expected)
        finally:
            demo.close()

    def events(self, demo, count):
        """The navigation events of the row: once count of them came (or a
        while passed without), the host navigates elsewhere, and every event
        before that navigation's BeforeNavigate2 is the row's."""
        def lines():
            demo.out.settle(0)
            return demo.out.seen
        try:
            harness.wait_for(lambda: len([line for line in lines() if row_event(line)]) >= count, timeout=90,
                             what="%d events" % count)
        except harness.Timeout:
            pass
        end = "BeforeNavigate2 page " + self.site.url("end.html")
        demo.send("navigate " + self.site.url("end.html"))
        harness.wait_for(lambda: end in lines(), timeout=90, what="the host's next navigation")
        before = lines()[:lines().index(end)]
        return [event for event in map(row_event, before) if event]


def harness_free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


if __name__ == "__main__":
    unittest.main()

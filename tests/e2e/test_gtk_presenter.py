"""The GTK presenter on a real display, driven through plain Win32 windows of
gtk_presenter_demo: placement, per-pixel alpha and colour-key shapes, clicks
that reach the window procedure or fall through transparent pixels, caption
drags, mouse capture, message boxes, minimise and restore, Alt+F4."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")


def demo_executable():
    build = os.environ.get("MC_BUILD_DIR") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                           "build")
    return os.path.join(build, "tests", "e2e", "gtk_presenter_demo")


class Demo:
    """The demo process and the lines it writes, one per message of interest."""

    def __init__(self, session):
        self.session = session
        self.proc = subprocess.Popen([demo_executable()], env=session.env(), stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        session.procs.append(self.proc)
        self.out = harness.OutputLines(self.proc.stdout)
        self.expect("ready")

    def expect(self, prefix, timeout=10):
        """Waits for a line starting with prefix and answers it."""
        return self.out.expect(prefix, timeout)

    def drain(self, settle=0.3):
        self.out.settle(settle)

    def forget(self):
        self.out.rest(0.3)


def window_name(session, window):
    """The window's _NET_WM_NAME in full, as the display holds it."""
    out = subprocess.run(["xprop", "-len", "100000000", "-notype", "-id", str(window), "_NET_WM_NAME"],
                         env=session.env(), capture_output=True, text=True).stdout
    value = out.partition(" = ")[2].strip()
    return value[1:-1] if value.startswith('"') else ""


def near(colour, expected, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


RED = (220, 50, 40)
BLUE = (30, 60, 200)
YELLOW = (240, 224, 64)


class PresenterTest(unittest.TestCase):
    def start(self, window_manager):
        self.session = harness.Session(window_manager=window_manager)
        self.addCleanup(self.session.close)
        self.demo = Demo(self.session)
        s = self.session
        self.circle = s.wait_window("^Demo Circle$")
        self.overlay = s.wait_window("^Demo Overlay$")
        self.rounded = s.wait_window("^Demo Rounded$")

    def shot(self, name):
        if SHOTS:
            self.session.screenshot(os.path.join(SHOTS, name))

    def check_shapes_and_clicks(self):
        s, demo = self.session, self.demo
        # A window manager may take a moment to place the windows where asked.
        for window, expected in ((self.circle, (100, 100, 300, 300)), (self.overlay, (150, 250, 200, 120)),
                                 (self.rounded, (600, 100, 200, 150))):
            harness.wait_for(lambda: s.geometry(window) == expected, timeout=5,
                             what="%s at %r, not %r" % (s.title(window), expected, s.geometry(window)))
        harness.wait_for(lambda: near(s.pixel(250, 150), BLUE) and near(s.pixel(300, 300), YELLOW),
                         what="the windows drawn")
        self.shot("presenter-start.png")
        background = s.pixel(1000, 700)
        self.assertTrue(near(s.pixel(250, 150), BLUE))
        self.assertTrue(near(s.pixel(200, 300), RED))
        # The circle's transparent corner and the overlay's colour-keyed half
        # show what lies beneath them.
        self.assertEqual(s.pixel(103, 103), background)
        self.assertTrue(near(s.pixel(170, 300), RED))
        self.assertTrue(near(s.pixel(300, 300), YELLOW))
        self.assertEqual(s.pixel(601, 101), background)  # the rounded corner

        demo.forget()
        s.click(103, 103)  # falls through the transparent corner
        s.click(200, 330)
        self.assertEqual(demo.expect("click "), "click circle 100 230")
        s.click(170, 300)  # through the overlay's hole onto the circle
        self.assertEqual(demo.expect("click "), "click circle 70 200")
        s.click(300, 300)
        self.assertEqual(demo.expect("click "), "click overlay 150 50")

    def check_drag(self):
        s, demo = self.session, self.demo
        demo.forget()
        s.drag(250, 130, 350, 230)
        demo.expect("move circle 200 200")
        demo.expect("move overlay 250 350")
        harness.wait_for(lambda: s.geometry(self.circle) == (200, 200, 300, 300), what="circle moved")
        harness.wait_for(lambda: s.geometry(self.overlay) == (250, 350, 200, 120), what="overlay followed")
        # Sizing from the rounded window's corner.
        s.drag(792, 240, 892, 290)
        demo.expect("size rounded 0 300 200")
        harness.wait_for(lambda: s.geometry(self.rounded) == (600, 100, 300, 200), what="rounded sized")

    def check_capture(self):
        s, demo = self.session, self.demo
        s.click(230, 430)  # the circle, below the overlay
        demo.expect("click circle")
        demo.forget()
        s.key("c")
        demo.expect("key circle 67")
        s.xdotool("mousemove", "--sync", 1500, 900)
        demo.expect("captured move rounded 900 800")
        s.click(1510, 910)
        demo.expect("captured click rounded 910 810")

    def check_message_box(self):
        s, demo = self.session, self.demo
        s.click(230, 430)
        demo.forget()
        s.key("b")
        box = s.wait_window("^Question$")
        self.shot("presenter-question.png")
        s.key("Escape")  # a Yes/No box has no Cancel
        harness.holds(lambda: s.windows("^Question$"), 0.5, what="the question stands")
        s.answer(box, "Return")
        self.assertEqual(demo.expect("answer"), "answer 6")
        s.wait_no_window("^Question$")

    def check_huge_title(self):
        # The display refuses a title past its request limit, which would
        # end the program; the title shown is cut at a character boundary.
        s, demo = self.session, self.demo
        s.click(230, 430)
        demo.forget()
        s.key("l")
        self.assertEqual(demo.expect("titled", timeout=30), "titled 20000007")
        name = harness.wait_for(lambda: window_name(s, self.rounded).startswith("Hostile") and
                                window_name(s, self.rounded), timeout=10, what="the long title")
        self.assertIsNone(demo.proc.poll())
        self.assertLessEqual(len(name.encode("utf-16-le")) // 2, 4096)
        self.assertGreater(len(name), 2000)
        self.assertEqual(name.strip("\U0001F600"), "Hostile", "only whole characters")

    def test_without_window_manager(self):
        self.start(window_manager=False)
        self.check_shapes_and_clicks()
        self.check_drag()
        self.check_capture()
        self.check_message_box()
        self.check_huge_title()
        self.session.key("q")
        self.demo.expect("quit")
        self.assertEqual(self.demo.proc.wait(timeout=10), 0)

    def test_with_window_manager(self):
        self.start(window_manager=True)
        s, demo = self.session, self.demo
        self.check_shapes_and_clicks()
        self.check_drag()
        state = s.xdotool("getwindowname", self.overlay)
        self.assertEqual(state, "Demo Overlay")
        taskbar = subprocess.run(["xprop", "-id", str(self.overlay), "_NET_WM_STATE"], env=s.env(),
                                 capture_output=True, text=True).stdout
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", taskbar)

        s.click(230, 430)
        demo.forget()
        s.key("m")
        demo.expect("size circle 1")
        s.wait_no_window("^Demo Circle$")
        s.wait_no_window("^Demo Overlay$")
        s.xdotool("windowactivate", self.circle, check=False)
        demo.expect("size circle 0 300 300")
        s.wait_window("^Demo Overlay$")
        harness.wait_for(lambda: s.geometry(self.overlay) == (250, 350, 200, 120), what="overlay back in place")

        s.click(230, 430)
        demo.forget()
        s.key("alt+F4")
        demo.expect("close circle")
        demo.expect("destroy overlay")
        demo.expect("quit")
        self.assertEqual(demo.proc.wait(timeout=10), 0)


if __name__ == "__main__":
    unittest.main()

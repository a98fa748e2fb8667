"""The login window on a real display: placement, dragging, buttons, keys."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")
W, H = 1158, 730
# Places in the login window: the knight's cape, background far from the
# buttons, and the centre of the close button.
CAPE = (250, 400)
CLOSE = (981 + 30, 218 + 25)


def variant(name):
    build = os.environ.get("MC_BUILD_DIR") or os.path.join(os.path.dirname(harness.executable()))
    return os.path.join(build, "microclient_" + name)


class LoginWindowTest(unittest.TestCase):
    def start(self, exe=None, window_manager=False, title=None, drawn=CAPE):
        """Starts the launcher and waits for its login window, drawn at the
        place drawn (relative to its corner) where the test clicks."""
        self.session = s = harness.Session(window_manager=window_manager)
        os.makedirs(s.desktop())
        self.proc = s.start([exe or harness.executable()])
        self.login = s.wait_window(title or harness.login_title(), pid=self.proc.pid)
        if drawn:
            x, y, _, _ = s.geometry(self.login)
            s.wait_drawn([(x + drawn[0], y + drawn[1])], what="the login window drawn")
        return s

    def tearDown(self):
        if getattr(self, "session", None):
            self.session.close()

    def overlay(self):
        return self.session.wait_window("^QumoWindow$", pid=self.proc.pid)

    def test_centred_dragged_by_the_background_with_the_overlay(self):
        s = self.start()
        x, y, w, h = s.geometry(self.login)
        self.assertEqual((w, h), (W, H))
        self.assertEqual((x, y), ((1920 - W) // 2, (1080 - H) // 2), "centred on the work area")
        self.assertEqual(s.title(self.login), harness.client_name())
        # The display carries out the overlay's placement in steps (moved,
        # then sized); on a busy machine the second may come late.
        overlay = self.overlay()
        want = (x + 570, y + 270, 482, 370)
        s.wait_geometry(overlay, want)
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "login-window.png"))

        # The knight's cape, far from the buttons, is background.
        s.drag(x + CAPE[0], y + CAPE[1], x + CAPE[0] - 120, y + CAPE[1] + 60)
        nx, ny = x - 120, y + 60
        s.wait_geometry(self.login, (nx, ny, W, H))
        s.wait_geometry(overlay, (nx + 570, ny + 270, 482, 370))

    def test_keys_do_nothing_and_alt_f4_ends_without_a_question(self):
        s = self.start()
        s.focus(self.login)
        s.key("Escape")
        s.key("Return")
        harness.holds(lambda: self.proc.poll() is None and s.windows(harness.login_title(), pid=self.proc.pid),
                      0.5, what="the login window stays")
        s.key("alt+F4")
        self.assertEqual(self.proc.wait(timeout=10), 0)
        self.assertFalse(s.windows("^提示$"))

    def test_close_button_asks_and_no_keeps_everything(self):
        s = self.start()
        x, y, _, _ = s.geometry(self.login)
        s.click(x + CLOSE[0], y + CLOSE[1])
        box = s.wait_window("^提示$", pid=self.proc.pid)
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "login-close-question.png"))
        s.answer(box, "alt+n")
        s.wait_no_window("^提示$", pid=self.proc.pid)
        harness.holds(lambda: self.proc.poll() is None and s.geometry(self.login)[:2] == (x, y)
                      and s.windows("^QumoWindow$", pid=self.proc.pid), 0.5, what="everything kept")

        s.click(x + CLOSE[0], y + CLOSE[1])
        box = s.wait_window("^提示$", pid=self.proc.pid)
        s.answer(box, "alt+y")
        self.assertEqual(self.proc.wait(timeout=10), 0)

    def test_minimise_button_takes_the_overlay_along(self):
        s = self.start(window_manager=True)
        x, y, _, _ = s.geometry(self.login)
        s.click(x + 933 + 23, y + 218 + 25)
        s.wait_no_window(harness.login_title(), pid=self.proc.pid)
        s.wait_no_window("^QumoWindow$", pid=self.proc.pid)
        login = s.windows(harness.login_title(), pid=self.proc.pid, visible=False)[0]
        s.xdotool("windowactivate", login, check=False)
        s.wait_window(harness.login_title(), pid=self.proc.pid)
        self.assertEqual(s.geometry(self.overlay())[:2], (x + 570, y + 270))

    def test_a_tall_window_drags_only_down_to_its_width(self):
        s = self.start(exe=variant("frame_500x700"), title="^MorvaneTall$", drawn=(100, 400))
        x, y, w, h = s.geometry(self.login)
        self.assertEqual((w, h), (500, 700))
        # Below y = 500 the background does not drag; the artwork is opaque
        # at the window's left edge for this size.
        s.drag(x + 100, y + 600, x + 100 + 80, y + 600 + 40)
        harness.holds(lambda: s.geometry(self.login)[:2] == (x, y), 0.5, what="the window stays")
        s.drag(x + 100, y + 400, x + 100 + 80, y + 400 + 40)
        s.wait_geometry(self.login, (x + 80, y + 40, w, h))

    def test_without_sizes_it_starts_and_a_desktop_close_ends_it(self):
        s = self.start(exe=variant("no_sizes"), window_manager=True, title="^MorvaneNoSizes$", drawn=None)
        s.close_window(self.login)
        self.assertEqual(self.proc.wait(timeout=10), 0)

    def test_a_broken_configuration_still_starts(self):
        s = self.start(exe=variant("broken_config"), window_manager=True, title="^$", drawn=None)
        self.assertIsNone(self.proc.poll())
        s.close_window(self.login)
        self.assertEqual(self.proc.wait(timeout=10), 0)

    def test_an_unreadable_layout_or_skin_package_is_reported_and_ends_with_one(self):
        for name in ("broken_layout", "truncated_skin", "random_skin"):
            with self.subTest(name), harness.Session() as s:
                proc = s.start([variant(name)])
                box = s.wait_window("^Duilib$", pid=proc.pid)
                if SHOTS:
                    s.screenshot(os.path.join(SHOTS, "skin-failure-%s.png" % name))
                s.answer(box, "Return")
                self.assertEqual(proc.wait(timeout=10), 1)
                harness.wait_for(lambda: not harness.group_alive(proc.pid), what="no process of the launcher left")

    def test_numbers_out_of_range_keep_their_defaults_and_the_window_shows(self):
        s = self.start(exe=variant("out_of_range"), title="^MorvaneOutOfRange$", drawn=CLOSE)
        # No size of its own: the window holds the places the configuration
        # gives, the overlay's right and bottom the farthest of them.
        x, y, w, h = s.geometry(self.login)
        self.assertEqual((w, h), (1052, 640))
        self.assertEqual((x, y), ((1920 - w) // 2, (1080 - h) // 2))
        self.assertEqual(s.geometry(self.overlay())[:2], (x + 570, y + 270))
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "login-out-of-range.png"))
        s.click(x + CLOSE[0], y + CLOSE[1])
        box = s.wait_window("^提示$", pid=self.proc.pid)
        s.answer(box, "alt+y")
        self.assertEqual(self.proc.wait(timeout=10), 0)
        harness.wait_for(lambda: not harness.group_alive(self.proc.pid), what="no process of the launcher left")


if __name__ == "__main__":
    unittest.main()

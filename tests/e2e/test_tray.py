"""The tray icon and the tray menu on a real display: tray_demo's icon docks
in a stand-alone system tray, clicks on it arrive as the callback message,
a right press pops the menu up at the pointer, and the chosen command comes
back as WM_COMMAND."""
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import tray_harness  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")


def demo_executable():
    build = os.environ.get("MC_BUILD_DIR") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                           "build")
    return os.path.join(build, "tests", "e2e", "tray_demo")


def shot(session, name):
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        session.screenshot(os.path.join(SHOTS, name))


@unittest.skipUnless(shutil.which("trayer"), "needs trayer, a stand-alone system tray")
class TrayTest(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session(size=(1024, 768))
        self.addCleanup(self.session.close)
        self.tray = tray_harness.start_tray(self.session)
        proc = subprocess.Popen([demo_executable(), "Morvane 测试"], env=self.session.env(), stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self.session.procs.append(proc)
        self.out = harness.OutputLines(proc.stdout)
        self.out.expect("icon loaded")
        self.out.expect("added 1")
        self.icon = self.tray.wait_icon("tray_demo")

    def callback(self, name):
        return self.out.expect("callback id=0 " + name)

    def right_click_menu(self):
        x, y = self.icon.centre()
        self.session.click(x, y, button=3)
        self.callback("WM_RBUTTONDOWN 516")
        self.assertEqual(self.out.expect("menu at "), "menu at %d,%d" % (x, y))
        menu = tray_harness.wait_menu(self.session, "tray_demo")
        # The menu has a corner at the pointer; it opens upwards and leftwards
        # from a tray in the bottom right corner, as it does on Windows.
        self.assertLessEqual(abs(menu.x + menu.width - x), 1, menu)
        self.assertLessEqual(abs(menu.y + menu.height - y), 1, menu)
        return menu

    def test_icon_docks_with_its_picture(self):
        panel = self.tray.panel()
        icon = self.icon
        self.assertTrue(panel.x <= icon.x and icon.x + icon.width <= panel.x + panel.width, (panel, icon))
        self.assertTrue(panel.y <= icon.y and icon.y + icon.height <= panel.y + panel.height, (panel, icon))
        self.assertEqual(icon.name, "Morvane 测试")
        # Icon 103 is a red shield on the grey panel.
        pixels = subprocess.run(["import", "-window", "root", "-crop",
                                 "%dx%d+%d+%d" % (icon.width, icon.height, icon.x, icon.y), "-depth", "8", "rgb:-"],
                                env=self.session.env(), capture_output=True, check=True).stdout
        red = sum(1 for i in range(0, len(pixels), 3) if pixels[i] > 120 and pixels[i + 1] < 80 and pixels[i + 2] < 80)
        self.assertGreater(red, 20)
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            self.tray.screenshot(os.path.join(SHOTS, "tray-icon.png"), margin=40)

    def test_clicks_arrive_as_the_callback_message(self):
        x, y = self.icon.centre()
        self.session.click(x, y)
        self.callback("WM_LBUTTONDOWN 513")
        self.callback("WM_LBUTTONUP 514")
        # Apart by more than the double-click time: a click of its own, not
        # the first half of the double click that follows.
        time.sleep(0.6)
        self.session.xdotool("click", "--repeat", 2, "--delay", 120, 1)
        for name in ("WM_LBUTTONDOWN 513", "WM_LBUTTONUP 514", "WM_LBUTTONDBLCLK 515", "WM_LBUTTONUP 514"):
            self.callback(name)
        self.assertEqual(self.out.rest(), [])

    def test_menu_chooses_dismisses_and_exits(self):
        menu = self.right_click_menu()
        shot(self.session, "tray-menu.png")
        self.session.click(*menu.item_centre(0, count=2))
        self.out.expect("menu closed 1")
        self.out.expect("command 40006")

        self.right_click_menu()
        self.session.key("Escape")
        self.out.expect("menu closed 1")
        tray_harness.wait_no_menu(self.session, "tray_demo")
        self.assertFalse([line for line in self.out.rest() if line.startswith("command")])

        # A click away from the menu closes it without a command too. (GTK
        # menus let the first click within half a second of opening pass, as
        # the end of the click that opened them.)
        self.right_click_menu()
        time.sleep(0.6)
        self.session.click(300, 300)
        self.out.expect("menu closed 1")
        self.assertFalse([line for line in self.out.rest() if line.startswith("command")])

        menu = self.right_click_menu()
        self.session.click(*menu.item_centre(1, count=2))
        self.out.expect("command 40007")
        self.out.expect("removed 1")
        self.out.expect("quit")
        self.tray.wait_no_icon("tray_demo")


if __name__ == "__main__":
    unittest.main()

"""The tray icon as a StatusNotifierItem: tray_demo's icon registers with a
watcher on the session bus, the host reads its picture, tip and menu, and
the host's clicks arrive as the callback message and WM_COMMAND. A watcher
that comes later, goes or is replaced moves the icon between the trays."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import tray_harness  # noqa: E402
from test_tray import demo_executable  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")
TIP = "Morvane 测试"
MENU = [("显示游戏界面", 40006), ("退出游戏", 40007)]


@unittest.skipUnless(shutil.which("dbus-daemon"), "needs dbus-daemon")
class SniTrayTest(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session(size=(1024, 768))
        self.addCleanup(self.session.close)
        self.session.start_bus()

    def start_demo(self):
        proc = subprocess.Popen([demo_executable(), TIP], env=self.session.env(), stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self.session.procs.append(proc)
        self.out = harness.OutputLines(proc.stdout)
        self.out.expect("added 1")
        return proc

    def callbacks(self, *names):
        for name in names:
            self.out.expect("callback id=0 " + name)

    def test_item_carries_the_icon_tip_and_menu(self):
        host = tray_harness.start_sni_host(self.session)
        self.start_demo()
        service = host.wait_registered()

        props = host.ask("props")
        self.assertEqual(props["Title"], TIP)
        self.assertEqual(props["ToolTip"], TIP)
        self.assertEqual(props["Status"], "Active")
        self.assertFalse(props["ItemIsMenu"], "a left click activates, the menu is for the right one")
        self.assertEqual(len(props["icons"]), 1)
        icon = props["icons"][0]
        self.assertEqual((icon["width"], icon["height"], icon["bytes"]), (16, 16, 16 * 16 * 4))
        self.assertGreater(icon["red"], 20, "icon 103, a red shield")

        # The host asks for the menu as a right click would: the program
        # tracks its menu, and the host, not a popup of the program, shows it.
        menu = host.ask("menu")
        self.callbacks("WM_RBUTTONDOWN 516", "WM_RBUTTONUP 517")
        self.assertEqual(self.out.expect("menu closed"), "menu closed 1")
        self.assertEqual([(i["label"], i["enabled"], i["type"]) for i in menu["items"]],
                         [(label, True, "standard") for label, _ in MENU])
        self.assertEqual(tray_harness.popup_menus(self.session, "tray_demo"), [])
        again = host.ask("menu")
        self.assertFalse(again["needUpdate"], "the same menu again")
        self.assertEqual(again["revision"], menu["revision"])

        host.ask("activate")
        self.callbacks("WM_LBUTTONDOWN 513", "WM_LBUTTONUP 514")

        ids = {i["label"]: i["id"] for i in menu["items"]}
        host.ask("click %d" % ids["显示游戏界面"])
        self.out.expect("command 40006")
        host.ask("click %d" % ids["退出游戏"])
        self.out.expect("command 40007")
        self.out.expect("removed 1")
        host.wait_unregistered(service)
        self.out.expect("quit")

    def test_host_asking_to_pop_the_menu_gets_the_programs_own(self):
        host = tray_harness.start_sni_host(self.session)
        self.start_demo()
        host.wait_registered()
        host.ask("context")
        self.callbacks("WM_RBUTTONDOWN 516")
        menu = tray_harness.wait_menu(self.session, "tray_demo")
        self.session.click(*menu.item_centre(0, count=2))
        self.out.expect("command 40006")

    @unittest.skipUnless(shutil.which("trayer"), "needs trayer, a stand-alone system tray")
    def test_icon_moves_between_trays_as_watchers_come_and_go(self):
        tray = tray_harness.start_tray(self.session)
        self.start_demo()
        # No watcher yet: the icon docks in the XEMBED tray.
        tray.wait_icon("tray_demo")

        host = tray_harness.start_sni_host(self.session)
        host.wait_registered()
        tray.wait_no_icon("tray_demo")
        host.ask("activate")
        self.callbacks("WM_LBUTTONDOWN 513")

        # The panel restarts: the new watcher gets the item again.
        host.stop()
        host = tray_harness.start_sni_host(self.session)
        host.wait_registered()
        self.assertEqual(tray.icons(), [], "one tray at a time")
        host.ask("menu")
        self.callbacks("WM_RBUTTONDOWN 516")

        # Without a watcher the XEMBED tray has it back.
        host.stop()
        tray.wait_icon("tray_demo")


if __name__ == "__main__":
    unittest.main()

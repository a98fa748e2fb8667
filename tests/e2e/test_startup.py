"""Start-up on a real display: one instance runs, a second is refused."""
import os
import pwd
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")


class StartupTest(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session()
        # Cleanups run even when setUp fails, unlike tearDown.
        self.addCleanup(self.session.close)
        os.makedirs(self.session.desktop())
        self.exe = os.path.realpath(harness.executable())

    def test_second_instance_is_refused_and_first_runs_on(self):
        s = self.session
        first = s.start([self.exe])
        login = s.wait_window(harness.login_title(), pid=first.pid)
        self.assertIsNone(first.poll())

        shortcut = os.path.join(s.desktop(), harness.constants()["GameTitle"] + ".lnk")
        os.remove(shortcut)  # the second start writes it again

        second = s.start([self.exe])
        box = s.wait_window("^提示$", pid=second.pid)
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "second-instance.png"))
        s.answer(box, "Return")
        self.assertEqual(second.wait(timeout=10), 0)
        self.assertIsNone(first.poll(), "the first instance must run on")
        self.assertTrue(s.windows(harness.login_title(), pid=first.pid))
        self.assertEqual(os.path.realpath(shortcut), self.exe)
        self.assertTrue(os.path.islink(shortcut))
        del login

    def test_every_spelling_of_the_display_is_one_session(self):
        s = self.session
        first = s.start([self.exe])
        s.wait_window(harness.login_title(), pid=first.pid)
        for display in (s.display + ".0", "unix" + s.display, "unix/" + s.display + ".0"):
            second = s.start([self.exe], extra_env={"DISPLAY": display})
            box = s.wait_window("^提示$", pid=second.pid)
            s.answer(box, "Return")
            self.assertEqual(second.wait(timeout=10), 0, display)
        self.assertIsNone(first.poll(), "the first instance must run on")

    def test_ten_starts_at_once_leave_one_instance(self):
        s = self.session
        # Each start is held back between finding no instance and creating
        # its guard, so that the ten really meet there.
        slow = os.environ.get("MC_SLOW_MUTEX", "")
        if not os.path.exists(slow):
            self.skipTest("needs the slow_mutex_bind library (MC_SLOW_MUTEX)")
        procs = [s.start([self.exe], extra_env={"LD_PRELOAD": slow}) for _ in range(10)]

        def settled():
            # Every start either shows the login window or is told that one runs.
            boxes, logins = s.windows("^提示$"), s.windows(harness.login_title())
            return (boxes, logins) if len(boxes) + len(logins) >= 10 else None
        boxes, logins = harness.wait_for(settled, timeout=90, interval=0.5, what="ten starts to settle")
        self.assertEqual(len(logins), 1, "exactly one instance runs")
        self.assertEqual(len(boxes), 9)
        for box in boxes:
            s.answer(box, "Return")
        told = [p for p in procs if p.pid != int(s.xdotool("getwindowpid", logins[0]))]
        self.assertEqual([p.wait(timeout=15) for p in told], [0] * 9)
        survivor = [p for p in procs if p not in told]
        self.assertEqual(len(survivor), 1)
        self.assertIsNone(survivor[0].poll())
        self.assertEqual(s.windows(harness.login_title()), logins)

    def test_without_home_data_stays_in_the_accounts_home_and_private(self):
        # The launcher runs in namespaces of its own, as the account (root of a
        # user namespace), with an empty private folder mounted over the
        # account's home and over /tmp: the test writes nothing into the real
        # ones and sees everything the launcher writes into either.
        home = pwd.getpwuid(0).pw_dir
        script = ('mount -t tmpfs -o mode=700 tmpfs "$1" && mount -t tmpfs -o mode=1777 tmpfs /tmp && '
                  'shift && exec "$@"')
        wrapper = ["env", "-u", "HOME", "-u", "XDG_DATA_HOME", "-u", "XDG_CACHE_HOME", "-u", "XDG_CONFIG_HOME",
                   "unshare", "-Urm", "sh", "-c", script, "sh", home]
        probe = subprocess.run(wrapper + ["true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if probe.returncode != 0:
            self.skipTest("needs user and mount namespaces (unshare -Urm)")

        s = self.session
        proc = s.start(wrapper + [self.exe])
        login = s.wait_window(harness.login_title(), pid=proc.pid)
        s.wait_window("^QumoWindow$", pid=proc.pid)
        root = "/proc/%d/root" % proc.pid
        data = root + os.path.join(home, ".local", "share", os.path.basename(self.exe))
        cache = root + os.path.join(home, ".cache", os.path.basename(self.exe))
        harness.wait_for(lambda: os.path.isdir(data) and os.path.isdir(cache), timeout=30,
                         what="the engine's folders in the account's home")
        harness.wait_for(lambda: os.listdir(data), timeout=30, what="the engine's data")
        for folder in (root + os.path.join(home, ".local"), root + os.path.join(home, ".local", "share"), data,
                       root + os.path.join(home, ".cache"), cache):
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700, folder)
        self.assertEqual(os.listdir(root + "/tmp"), [], "nothing under /tmp")

        # Alt+F4 ends it; a window that takes the focus as the page loads can
        # swallow the first press.
        for _ in range(3):
            s.focus(login)
            s.key("alt+F4")
            try:
                self.assertEqual(proc.wait(timeout=5), 0)
                break
            except subprocess.TimeoutExpired:
                continue
        self.assertEqual(proc.wait(timeout=5), 0)


if __name__ == "__main__":
    unittest.main()

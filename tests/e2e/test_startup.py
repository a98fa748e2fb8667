"""Start-up on a real display: one instance runs, a second is refused."""
import os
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
        login = s.wait_window("^Morvane$", pid=first.pid)
        self.assertIsNone(first.poll())

        shortcut = os.path.join(s.desktop(), "Morvane.lnk")
        os.remove(shortcut)  # the second start writes it again

        second = s.start([self.exe])
        box = s.wait_window("^提示$", pid=second.pid)
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "second-instance.png"))
        s.answer(box, "Return")
        self.assertEqual(second.wait(timeout=10), 0)
        self.assertIsNone(first.poll(), "the first instance must run on")
        self.assertTrue(s.windows("^Morvane$", pid=first.pid))
        self.assertEqual(os.path.realpath(shortcut), self.exe)
        self.assertTrue(os.path.islink(shortcut))
        del login


if __name__ == "__main__":
    unittest.main()

"""The login window on a busy machine: with two processes spinning beside it,
a window manager that answers late must not leave the overlay at the size
of its layout."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

STARTS = 10


class BusyMachineTest(unittest.TestCase):
    def test_the_overlay_keeps_its_configured_size_in_every_start(self):
        with harness.Session(window_manager=True) as s:
            os.makedirs(s.desktop())
            log = os.path.join(s.home, "requests.log")
            harness.start_demo_server(s, log)
            for _ in range(2):
                s.start(["/bin/sh", "-c", "while :; do :; done"], quiet=True)
            sizes = []
            for start in range(1, STARTS + 1):
                proc = s.start([harness.executable()])
                login = s.wait_window(harness.login_title(), pid=proc.pid, timeout=60)
                overlay = s.wait_window("^QumoWindow$", pid=proc.pid, timeout=60)
                # Late reports of the window manager arrive while the page
                # loads; its load event comes after them.
                harness.wait_request(log, "/client/onload-marker", timeout=90, count=start)
                x, y, w, h = s.geometry(overlay)
                lx, ly, _, _ = s.geometry(login)
                sizes.append((x - lx, y - ly, w, h))
                s.close_window(login)
                try:
                    proc.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
            self.assertEqual(sizes, [(570, 270, 482, 370)] * STARTS)


if __name__ == "__main__":
    unittest.main()

"""Windows programs under Wine on a harness Session: a fresh prefix in the
session's disposable home, made once per session and settled with
`wineserver -w` before anything runs.

    s = harness.Session()
    wine = wine_harness.Wine(s)
    proc = wine.start(exe)
"""
import glob
import os
import subprocess


class Wine:
    def __init__(self, session):
        self.session = session
        self.prefix = os.path.join(session.home, "wineprefix")
        self.run(["wineboot", "-i"], timeout=180)
        self.server("-w")

    def env(self):
        return self.session.env({
            "WINEPREFIX": self.prefix,
            # No Mono and no Gecko: nothing asks to download them, and pages
            # do not render.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "WINEDEBUG": "-all",
        })

    def run(self, argv, timeout=60):
        return subprocess.run(["wine"] + argv, env=self.env(), capture_output=True, timeout=timeout)

    def server(self, flag):
        subprocess.run(["wineserver", flag], env=self.env(), capture_output=True, timeout=120)

    def start(self, exe):
        proc = subprocess.Popen(["wine", exe], env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        self.session.procs.append(proc)
        return proc

    def close(self):
        self.server("-k")

    def windows_path(self, path):
        """The path as Windows programs in the prefix see it (drive Z: is /)."""
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def desktop_files(self, name):
        """Files of that name on the user's desktop in the prefix."""
        return (glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "Desktop", name)) +
                glob.glob(os.path.join(self.session.home, "Desktop", name)))

    def reg_query(self, key, value):
        """The data of a registry value as `reg query` prints it, or None."""
        out = self.run(["reg", "query", key, "/v", value]).stdout.decode("utf-8", "replace")
        for line in out.splitlines():
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[0] == value:
                return parts[2].strip()
        return None


def executable(name="microclient"):
    build = os.environ.get("MC_WINDOWS_BUILD_DIR") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                                   "..", "build-windows")
    return os.path.join(build, name + ".exe")

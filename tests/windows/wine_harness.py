"""Windows programs under Wine on a harness Session: a fresh prefix in the
session's disposable home, made once per session and settled with
`wineserver -w` before anything runs. The prefix is of the bitness of the
build under test: 64-bit programs run in a 64-bit prefix, 32-bit ones in a
32-bit prefix (a 32-bit Windows).

    s = harness.Session()
    wine = wine_harness.Wine(s)
    proc = wine.start(exe)

A program started with debug channels (or any, when MC_WINEDEBUG names
channels, for instance "+event,+x11drv") writes Wine's log to `wine.log_path`:
the file MC_WINE_LOG names, or wine.log in the session's home.
"""
import glob
import os
import shutil
import struct
import subprocess
import sys
import unittest

I386, AMD64 = 0x14C, 0x8664


def machine(path):
    """The machine type of a Windows executable or library."""
    with open(path, "rb") as f:
        head = f.read(4096)
    return struct.unpack_from("<H", head, struct.unpack_from("<I", head, 0x3C)[0] + 4)[0]


def loader(machine_type):
    """The Wine loader for programs of that machine type, and the prefix
    architecture: Debian's `wine` prefers the 32-bit loader whenever wine32 is
    installed, so each build names its own."""
    if machine_type == I386:
        return "/usr/lib/wine/wine", "win32"
    for path in ("/usr/lib/wine/wine64", shutil.which("wine64")):
        if path and os.access(path, os.X_OK):
            return path, "win64"
    return "wine", "win64"


def require_loader(machine_type):
    """Skips the calling test when this machine cannot run Wine for that
    machine type (32-bit Wine needs the kernel to run 32-bit programs)."""
    path, _ = loader(machine_type)
    try:
        ok = subprocess.run([path, "--version"], capture_output=True, timeout=30).returncode == 0
    except OSError:
        ok = False
    if not ok:
        raise unittest.SkipTest("%s cannot run on this machine" % path)


class Wine:
    def __init__(self, session, machine_type=None):
        self.session = session
        self.prefix = os.path.join(session.home, "wineprefix")
        self.log_path = os.environ.get("MC_WINE_LOG") or os.path.join(session.home, "wine.log")
        self.log_start = 0
        self.machine = machine_type or machine(executable())
        require_loader(self.machine)
        self.loader, self.arch = loader(self.machine)
        self.run(["wineboot", "-i"], timeout=180)
        self.server("-w")

    def env(self, extra=None):
        env = {
            "WINEPREFIX": self.prefix,
            "WINEARCH": self.arch,
            "WINELOADER": self.loader,
            # No Mono and no Gecko: nothing asks to download them, and pages
            # do not render.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "WINEDEBUG": "-all",
        }
        env.update(extra or {})
        return self.session.env(env)

    def run(self, argv, timeout=60):
        return subprocess.run([self.loader] + argv, env=self.env(), capture_output=True, timeout=timeout)

    def server(self, flag):
        subprocess.run(["wineserver", flag], env=self.env(), capture_output=True, timeout=120)

    def start(self, exe, extra_env=None, channels=None):
        channels = os.environ.get("MC_WINEDEBUG") or channels
        env = dict(extra_env or {})
        log = subprocess.DEVNULL
        if channels:
            env["WINEDEBUG"] = channels
            log = open(self.log_path, "ab")
            self.log_start = log.tell()
        proc = subprocess.Popen([self.loader, exe], env=self.env(env), stdout=subprocess.DEVNULL,
                                stderr=log, start_new_session=True)
        if channels:
            log.close()
        self.session.procs.append(proc)
        return proc

    def log(self):
        """What Wine has logged since the last start with debug channels."""
        try:
            with open(self.log_path, errors="replace") as f:
                f.seek(self.log_start)
                return f.read()
        except OSError:
            return ""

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


def main():
    """Runs the calling scenario file; ends with 77, which the test runner
    counts as skipped, when this machine cannot run Wine for the build under
    test."""
    try:
        require_loader(machine(executable()))
    except unittest.SkipTest as reason:
        print("skipped:", reason)
        sys.exit(77)
    unittest.main()

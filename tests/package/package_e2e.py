#!/usr/bin/python3
"""From a game folder to what players install. tools/new-game writes a second
game with its own login address (the demo game served on another port),
keyword and name; `make package` builds its Debian package, Windows installer
and portable zip; then:

- lintian finds nothing in the .deb but what its overrides name;
- the .deb installs into a throwaway root with dpkg (its dependencies checked
  against the packages this machine has); its desktop entry is valid and its
  Exec starts the launcher, which shows the second game's login page, hands
  the game off on the second game's keyword and not on the demo's; purging
  it leaves nothing of it, and takes the start-at-logon entry the launcher
  wrote with it (an entry of another program stays);
- under Wine, the installer's /S installs the launcher, which starts (a second
  start is told and ends) and cannot be installed over while it runs; the
  silent uninstaller removes the files, the Start menu entry, the
  registration, the desktop shortcut and the Run value that starts this
  installation (a value that starts another program stays); installed through
  its pages, the last page starts the game.

tools/test.sh runs it after the other suites; it builds two trees of its own
under build-package/. Like every test, run it in a private network namespace:

    unshare -n sh -c 'ip link set lo up && /usr/bin/python3 tests/package/package_e2e.py'
"""
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "windows"))
import harness  # noqa: E402
import wine_harness  # noqa: E402
from test_game_handoff import LOGIN_BUTTON, PASSWORD_FIELD, QUICK_ENTER, USER_FIELD  # noqa: E402
from test_play_stage import open_settings, play_button  # noqa: E402
from test_webkit_engine import near  # noqa: E402

SHOTS = os.environ.get("MC_SHOTS", "")
PORT = 8078
TITLE = "Ember & Frost 二"
PACKAGE = "ember-frost"
KEYWORD = "ticket="
LOGIN_CLOSE = (1011, 243)  # the middle of closeRect of the demo skin's configuration
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall" + "\\" + PACKAGE


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("["):
                key, value = line.rstrip("\n").split("=", 1)
                entry[key] = value
    return entry


def wine_program_runs(prefix, name):
    """Whether a program of that name runs in the Wine prefix (one the shell
    started is no child of the test)."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                env = f.read().split(b"\0")
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read()
        except OSError:
            continue
        if ("WINEPREFIX=" + prefix).encode() in env and name.encode() in command:
            return True
    return False


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="mc-package-")
        cls.game = os.path.join(cls.tmp, "ember")
        cls.out = os.path.join(cls.tmp, "out")
        icon = os.path.join(cls.tmp, "icon.png")
        subprocess.run(["convert", "-size", "512x512", "radial-gradient:gold-firebrick", icon], check=True)
        subprocess.run([os.path.join(ROOT, "tools", "new-game"), cls.game, "--name", TITLE, "--keyword", KEYWORD,
                        "--url", "http://127.0.0.1:%d/client" % PORT, "--icon", icon], check=True)
        subprocess.run(["make", "-C", ROOT, "--no-print-directory", "package", "GAME=" + cls.game,
                        "PACKAGE_OUT=" + cls.out], check=True)
        debs = [f for f in os.listdir(cls.out) if f.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(cls.out, debs[0])
        cls.setup = os.path.join(cls.out, PACKAGE + "-setup.exe")
        cls.portable = os.path.join(cls.out, PACKAGE + "-portable.zip")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    # -- the Debian package ---------------------------------------------------
    def deb_files(self):
        out = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.deb], check=True, capture_output=True).stdout
        listing = subprocess.run(["tar", "-t"], input=out, check=True, capture_output=True).stdout.decode()
        return sorted(p[1:] for p in listing.splitlines() if not p.endswith("/"))

    def test_the_debian_package_holds_the_game_and_its_dependencies(self):
        self.assertTrue(os.path.basename(self.deb).startswith(PACKAGE + "_1.0.0_"))
        field = lambda name: subprocess.run(["dpkg-deb", "-f", self.deb, name], check=True,  # noqa: E731
                                            capture_output=True, text=True).stdout.strip()
        self.assertEqual((field("Package"), field("Section")), (PACKAGE, "games"))
        depends = field("Depends")
        for library in ("libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "zlib1g"):
            self.assertIn(library, depends)
        self.assertIn(TITLE, field("Description"))
        # make package ran lintian already; the package must pass it as it is.
        res = subprocess.run(["lintian", "--fail-on", "error,warning", self.deb], capture_output=True, text=True)
        self.assertEqual(res.returncode, 0, res.stdout + res.stderr)
        icons = ["/usr/share/icons/hicolor/%dx%d/apps/%s.png" % (n, n, PACKAGE) for n in ICON_SIZES]
        self.assertEqual(self.deb_files(), sorted([
            "/usr/games/" + PACKAGE, "/usr/share/applications/%s.desktop" % PACKAGE,
            "/usr/share/doc/%s/changelog.gz" % PACKAGE, "/usr/share/doc/%s/copyright" % PACKAGE,
            "/usr/share/lintian/overrides/" + PACKAGE, "/usr/share/man/man6/%s.6.gz" % PACKAGE] + icons))

    def test_the_debian_package_installs_starts_from_its_menu_entry_and_leaves_nothing(self):
        root = os.path.join(self.tmp, "root")
        admin = os.path.join(root, "var", "lib", "dpkg")
        for sub in ("info", "updates"):
            os.makedirs(os.path.join(admin, sub))
        # The dependencies are checked against what this machine has.
        shutil.copyfile("/var/lib/dpkg/status", os.path.join(admin, "status"))
        def dpkg(*args):
            # Without the file lists of this machine's packages dpkg warns
            # about each; its words are shown only when it fails.
            res = subprocess.run(["dpkg", "--root=" + root, "--force-not-root", "--force-script-chrootless",
                                  "--log=/dev/null"] + list(args), capture_output=True, text=True)
            self.assertEqual(res.returncode, 0, res.stdout + res.stderr)

        dpkg("--install", self.deb)
        entry_path = os.path.join(root, "usr/share/applications/%s.desktop" % PACKAGE)
        if shutil.which("desktop-file-validate"):
            res = subprocess.run(["desktop-file-validate", entry_path], capture_output=True, text=True)
            self.assertEqual((res.returncode, res.stdout), (0, ""), res.stdout)
        entry = desktop_entry(entry_path)
        self.assertEqual((entry["Type"], entry["Name"], entry["Icon"]), ("Application", TITLE, PACKAGE))
        self.assertIn("Game", entry["Categories"].split(";"))
        self.assertNotIn("NoDisplay", entry)
        for n in ICON_SIZES:
            self.assertEqual(png_size(os.path.join(root, "usr/share/icons/hicolor/%dx%d/apps/%s.png"
                                                   % (n, n, PACKAGE))), (n, n))
        exe = root + entry["Exec"]
        self.assertTrue(os.stat(exe).st_mode & stat.S_IXOTH)

        written = self.play_from(exe)
        # As it reads on a real installation, without the throwaway root.
        ours = written.replace(root, "")
        self.assertIn("Exec=", ours)
        autostart = os.path.join(root, "etc", "xdg", "autostart", "TEST.desktop")
        os.makedirs(os.path.dirname(autostart))

        # An entry of the same name that starts another program stays.
        other = "[Desktop Entry]\nType=Application\nName=TEST\nExec=/usr/games/another-game\n"
        with open(autostart, "w") as f:
            f.write(other)
        dpkg("--purge", PACKAGE)
        with open(autostart) as f:
            self.assertEqual(f.read(), other)

        # The one this program wrote goes with it; nothing but dpkg's own
        # records is left.
        dpkg("--install", self.deb)
        with open(autostart, "w") as f:
            f.write(ours)
        dpkg("--purge", PACKAGE)
        left = [os.path.relpath(os.path.join(d, name), root) for d, dirs, files in os.walk(root)
                for name in dirs + files]
        self.assertEqual([p for p in left if not p.startswith("var") and not p.startswith("etc")], [])
        self.assertEqual(os.listdir(os.path.dirname(autostart)), [])
        self.assertEqual([f for f in self.deb_files() if os.path.lexists(root + f)], [])

    def play_from(self, exe):
        """Runs the installed launcher twice against the demo game on the
        second game's port; answers the start-at-logon entry it wrote."""
        s = harness.Session()
        self.addCleanup(s.close)
        os.makedirs(s.desktop())
        autostart = os.path.join(s.home, "etc-xdg", "autostart")
        os.makedirs(autostart)
        log = os.path.join(s.home, "requests.log")
        harness.start_demo_server(s, log, port=PORT)

        def start(loads):
            proc = s.start([exe])
            login = s.wait_window("^%s$" % TITLE, pid=proc.pid, timeout=30)
            overlay = s.wait_window("^QumoWindow$", pid=proc.pid)
            harness.wait_request(log, "/client/onload-marker", timeout=60, count=loads)
            # The page's dark panel is on the screen, not the view's white.
            x, y, _, _ = s.geometry(overlay)
            harness.wait_for(lambda: not near(s.pixel(x + 20, y + 20), (255, 255, 255), 16), timeout=20,
                             what="the login page on the screen")
            return proc, login, overlay

        def at(window, point):
            x, y, _, _ = s.geometry(window)
            return x + point[0], y + point[1]

        # The second game's login page, its name on the login window, its
        # title on the desktop shortcut.
        proc, login, overlay = start(1)
        self.assertEqual(os.readlink(os.path.join(s.desktop(), TITLE + ".lnk")), exe)
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "package-login.png"))
        # The quick entry goes to /game?client=quick: the demo game's keyword
        # is in that address, this game's is not, so the overlay loads it.
        s.click(*at(overlay, QUICK_ENTER))
        harness.wait_request(log, "/game/onload-marker?logged-in=0")
        self.assertEqual(sorted(s.windows(pid=proc.pid)), sorted([login, overlay]), "no play window")
        s.click(*at(login, LOGIN_CLOSE))
        s.answer(s.wait_window("^提示$", pid=proc.pid), "Return")
        self.assertEqual(proc.wait(timeout=30), 0)

        # Logging in goes to an address with this game's keyword: the play
        # window takes the game over.
        proc, login, overlay = start(2)
        before = len(harness.requests(log))
        for attempt in range(1, 4):
            # Without a window manager nothing gives the overlay the keyboard,
            # and under load the login window can take it back; a login the
            # server refuses for an empty field is tried again.
            for field, text in ((USER_FIELD, "hero"), (PASSWORD_FIELD, "secret")):
                s.focus(overlay)
                s.click(*at(overlay, field))
                s.focus(overlay)
                s.xdotool("type", "--delay", "30", text)
            s.click(*at(overlay, LOGIN_BUTTON))
            harness.wait_request(log, "/api/login", count=attempt)
            logins = [r for r in harness.requests(log) if r[1] == "/api/login"]
            if logins[-1][3] == "200":
                break
        play = s.wait_window("^Morvane - ", pid=proc.pid, timeout=30)
        harness.wait_request(log, "/game/onload-marker?logged-in=1")
        games = [r for r in harness.requests(log)[before:] if r[1].startswith("/game?")]
        self.assertEqual(len(games), 1, "the overlay's navigation was cancelled")
        self.assertIn(KEYWORD, games[0][1])
        self.assertFalse(s.windows("^QumoWindow$", pid=proc.pid))
        x, y, w, h = s.geometry(play)
        harness.wait_for(lambda: not near(s.pixel(x + w // 2, y + h // 2), (255, 255, 255), 16), timeout=20,
                         what="the game on the screen")
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "package-play.png"))

        # "kaijiqidong" writes the start-at-logon entry.
        _, px, py = open_settings(s, proc, play)
        s.click(px + 29, py + 27)
        entry = os.path.join(autostart, "TEST.desktop")
        harness.wait_for(lambda: os.path.exists(entry), what="the autostart entry")
        s.click(*play_button(s, play, "closebtn"))
        s.answer(s.wait_window("^提示$", pid=proc.pid), "alt+y")
        self.assertEqual(proc.wait(timeout=30), 0)
        with open(entry) as f:
            return f.read()

    # -- Windows ----------------------------------------------------------------
    def test_the_portable_zip_holds_the_installers_program(self):
        with zipfile.ZipFile(self.portable) as z:
            self.assertEqual(z.namelist(), [PACKAGE + "/microclient.exe"])
            self.assertEqual(z.read(PACKAGE + "/microclient.exe")[:2], b"MZ")

    def test_the_windows_installer_installs_and_the_uninstaller_removes_it_all(self):
        s = harness.Session()
        self.addCleanup(s.close)
        os.makedirs(s.desktop())
        wine = wine_harness.Wine(s)
        self.addCleanup(wine.close)
        drive_c = os.path.join(wine.prefix, "drive_c")
        folder = os.path.join(drive_c, "Program Files", TITLE)
        exe = os.path.join(folder, "microclient.exe")
        uninstaller = os.path.join(folder, "uninstall.exe")
        start_menu = os.path.join(drive_c, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                                  TITLE + ".lnk")

        def install():
            self.assertEqual(wine.run([self.setup, "/S"], timeout=300).returncode, 0)
            self.assertTrue(os.path.isfile(exe) and os.path.isfile(uninstaller))

        def registry(key, name):
            """A value as regedit exports it (reg query prints only the
            console's code page)."""
            exported = os.path.join(s.home, "export.reg")
            key = key.replace("HKLM", "HKEY_LOCAL_MACHINE", 1)
            if wine.run(["regedit", "/E", wine.windows_path(exported), key]).returncode != 0 or \
                    not os.path.exists(exported):
                return None
            with open(exported, "rb") as f:
                text = f.read().decode("utf-16")
            os.remove(exported)
            # The key's own values come first, before its subkeys'.
            section = text.split("]\r\n", 1)[-1].split("\r\n[", 1)[0]
            for line in section.splitlines():
                if line.startswith('"%s"="' % name):
                    return line[len(name) + 4:-1].replace('\\"', '"').replace("\\\\", "\\")
            return None

        def set_run_value(command):
            reg = os.path.join(s.home, "run.reg")
            data = ('Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows'
                    '\\CurrentVersion\\Run]\r\n"TEST"="%s"\r\n' % command.replace("\\", "\\\\").replace('"', '\\"'))
            with open(reg, "wb") as f:
                f.write(b"\xff\xfe" + data.encode("utf-16-le"))
            self.assertEqual(wine.run(["regedit", "/S", wine.windows_path(reg)]).returncode, 0)
            self.assertEqual(registry(RUN_KEY, "TEST"), command)

        def uninstall():
            # The uninstaller copies itself away and lets its copy remove the
            # folder; what it removes is waited for.
            wine.run([uninstaller, "/S"])
            harness.wait_for(lambda: not os.path.exists(folder) and registry(UNINSTALL_KEY, "DisplayName") is None,
                             timeout=120, what="the uninstaller's work")

        install()
        self.assertTrue(os.path.isfile(start_menu))
        self.assertEqual(registry(UNINSTALL_KEY, "UninstallString"), '"C:\\Program Files\\%s\\uninstall.exe"' % TITLE)
        self.assertEqual(registry(UNINSTALL_KEY, "DisplayName"), TITLE)
        with open(exe, "rb") as installed, zipfile.ZipFile(self.portable) as z:
            self.assertEqual(installed.read(), z.read(PACKAGE + "/microclient.exe"))

        # The installed launcher starts, writes its shortcut, and tells a
        # second start that it runs.
        first = wine.start(exe)
        login = s.wait_window("^%s$" % TITLE, timeout=90)
        harness.wait_for(lambda: wine.desktop_files(TITLE + ".lnk"), what="the desktop shortcut")
        second = wine.start(exe)
        s.answer(s.wait_window("^提示$", timeout=60), "Return")
        self.assertEqual(second.wait(timeout=30), 0)
        if SHOTS:
            s.screenshot(os.path.join(SHOTS, "package-wine-login.png"))

        # While it runs, installing over it is refused (the uninstaller asks
        # the same question; it runs as a copy of itself, whose code wine
        # does not see).
        self.assertEqual(wine.run([self.setup, "/S"], timeout=300).returncode, 3)
        x, y, _, _ = s.geometry(login)
        s.click(x + LOGIN_CLOSE[0], y + LOGIN_CLOSE[1])
        s.answer(s.wait_window("^提示$"), "Return")
        self.assertEqual(first.wait(timeout=30), 0)

        # A Run value that starts another program stays; everything the
        # installer and the launcher wrote goes.
        set_run_value('"C:\\Games\\Other\\microclient.exe"')
        uninstall()
        self.assertFalse(os.path.exists(start_menu))
        self.assertEqual(wine.desktop_files(TITLE + ".lnk"), [])
        self.assertEqual(registry(RUN_KEY, "TEST"), '"C:\\Games\\Other\\microclient.exe"')

        # Installed through its pages, the last of which starts the game (as
        # it offers by default); Return takes each page's default button.
        wine.start(self.setup)

        def next_page():
            for setup in s.windows("^%s Setup" % re.escape(TITLE)):
                s.focus(setup)
                s.key("Return")
            return s.windows("^%s$" % re.escape(TITLE))
        login = harness.wait_for(next_page, timeout=180, interval=2, what="the game started by the installer")[0]
        self.assertTrue(wine_program_runs(wine.prefix, "microclient.exe"))
        self.assertTrue(os.path.isfile(start_menu))
        x, y, _, _ = s.geometry(login)
        s.click(x + LOGIN_CLOSE[0], y + LOGIN_CLOSE[1])
        s.answer(s.wait_window("^提示$"), "Return")
        harness.wait_for(lambda: not wine_program_runs(wine.prefix, "microclient.exe"), timeout=30,
                         what="the game's end")

        # The value the launcher writes for this installation goes too.
        set_run_value('"C:\\Program Files\\%s\\microclient.exe"' % TITLE)
        uninstall()
        self.assertIsNone(registry(RUN_KEY, "TEST"))


if __name__ == "__main__":
    unittest.main()

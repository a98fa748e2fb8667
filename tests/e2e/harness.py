"""End-to-end harness: a virtual X display, the real executable, xdotool.

Every process the harness starts is ended when the harness closes, whatever
happened in the test.
"""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "packaging"))
import game_folder  # noqa: E402


class Timeout(Exception):
    pass


# How GLib prints a critical or a warning: "(program:pid): Domain-CRITICAL **: ...".
# Either means the program did something wrong (a failed assertion of GTK,
# GDK or GLib, a bad argument) even where it went on. The engine's own
# processes write to the same stream under their own names.
GLIB_COMPLAINT = re.compile(r"^(?:\*\* )?\(([^()\n:]*):\d+\): (?:[\w.+-]+-)?(?:ERROR|CRITICAL|WARNING) \*\*.*$",
                            re.MULTILINE)


def wait_for(predicate, timeout=20.0, interval=0.05, what="condition"):
    """Waits until predicate() answers something true and answers that. The
    timeouts are generous: they are only reached when something is wrong,
    and a loaded machine may be slow to get somewhere right."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout("timed out waiting for " + what)
        time.sleep(interval)


def holds(predicate, seconds=1.0, interval=0.05, what="condition"):
    """For what must NOT happen, which leaves no state to wait for: watches
    predicate() for seconds and fails as soon as it does not hold. On a busy
    machine the watch can end before a wrong reaction would show, which lets
    a fault slip through once; it never fails a right program."""
    deadline = time.monotonic() + seconds
    while True:
        if not predicate():
            raise AssertionError("no longer holds: " + what)
        if time.monotonic() > deadline:
            return
        time.sleep(interval)


_live_sessions = []


def _close_all(*_):
    for session in list(_live_sessions):
        try:
            session.close()
        except AssertionError:
            pass
    raise SystemExit(1)


# A test runner that times the test out sends SIGTERM: the processes the
# harness started still end.
signal.signal(signal.SIGTERM, _close_all)


class Session:
    """One virtual display with an optional window manager, and a scratch
    home folder for the launcher (desktop, data and autostart folders)."""

    def __init__(self, window_manager=False, size=(1920, 1080)):
        self.procs = []
        self.outputs = []
        _live_sessions.append(self)
        self.home = tempfile.mkdtemp(prefix="mc-e2e-home-")
        self.display = None
        self.bus = None  # the address of the session's own D-Bus session bus, once started
        self.wayland = None  # the Wayland socket of a compositor session
        self._start_display(size)
        if window_manager:
            self.start(["openbox", "--sm-disable"], quiet=True)
            # GTK looks for the window manager when a program starts and, not
            # finding one, looks again only 15 seconds later: a launcher
            # started before the manager is up would take it for a bare
            # display and ignore its minimise and restore.
            wait_for(self._window_manager_up, timeout=15, what="the window manager")

    # -- lifetime ---------------------------------------------------------
    def _start_display(self, size):
        # Xvfb picks a free display number itself and writes it to a pipe,
        # so sessions started side by side never share a display.
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % size, "-nolisten", "tcp", "-noreset",
             "+extension", "RANDR"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True, pass_fds=(write_fd,))
        os.close(write_fd)
        self.procs.append(proc)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        wait_for(self._display_up, timeout=10, what="Xvfb")

    def _window_manager_up(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(), capture_output=True,
                             text=True).stdout
        return "window id" in out

    def _display_up(self):
        return subprocess.run(["xdpyinfo"], env=self.env(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    def close(self):
        """Ends every process; then fails if a program under test printed a
        GLib critical or warning while it ran."""
        for proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for proc in reversed(self.procs):
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait()
            if proc.stdin:
                proc.stdin.close()
        self.procs = []
        shutil.rmtree(self.home, ignore_errors=True)
        if self in _live_sessions:
            _live_sessions.remove(self)
        complaints = []
        for argv, path in self.outputs:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            os.remove(path)
            if text:
                sys.stderr.write(text if text.endswith("\n") else text + "\n")
            program = os.path.basename(argv[0])
            complaints += [match.group(0)[:300] for match in GLIB_COMPLAINT.finditer(text)
                           if match.group(1) in (program, "process")]
        self.outputs = []
        if complaints:
            raise AssertionError("GLib complained:\n" + "\n".join(complaints))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- processes --------------------------------------------------------
    def env(self, extra=None):
        env = dict(os.environ)
        env["DISPLAY"] = self.display or ""
        env["HOME"] = self.home
        env["XDG_CONFIG_HOME"] = os.path.join(self.home, ".config")
        env["XDG_DATA_HOME"] = os.path.join(self.home, ".local", "share")
        env["XDG_CACHE_HOME"] = os.path.join(self.home, ".cache")
        env["XDG_CONFIG_DIRS"] = os.path.join(self.home, "etc-xdg")
        env["NO_AT_BRIDGE"] = "1"
        env["GDK_BACKEND"] = "x11"
        env.pop("WAYLAND_DISPLAY", None)
        if self.wayland:
            # As on a Wayland desktop: both displays are announced.
            env["XDG_RUNTIME_DIR"] = self.runtime
            env["WAYLAND_DISPLAY"] = self.wayland
            env.pop("GDK_BACKEND", None)
        # The desktop's own session bus (and any tray on it) stays out of the
        # tests; a scenario that needs a bus starts one.
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        if extra:
            env.update(extra)
        return env

    def start(self, argv, quiet=False, extra_env=None):
        """Starts a helper (quiet: its output is dropped) or a program under
        test, whose standard error is kept and checked by close()."""
        if quiet:
            proc = subprocess.Popen(argv, env=self.env(extra_env), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
        else:
            fd, path = tempfile.mkstemp(prefix="mc-e2e-stderr-", suffix=".txt")
            self.outputs.append((argv, path))
            with os.fdopen(fd, "w") as err:
                proc = subprocess.Popen(argv, env=self.env(extra_env), stderr=err, start_new_session=True)
        self.procs.append(proc)
        return proc

    def start_bus(self):
        """Starts a D-Bus session bus of the session's own; programs started
        afterwards find it through DBUS_SESSION_BUS_ADDRESS."""
        proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"], env=self.env(),
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self.procs.append(proc)
        self.bus = proc.stdout.readline().strip()
        proc.stdout.close()
        if not self.bus:
            raise RuntimeError("dbus-daemon did not start")
        return self.bus

    def desktop(self):
        return os.path.join(self.home, "Desktop")

    # -- X queries --------------------------------------------------------
    def xdotool(self, *args, check=True):
        # "--sync" forms wait for the X server's answer; a window that never
        # gets there must not hang the test.
        try:
            res = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env(), capture_output=True,
                                 text=True, timeout=10)
        except subprocess.TimeoutExpired:
            if check:
                raise
            return ""
        if check and res.returncode != 0:
            raise RuntimeError("xdotool %s: %s" % (" ".join(map(str, args)), res.stderr.strip()))
        return res.stdout.strip()

    def windows(self, name=None, pid=None, visible=True):
        # Every condition must hold (xdotool's default is any of them).
        args = ["search", "--all"]
        if visible:
            args.append("--onlyvisible")
        if pid is not None:
            args += ["--pid", pid]
        args += ["--name", name if name is not None else ".*"]
        out = self.xdotool(*args, check=False)
        return [int(w) for w in out.split()] if out else []

    def wait_window(self, name, pid=None, timeout=30):
        return wait_for(lambda: self.windows(name, pid), timeout=timeout, what="window %r" % name)[0]

    def wait_no_window(self, name, pid=None, timeout=20):
        wait_for(lambda: not self.windows(name, pid), timeout=timeout, what="no window %r" % name)

    def title(self, window):
        return self.xdotool("getwindowname", window)

    def geometry(self, window):
        """(x, y, width, height) of the window on the root."""
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def wait_geometry(self, window, expected, timeout=20):
        """Waits until the window stands at expected (x, y, width, height):
        the display carries out a move or a resize a little later, and in
        steps."""
        try:
            wait_for(lambda: self.geometry(window) == tuple(expected), timeout=timeout,
                     what="window %s at %r" % (window, tuple(expected)))
        except Timeout:
            raise AssertionError("window %s at %r, not at %r" % (window, self.geometry(window), tuple(expected)))

    def wm_state(self, window):
        """The window's WM_STATE as the window manager set it: "Normal",
        "Iconic", "Withdrawn", or "" before it managed the window."""
        out = subprocess.run(["xprop", "-id", str(window), "WM_STATE"], env=self.env(), capture_output=True,
                             text=True).stdout
        found = re.search(r"window state: (\w+)", out)
        return found.group(1) if found else ""

    def wait_managed(self, window, timeout=20):
        """Waits until the window manager shows the window as a managed one
        (WM_STATE Normal and its frame extents set): a request to minimise
        made before that can be lost."""
        def managed():
            out = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], env=self.env(),
                                 capture_output=True, text=True).stdout
            return self.wm_state(window) == "Normal" and "=" in out
        wait_for(managed, timeout=timeout, what="window %s managed" % window)

    def pixel(self, x, y):
        """(r, g, b) of the screen at x, y."""
        out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                             env=self.env(), capture_output=True, check=True).stdout
        return tuple(out[:3])

    def wait_drawn(self, points, timeout=30, what="drawn"):
        """Waits until every (x, y) of points shows something drawn: neither
        the black of a window not painted yet nor the white of a page not
        painted yet."""
        try:
            wait_for(lambda: all(self.pixel(x, y) not in ((0, 0, 0), (255, 255, 255)) for x, y in points),
                     timeout=timeout, interval=0.2, what=what)
        except Timeout:
            raise Timeout("timed out waiting for %s: %s" % (
                what, ", ".join("%d,%d is %r" % (x, y, self.pixel(x, y)) for x, y in points)) + self.keep_screen())

    def keep_screen(self):
        """Where MC_FAILED_SHOTS names a folder, keeps a screenshot of what
        the display shows there and answers a note of where, for a failure's
        message; answers "" otherwise."""
        folder = os.environ.get("MC_FAILED_SHOTS")
        if not folder:
            return ""
        path = self.screenshot(os.path.join(folder, "%s-%d.png" % (time.strftime("%H%M%S"), os.getpid())))
        return " (screen kept in %s)" % path

    def screenshot(self, path):
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        subprocess.run(["import", "-window", "root", path], env=self.env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    # -- input ------------------------------------------------------------
    def close_window(self, window):
        """Asks the window manager to close the window, as a taskbar does."""
        subprocess.run(["wmctrl", "-i", "-c", hex(window)], env=self.env(), check=False)

    def focus(self, window, timeout=3):
        """Gives the window the keyboard focus (without a window manager,
        nothing else does) and waits until the server reports it there."""
        deadline = time.monotonic() + timeout
        while True:
            self.xdotool("windowfocus", window, check=False)
            time.sleep(0.1)
            focused = self.xdotool("getwindowfocus", "-f", check=False)
            if focused == str(window) or time.monotonic() > deadline:
                break
        time.sleep(0.1)

    def answer(self, box, keys, attempts=3):
        """Answers a message box with a key press and waits until it is gone.
        A window that takes the focus while the box appears (a page finishing
        its load, a popup showing) can swallow the first press; the box then
        still stands and is answered again."""
        for _ in range(attempts):
            self.focus(box)
            self.key(keys)
            try:
                wait_for(lambda: box not in self.windows(), timeout=3, what="box answered")
                return
            except Timeout:
                continue
        raise AssertionError("message box %s still open after %d answers" % (box, attempts))

    def move_pointer(self, x, y):
        """Moves the pointer and returns once the server has it there.
        Without --sync: a pointer already at the place sends no motion, and
        xdotool would wait for one."""
        self.xdotool("mousemove", x, y)
        wait_for(lambda: self.xdotool("getmouselocation", check=False).split()[:2] == ["x:%d" % x, "y:%d" % y],
                 timeout=10, interval=0.02, what="the pointer at %d,%d" % (x, y))

    def press(self, button, down):
        self.xdotool("mousedown" if down else "mouseup", button)

    def click(self, x, y, button=1):
        self.move_pointer(x, y)
        self.press(button, True)
        self.press(button, False)

    def drag(self, x0, y0, x1, y1, steps=10):
        """A drag at a hand's pace: the steps are spaced in time, as a
        program that follows the pointer sees a person's drag."""
        self.move_pointer(x0, y0)
        self.press(1, True)
        for i in range(1, steps + 1):
            time.sleep(0.02)
            self.move_pointer(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        self.press(1, False)

    def key(self, keys, window=None):
        if window is None:
            self.xdotool("key", keys)
        else:
            self.xdotool("key", "--window", window, keys)


WESTON_XWAYLAND = "/usr/lib/x86_64-linux-gnu/libweston-10/xwayland.so"


class XTestPointer:
    """The pointer moved and pressed through the XTest extension."""

    def __init__(self, display):
        import ctypes
        self._x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self._xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._dpy = ctypes.c_void_p(self._x.XOpenDisplay(display.encode()))
        if not self._dpy.value:
            raise RuntimeError("cannot open display " + display)

    def move(self, x, y):
        self._xtst.XTestFakeMotionEvent(self._dpy, -1, x, y, 0)
        self._x.XSync(self._dpy, 0)

    def button(self, button, down):
        self._xtst.XTestFakeButtonEvent(self._dpy, button, 1 if down else 0, 0)
        self._x.XSync(self._dpy, 0)

    def close(self):
        self._x.XCloseDisplay(self._dpy)


class WestonSession(Session):
    """A Wayland desktop: weston's headless backend with XWayland, which
    weston starts when the first X client connects. X programs see the
    XWayland display; weston's own window manager manages their windows.
    Without a seat on the headless backend, input goes in through XTest
    (xdotool without a window), which XWayland hands to its X clients."""

    @staticmethod
    def available():
        return shutil.which("weston") is not None and shutil.which("Xwayland") is not None and \
            os.path.exists(WESTON_XWAYLAND)

    def _start_display(self, size):
        self.runtime = tempfile.mkdtemp(prefix="mc-e2e-run-")
        self.weston_log = os.path.join(self.runtime, "weston.log")
        socket = "mc-e2e-%d" % os.getpid()
        # --debug lets weston-screenshooter take the output's picture, which
        # it can do only from a pixman-drawn output.
        proc = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--xwayland", "--use-pixman", "--debug", "--idle-time=0",
             "--socket=" + socket, "--width=%d" % size[0], "--height=%d" % size[1], "--log=" + self.weston_log],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(proc)

        def listening():
            if proc.poll() is not None:
                raise RuntimeError("weston ended: see %s" % self.weston_log)
            try:
                with open(self.weston_log, encoding="utf-8", errors="replace") as f:
                    found = re.search(r"xserver listening on display (:\d+)", f.read())
            except OSError:
                return None
            return found and found.group(1)
        self.display = wait_for(listening, timeout=15, what="weston's XWayland display")
        self.wayland = socket
        # The first client starts XWayland.
        wait_for(self._display_up, timeout=20, what="XWayland")

    def geometry(self, window):
        """(x, y, width, height) of the window on the root. xdotool adds the
        window's place in weston's frame twice."""
        out = subprocess.run(["xwininfo", "-id", str(window)], env=self.env(), capture_output=True, text=True,
                             check=True).stdout
        values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
        return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def close(self):
        if getattr(self, "_xtest", None):
            self._xtest.close()
            self._xtest = None
        super().close()
        shutil.rmtree(getattr(self, "runtime", ""), ignore_errors=True)

    # XWayland ends when a client warps the pointer on a display without a
    # seat (as "xdotool mousemove" does); XTest's motion does not warp.
    def _pointer(self):
        if not getattr(self, "_xtest", None):
            self._xtest = XTestPointer(self.display)
        return self._xtest

    def move_pointer(self, x, y):
        self._pointer().move(x, y)

    def press(self, button, down):
        self._pointer().button(button, down)

    def screenshot(self, path):
        """The compositor's output: XWayland's root window holds no picture
        of what weston shows."""
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        folder = tempfile.mkdtemp(dir=self.runtime)
        subprocess.run(["weston-screenshooter"], env=self.env(), cwd=folder, check=True, timeout=20,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shot = os.path.join(folder, os.listdir(folder)[0])
        shutil.move(shot, path)
        shutil.rmtree(folder, ignore_errors=True)
        return path


def group_alive(pgid):
    """Whether any process of the process group is left; the harness starts
    every program as the leader of a group of its own, which the programs it
    starts in turn (the engine's processes) belong to as well."""
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


def executable():
    """The launcher under test: MC_EXE, or build/microclient."""
    path = os.environ.get("MC_EXE")
    if path:
        return path
    return os.path.join(ROOT, "build", "microclient")


def game_folder_path():
    """The game folder the launcher under test was built for: MC_RES_DIR,
    else the demo's."""
    return os.environ.get("MC_RES_DIR") or os.path.join(ROOT, "res")


def config(folder=None):
    """The entries of a game folder's configuration (by default the build's),
    as a dictionary."""
    return dict(game_folder.read_config_entries(folder or game_folder_path()))


def client_name():
    """The client name of the launcher under test: the title of its login
    window, its tray tip."""
    return config()["clientName"]


def login_title():
    """A pattern of exactly the login window's title."""
    return "^%s$" % re.escape(client_name())


def constants():
    """The build-time constants of the launcher under test: its title and
    link addresses."""
    return game_folder.read_constants(game_folder_path())


class RecordingOpener:
    """An xdg-open of the tests' own, for programs started with env() on
    their PATH: it opens nothing and logs each call as one line, the number
    of its arguments and then them."""

    def __init__(self, folder):
        self.bin = os.path.join(folder, "opener")
        self.log = os.path.join(folder, "opened.log")
        os.makedirs(self.bin)
        script = os.path.join(self.bin, "xdg-open")
        with open(script, "w", encoding="utf-8") as f:
            f.write('#!/bin/sh\n{ printf %%s "$#"; printf " %%s" "$@"; printf "\\n"; } >> %s\n' % shlex.quote(self.log))
        os.chmod(script, 0o755)

    def env(self):
        return {"PATH": self.bin + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")}

    def calls(self):
        try:
            with open(self.log, encoding="utf-8") as f:
                return [line.rstrip("\n") for line in f]
        except FileNotFoundError:
            return []

    def wait_calls(self, count, timeout=10):
        """Waits until count calls were logged; answers them all."""
        return wait_for(lambda: (lambda c: c if len(c) >= count else None)(self.calls()), timeout=timeout,
                        what="%d calls of xdg-open" % count)


DEMO_PORT = 8077


def start_server(session, argv, port=DEMO_PORT):
    """Starts a web server (argv) that listens on the loopback port and
    waits until it does."""
    import socket

    def up():
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return True
        except OSError:
            return False
    if up():
        raise RuntimeError("another server already listens on 127.0.0.1:%d" % port)
    proc = session.start(argv, quiet=True)
    wait_for(lambda: proc.poll() is not None or up(), timeout=15, what=os.path.basename(argv[0]))
    if proc.poll() is not None:
        raise RuntimeError("%s could not listen on 127.0.0.1:%d" % (argv[0], port))


def start_demo_server(session, log_path, port=DEMO_PORT):
    """Starts the bundled demo game on the loopback port the shipped
    configuration names (or another), logging every request to log_path."""
    start_server(session, [os.path.join(ROOT, "demo", "serve.sh"), "--port", str(port), "--log", log_path],
                 port)


def requests(log_path):
    """The request lines the demo server logged: (method, path, host, status)."""
    try:
        with open(log_path, encoding="utf-8") as f:
            return [tuple(line.split()) for line in f if line.strip()]
    except OSError:
        return []


def wait_request(log_path, prefix, timeout=30, count=1):
    """Waits until count requests whose path starts with prefix were logged."""
    return wait_for(lambda: len([r for r in requests(log_path) if len(r) > 1 and r[1].startswith(prefix)]) >= count,
                    timeout=timeout, what="request " + prefix)


class OutputLines:
    """The lines a helper program writes, read in the background so that a
    test can wait for the one it expects."""

    def __init__(self, stream):
        import queue
        import threading
        self._queue = queue.Queue()
        self._empty = queue.Empty
        self.seen = []
        self.history = []  # every line taken in, for a failure's message
        def read():
            with stream:
                for line in stream:
                    self._queue.put(line.strip())
        threading.Thread(target=read, daemon=True).start()

    def expect(self, prefix, timeout=10, drop_earlier=False):
        """Waits for a line starting with prefix and answers it; with
        drop_earlier the lines before it are dropped too."""
        return self.expect_any((prefix,), timeout, drop_earlier)

    def expect_any(self, prefixes, timeout=10, drop_earlier=False):
        """Waits for a line starting with one of prefixes and answers it."""
        deadline = time.monotonic() + timeout
        while True:
            for i, line in enumerate(self.seen):
                if line.startswith(tuple(prefixes)):
                    if drop_earlier:
                        del self.seen[:i + 1]
                    else:
                        del self.seen[i]
                    return line
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError("no line %r; the last lines, those expected before included: %r" % (
                    prefixes, self.history[-40:]))
            try:
                self._take(self._queue.get(timeout=remaining))
            except self._empty:
                pass

    def _take(self, line):
        self.seen.append(line)
        self.history.append(line)

    def settle(self, seconds=0.5):
        """Takes in what arrives within seconds."""
        time.sleep(seconds)
        while not self._queue.empty():
            self._take(self._queue.get())

    def rest(self, seconds=0.5):
        """Everything not yet expected, after seconds; forgets it."""
        self.settle(seconds)
        rest, self.seen = self.seen, []
        return rest

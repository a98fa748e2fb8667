"""Start-up time and memory of the launcher beside other ways to show the
same login page: a minimal WebKitGTK window, surf and Chromium in app mode.

    flock /tmp/mc-8077.lock /usr/bin/python3 bench/startup_memory.py [--rounds 5]
        [--exe build/microclient] [--minimal build/bench/minimal_webkit]
        [--warmup 1] [--markdown FILE] [--verbose] [--baseline OTHER_LAUNCHER]
        [--only launcher|baseline|minimal|surf|chromium ...]

Every run gets a fresh virtual display, fresh profile folders (a new HOME
and XDG folders) and a fresh demo server on 127.0.0.1:8077. Each round runs
every program once, the order rotated from round to round; an untimed warm-up
round first brings every program's files into the page cache, so the numbers
are warm starts. Before every run the benchmark waits (two minutes at most)
until other work leaves the processors at least 85 % idle and no other
WebKitGTK or Chromium process runs; runs that began beside one anyway are
counted in the table. A program that is not installed is skipped with a note.

What is measured (time.monotonic throughout):

start      From just before the program is started (subprocess.Popen) to the
           moment the demo server's request log shows /client/onload-marker,
           which the login page requests from its load event: the page, its
           frame and every resource loaded. The log is tailed every 2 ms.
login PSS  Proportional set size summed over every process of the program,
           one second after that marker: the process tree (children files
           under /proc, recursively) together with every process in the
           program's session (it is started in a session of its own), so web
           processes, Chromium's zygotes and helpers that left the tree all
           count. Read from /proc/PID/smaps_rollup. A library page mapped
           by processes outside the program too is charged to them in part,
           so another browser running beside lowers it. The per-run lines
           also give the private dirty memory, which does not depend on
           that.
hand-off   Launcher only. After the login PSS sample the pointer is moved to
           the 快速进入 link in the login page's notice frame and clicked;
           the time runs from the return of `xdotool click` (the button
           release is then in the X server) to the later of: the play window
           (title "Morvane - ...", of the launcher's process) being viewable
           on the display, and /game/onload-marker in the request log. The
           play window is looked for every 5 ms through Xlib. That is the
           first moment the play window can show the loaded game; its first
           paint itself is not observed.
play PSS   Launcher only. PSS summed as above one second after
           /game/onload-marker, the hidden login page included.

Each per-run line also gives when the first request (/client) arrived, which
splits the start into the program's own start-up and the page load.

The whole run holds the lock /tmp/mc-8077.lock (taken over from flock(1) when
started under it), so nothing else uses the demo port meanwhile.
"""
import argparse
import ctypes
import ctypes.util
import datetime
import fcntl
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

LOCK_PATH = "/tmp/mc-8077.lock"
LOGIN_URL = "http://127.0.0.1:%d/client" % harness.DEMO_PORT
WINDOW_SIZE = (1286, 768)
# Places on the demo login page, relative to the overlay's corner.
QUICK_ENTER = (358, 317)
LOAD_TIMEOUT = 60.0
LOG_POLL = 0.002
WINDOW_POLL = 0.005

TARGETS_NOTE = ("targets: launcher start <= 0.9 x minimal, login-stage memory <= 0.8 x minimal, "
                "play-stage memory <= 1.1 x minimal, start and memory below Chromium's")


# -- the lock on the demo port ---------------------------------------------
def take_port_lock():
    """Holds /tmp/mc-8077.lock for the whole run. Under flock(1) the lock is
    already held through an inherited descriptor; locking that same open file
    again succeeds at once, where a second open would wait for ourselves."""
    for name in os.listdir("/proc/self/fd"):
        try:
            if os.readlink("/proc/self/fd/" + name) == LOCK_PATH:
                fd = int(name)
                fcntl.flock(fd, fcntl.LOCK_EX)
                return fd
        except OSError:
            continue
    fd = os.open(LOCK_PATH, os.O_RDWR | os.O_CREAT, 0o666)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        print("waiting for %s (another run uses port %d)" % (LOCK_PATH, harness.DEMO_PORT), flush=True)
        fcntl.flock(fd, fcntl.LOCK_EX)
    return fd


# -- processes and memory --------------------------------------------------
def process_table():
    """{pid: (ppid, session)} of every process."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            table[int(name)] = (int(fields[1]), int(fields[3]))
        except (OSError, IndexError, ValueError):
            pass
    return table


def program_processes(pid):
    """The program's processes: its descendants (through the children files)
    and everything in its session."""
    found = {pid}
    todo = [pid]
    while todo:
        p = todo.pop()
        try:
            with open("/proc/%d/task/%d/children" % (p, p)) as f:
                children = [int(c) for c in f.read().split()]
        except OSError:
            continue
        for c in children:
            if c not in found:
                found.add(c)
                todo.append(c)
    found.update(p for p, (_, sid) in process_table().items() if sid == pid)
    return sorted(found)


def rollup(pid):
    """(PSS, private dirty) of a process in KiB, or None once it is gone.
    Private dirty memory (the heap, buffers, relocated data: pages only this
    process wrote) does not depend on what else runs on the machine, where
    PSS and USS do: a library page mapped by another program too counts
    half."""
    values = {}
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                fields = line.split()
                if len(fields) >= 2 and fields[0] in ("Pss:", "Private_Dirty:"):
                    values[fields[0]] = int(fields[1])
    except (OSError, ValueError):
        return None
    if "Pss:" not in values:
        return None
    return values["Pss:"], values.get("Private_Dirty:", 0)


def command_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return "?"


class Sample:
    """PSS and private dirty memory in KiB summed over the program's
    processes, and each process's own: parts holds (pid, name, PSS, dirty)."""

    def __init__(self, pid):
        self.parts = []
        for p in program_processes(pid):
            values = rollup(p)
            if values is not None:
                self.parts.append((p, command_name(p), values[0], values[1]))
        self.pss = sum(part[2] for part in self.parts)
        self.dirty = sum(part[3] for part in self.parts)


def start_time(pid):
    """When the process started, in clock ticks since boot: with the pid it
    names one process, whatever pid gets used again later."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return int(f.read().rsplit(")", 1)[1].split()[19])
    except (OSError, IndexError, ValueError):
        return None


ENGINE_FILES = ("/libwebkit2gtk-4.1.so", "/usr/lib/chromium/")


def other_engine_processes():
    """Names of the processes on the machine that map WebKitGTK or Chromium;
    between runs none of them is the benchmark's. They share library pages
    with the program measured, and PSS charges those pages partly to them."""
    names = set()
    for pid in process_table():
        try:
            with open("/proc/%d/maps" % pid) as f:
                if any(name in f.read() for name in ENGINE_FILES):
                    names.add(command_name(pid))
        except OSError:
            pass
    return sorted(names)


def running(pid, started):
    if started is None or start_time(pid) != started:
        return False
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def end_leftovers(processes):
    """Processes of a run that outlived the session's shutdown (a helper that
    left the process group) are killed one by one, and waited for."""
    left = [(pid, started) for pid, started in processes if running(pid, started)]
    for pid, _ in left:
        try:
            os.kill(pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
    deadline = time.monotonic() + 5.0
    while any(running(pid, started) for pid, started in left) and time.monotonic() < deadline:
        time.sleep(0.05)


def busy_share(seconds=0.5):
    """The share of the machine's processor time not idle over seconds."""
    def times():
        with open("/proc/stat") as f:
            values = [int(v) for v in f.readline().split()[1:]]
        return sum(values), values[3] + values[4]  # idle and iowait
    total0, idle0 = times()
    time.sleep(seconds)
    total1, idle1 = times()
    return 1.0 - (idle1 - idle0) / max(1, total1 - total0)


def wait_for_quiet_machine(limit=0.15, patience=120.0):
    """Waits until other work on the machine (tests running beside the
    benchmark) leaves the processors mostly idle and no other browser runs:
    a start-up measured while another program competes for the processors
    says little, and another WebKit or Chromium shares library pages with
    the program measured, which lowers its PSS. Answers how long it waited
    and the other browsers still running then."""
    began = time.monotonic()
    while True:
        others = other_engine_processes()
        if busy_share() <= limit and not others:
            break
        if time.monotonic() - began > patience:
            print("  note: the machine stayed busy; measuring anyway", flush=True)
            break
    waited = time.monotonic() - began
    return (waited if waited > 1.0 else 0.0), others


def start_demo_server(session, log_path, patience=300.0):
    """Starts the demo server; while something that does not take the lock
    holds the port, waits for it (five minutes at most)."""
    deadline = time.monotonic() + patience
    told = False
    while True:
        try:
            harness.start_demo_server(session, log_path)
            return
        except RuntimeError:
            if time.monotonic() > deadline:
                raise
            if not told:
                print("  note: port %d is taken by a program outside the lock; waiting" % harness.DEMO_PORT,
                      flush=True)
                told = True
            time.sleep(1.0)


# -- the request log -------------------------------------------------------
class LogTail:
    """Reads the demo server's request log as it grows."""

    def __init__(self, path):
        self.path = path
        self.file = None
        self.partial = ""
        self.paths = []
        self.times = []  # when each request was first seen

    def poll(self):
        if self.file is None:
            try:
                self.file = open(self.path, encoding="utf-8", errors="replace")
            except OSError:
                return
        data = self.file.read()
        if not data:
            return
        now = time.monotonic()
        data = self.partial + data
        lines = data.split("\n")
        self.partial = lines.pop()
        for line in lines:
            fields = line.split()
            if len(fields) > 1:
                self.paths.append(fields[1])
                self.times.append(now)

    def seen(self, prefix):
        return any(p.startswith(prefix) for p in self.paths)

    def wait(self, prefix, timeout, alive):
        """The monotonic time at which a request starting with prefix was
        first seen; None if the program ended or the time ran out."""
        deadline = time.monotonic() + timeout
        while True:
            self.poll()
            now = time.monotonic()
            if self.seen(prefix):
                return now
            if now > deadline or not alive():
                return None
            time.sleep(LOG_POLL)

    def close(self):
        if self.file:
            self.file.close()


# -- viewable windows, straight from Xlib ----------------------------------
class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


IS_VIEWABLE = 2
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class XDisplay:
    """One connection to a virtual display, for looking at its top-level
    windows many times a second without starting xdotool each time."""

    def __init__(self, name):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                         ctypes.c_long, ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window destroyed between listing and asking is an X error; the
        # default handler would end this script.
        self._handler = _ERROR_HANDLER(lambda display, event: 0)
        x.XSetErrorHandler(self._handler)
        self.x = x
        self.display = x.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + name)
        self.root = x.XDefaultRootWindow(self.display)
        self.net_wm_name = x.XInternAtom(self.display, b"_NET_WM_NAME", 0)
        self.net_wm_pid = x.XInternAtom(self.display, b"_NET_WM_PID", 0)
        self.wm_name = x.XInternAtom(self.display, b"WM_NAME", 0)

    def close(self):
        if self.display:
            self.x.XCloseDisplay(self.display)
            self.display = None

    def _property(self, window, atom):
        actual_type = ctypes.c_ulong()
        actual_format = ctypes.c_int()
        count = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.display, window, atom, 0, 1024, 0, 0, ctypes.byref(actual_type),
                                     ctypes.byref(actual_format), ctypes.byref(count), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return None
        try:
            if actual_format.value == 8:
                return ctypes.string_at(data.value, count.value)
            if actual_format.value == 32 and count.value:
                return ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
            return None
        finally:
            self.x.XFree(data)

    def viewable_window(self, title_prefix, pid):
        """A viewable top-level window of pid whose title starts with
        title_prefix, or None."""
        root = ctypes.c_ulong()
        parent = ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return None
        windows = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        prefix = title_prefix.encode()
        for window in windows:
            attributes = XWindowAttributes()
            if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
                continue
            if attributes.map_state != IS_VIEWABLE:
                continue
            if self._property(window, self.net_wm_pid) != pid:
                continue
            title = self._property(window, self.net_wm_name) or self._property(window, self.wm_name) or b""
            if title.startswith(prefix):
                return window
        return None


# -- the programs ----------------------------------------------------------
class Program:
    def __init__(self, key, label, argv, note="", launcher=False):
        self.key = key
        self.label = label
        self.argv = argv  # a function of the session's home folder
        self.note = note
        self.launcher = launcher  # a build of the launcher: the hand-off is measured too


def chromium_flags(profile):
    flags = ["--app=" + LOGIN_URL, "--user-data-dir=" + profile, "--no-first-run", "--no-default-browser-check",
             "--disable-gpu", "--password-store=basic", "--window-size=%d,%d" % WINDOW_SIZE]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return flags


def programs(args):
    chosen = []
    notes = []
    launcher = os.path.realpath(args.exe)
    if os.access(launcher, os.X_OK):
        chosen.append(Program("launcher", "launcher (microclient)", lambda home: [launcher],
                              "login URL compiled in", launcher=True))
    else:
        notes.append("launcher %s not found: build it first (make build)" % args.exe)
    if args.baseline:
        baseline = os.path.realpath(args.baseline)
        if not os.access(baseline, os.X_OK):
            raise SystemExit("baseline launcher %s not found" % args.baseline)
        chosen.append(Program("baseline", "baseline launcher", lambda home: [baseline], baseline, launcher=True))
    minimal = os.path.realpath(args.minimal)
    if os.access(minimal, os.X_OK):
        chosen.append(Program("minimal", "minimal WebKitGTK window", lambda home: [minimal, LOGIN_URL],
                              "default settings, %dx%d" % WINDOW_SIZE))
    else:
        notes.append("minimal window %s not found: build it first (make build)" % args.minimal)
    surf = shutil.which("surf")
    if surf:
        chosen.append(Program("surf", "surf", lambda home: [surf, LOGIN_URL], "default configuration"))
    else:
        notes.append("surf is not installed: skipped")
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if chromium:
        flags = chromium_flags("<fresh profile>")
        chosen.append(Program("chromium", "Chromium --app", lambda home: [chromium] + chromium_flags(
            os.path.join(home, "chromium-profile")), " ".join(f for f in flags if not f.startswith("--app"))))
    else:
        notes.append("chromium is not installed: skipped")
    return chosen, notes


# -- one run ---------------------------------------------------------------
class Run:
    def __init__(self):
        self.start = None
        self.first_request = None
        self.login_pss = None
        self.login_dirty = None
        self.login_procs = 0
        self.handoff = None
        self.mapped = None
        self.marker = None
        self.play_pss = None
        self.play_dirty = None
        self.play_procs = 0
        self.error = None
        self.beside = []  # other browsers running when the run began


def sleep_until(moment):
    delay = moment - time.monotonic()
    if delay > 0:
        time.sleep(delay)


def show_parts(label, sample):
    for pid, name, pss, dirty in sorted(sample.parts, key=lambda part: -part[2]):
        print("      %-8s %7d  %-20s PSS %7.1f MiB  private dirty %7.1f MiB" % (label, pid, name, pss / 1024.0,
                                                                                dirty / 1024.0))


def run_once(program, verbose):
    run = Run()
    seen_pids = set()
    try:
        run_in_session(program, run, seen_pids, verbose)
    finally:
        # The session has ended its process groups; a helper that left the
        # group may still run and would disturb the next run.
        end_leftovers(seen_pids)
    return run


def run_in_session(program, run, seen_pids, verbose):
    with harness.Session(window_manager=False) as s:
        os.makedirs(s.desktop())
        log_path = os.path.join(s.home, "requests.log")
        start_demo_server(s, log_path)
        log = LogTail(log_path)
        display = XDisplay(s.display) if program.launcher else None
        argv = program.argv(s.home)
        proc = None
        try:
            t0 = time.monotonic()
            proc = s.start(argv, quiet=True)
            alive = lambda: proc.poll() is None  # noqa: E731
            loaded = log.wait("/client/onload-marker", LOAD_TIMEOUT, alive)
            if loaded is None:
                run.error = "the login page did not load" + ("" if alive() else " (the program ended)")
                return
            run.start = loaded - t0
            run.first_request = log.times[0] - t0
            if verbose:
                for moment, path in zip(log.times, log.paths):
                    print("      +%.3f s %s" % (moment - t0, path))
            sleep_until(loaded + 1.0)
            sample = Sample(proc.pid)
            run.login_pss, run.login_dirty, run.login_procs = sample.pss, sample.dirty, len(sample.parts)
            seen_pids.update((part[0], start_time(part[0])) for part in sample.parts)
            if verbose:
                show_parts("login", sample)
            if program.launcher:
                hand_off(s, proc, log, display, run, seen_pids, verbose)
        finally:
            if display:
                display.close()
            log.close()
            if proc is not None:
                seen_pids.update((p, start_time(p)) for p in program_processes(proc.pid))


def hand_off(s, proc, log, display, run, seen_pids, verbose):
    overlay = s.wait_window("^QumoWindow$", pid=proc.pid, timeout=10)
    x, y, _, _ = s.geometry(overlay)
    s.xdotool("mousemove", x + QUICK_ENTER[0], y + QUICK_ENTER[1])
    time.sleep(0.1)
    s.xdotool("click", 1)
    clicked = time.monotonic()
    deadline = clicked + LOAD_TIMEOUT
    next_window_check = clicked
    while run.mapped is None or run.marker is None:
        now = time.monotonic()
        if run.marker is None:
            log.poll()
            if log.seen("/game/onload-marker"):
                run.marker = now
        if run.mapped is None and now >= next_window_check:
            if display.viewable_window("Morvane - ", proc.pid):
                run.mapped = time.monotonic()
            next_window_check = now + WINDOW_POLL
        if now > deadline or proc.poll() is not None:
            run.error = "no hand-off: play window %s, game load %s" % (
                "shown" if run.mapped else "not shown", "seen" if run.marker else "not seen")
            return
        time.sleep(LOG_POLL)
    run.handoff = max(run.mapped, run.marker) - clicked
    run.mapped -= clicked
    run.marker -= clicked
    sleep_until(clicked + run.marker + 1.0)
    sample = Sample(proc.pid)
    run.play_pss, run.play_dirty, run.play_procs = sample.pss, sample.dirty, len(sample.parts)
    seen_pids.update((part[0], start_time(part[0])) for part in sample.parts)
    if verbose:
        show_parts("play", sample)


def describe(program, run):
    if run.error:
        return "%-9s FAILED: %s" % (program.key, run.error)
    text = "%-9s start %6.3f s (first request +%.3f)  login PSS %6.1f MiB (dirty %6.1f, %d processes)" % (
        program.key, run.start, run.first_request, run.login_pss / 1024.0, run.login_dirty / 1024.0, run.login_procs)
    if run.handoff is not None:
        text += "  hand-off %6.3f s (shown +%.3f, game loaded +%.3f)  play PSS %6.1f MiB (dirty %6.1f, %d processes)" % (
            run.handoff, run.mapped, run.marker, run.play_pss / 1024.0, run.play_dirty / 1024.0, run.play_procs)
    return text


# -- the report ------------------------------------------------------------
def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def spread(values, scale, digits):
    values = [v for v in values if v is not None]
    if not values:
        return "n/a"
    fmt = "%%.%df" % digits
    return (fmt + " (" + fmt + "–" + fmt + ")") % (statistics.median(values) / scale, min(values) / scale,
                                                 max(values) / scale)


def ratio(value, base):
    if value is None or base is None or base == 0:
        return "n/a"
    return "%.2f×" % (value / base)


def package_version(name):
    res = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
    return res.stdout.strip() if res.returncode == 0 and res.stdout.strip() else "not installed"


def report(progs, results, notes, args):
    med = {}
    for p in progs:
        runs = [r for r in results[p.key] if not r.error]
        med[p.key] = {
            "start": median([r.start for r in runs]),
            "login": median([r.login_pss for r in runs]),
            "handoff": median([r.handoff for r in runs]),
            "play": median([r.play_pss for r in runs]),
        }
    base = med.get("minimal", {})
    lines = ["| program | runs | start (s), median (min–max) | × minimal | login-stage PSS (MiB) | × minimal "
             "| hand-off (s) | play-stage PSS (MiB) | × minimal |",
             "|---|---|---|---|---|---|---|---|---|"]
    for p in progs:
        runs = [r for r in results[p.key] if not r.error]
        m = med[p.key]
        failed = len(results[p.key]) - len(runs)
        beside = len([r for r in runs if r.beside])
        lines.append("| %s | %d%s%s | %s | %s | %s | %s | %s | %s | %s |" % (
            p.label, len(runs), " (+%d failed)" % failed if failed else "",
            " (%d beside another browser)" % beside if beside else "",
            spread([r.start for r in runs], 1.0, 3), ratio(m["start"], base.get("start")),
            spread([r.login_pss for r in runs], 1024.0, 1), ratio(m["login"], base.get("login")),
            spread([r.handoff for r in runs], 1.0, 3) if p.launcher else "–",
            spread([r.play_pss for r in runs], 1024.0, 1) if p.launcher else "–",
            ratio(m["play"], base.get("login")) if p.launcher else "–"))

    launcher = med.get("launcher", {})
    chromium = med.get("chromium", {})

    def target(name, value, limit, factor=None):
        if value is None or limit is None:
            return "| %s | n/a | n/a | n/a |" % name
        bound = limit * factor if factor else limit
        ok = value <= bound if factor else value < bound
        return "| %s | %s | %s | %s |" % (name, fmt_value(name, value), fmt_value(name, bound),
                                          "PASS" if ok else "MISS")

    def fmt_value(name, value):
        return "%.3f s" % value if "start" in name else "%.1f MiB" % (value / 1024.0)

    targets = ["| target | launcher | limit | result |", "|---|---|---|---|",
               target("start ≤ 0.9 × minimal", launcher.get("start"), base.get("start"), 0.9),
               target("login-stage memory ≤ 0.8 × minimal", launcher.get("login"), base.get("login"), 0.8),
               target("play-stage memory ≤ 1.1 × minimal", launcher.get("play"), base.get("login"), 1.1),
               target("start < Chromium", launcher.get("start"), chromium.get("start")),
               target("login-stage memory < Chromium", launcher.get("login"), chromium.get("login")),
               target("play-stage memory < Chromium", launcher.get("play"), chromium.get("login"))]

    setup = ["- %s: `%s`" % (p.label, p.note) for p in progs if p.note] + ["- " + n for n in notes]
    environment = ("%d rounds after %d warm-up round(s), %s; %d CPUs; WebKitGTK %s, surf %s, Chromium %s"
                   % (args.rounds, args.warmup, datetime.date.today().isoformat(), os.cpu_count(),
                      package_version("libwebkit2gtk-4.1-0"), package_version("surf"), package_version("chromium")))
    text = "\n".join(lines) + "\n\n" + "\n".join(targets) + "\n\n" + environment + "\n\n" + "\n".join(setup) + "\n"
    print()
    print(text)
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write("# Start-up and memory\n\n" + text + "\n" + DEFINITIONS)
        print("written to " + args.markdown)


DEFINITIONS = """Measured by `bench/startup_memory.py`:

- start: from just before the program is started to the demo server logging
  `/client/onload-marker` (requested by the login page's load event), each
  run in a fresh Xvfb with a fresh HOME, after one untimed warm-up round.
- login-stage PSS: PSS summed over the program's process tree and session
  (web processes included), one second after that marker.
- hand-off (launcher): from the click on 快速进入 (the return of
  `xdotool click`) to the later of the play window being viewable and
  `/game/onload-marker` being logged.
- play-stage PSS (launcher): PSS summed as above one second after
  `/game/onload-marker`, the hidden login page included. Its ratio is to the
  minimal window's login-stage PSS.
- Medians over the rounds, with the smallest and largest value in brackets.
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--warmup", type=int, default=1, help="untimed rounds first")
    parser.add_argument("--exe", default=os.path.join("build", "microclient"))
    parser.add_argument("--minimal", default=os.path.join("build", "bench", "minimal_webkit"))
    parser.add_argument("--baseline", metavar="EXE", help="also run this build of the launcher (e.g. the one "
                        "before a change) in the same rounds, for comparing two builds")
    parser.add_argument("--only", action="append",
                        help="run only this program (launcher, baseline, minimal, surf, chromium)")
    parser.add_argument("--markdown", metavar="FILE", help="also write the table to FILE")
    parser.add_argument("--verbose", action="store_true", help="show every process's PSS")
    args = parser.parse_args()

    progs, notes = programs(args)
    if args.only:
        progs = [p for p in progs if p.key in args.only]
    if not progs:
        parser.error("nothing to run: " + "; ".join(notes))
    for n in notes:
        print("note: " + n)
    print(TARGETS_NOTE)
    print("%s %s, python %s" % (platform.system(), platform.release(), platform.python_version()))

    take_port_lock()
    results = {p.key: [] for p in progs}
    for number in range(args.warmup + args.rounds):
        warm = number < args.warmup
        shift = number % len(progs)
        order = progs[shift:] + progs[:shift]
        print("%s %d: %s" % ("warm-up" if warm else "round", number + 1 if warm else number - args.warmup + 1,
                             ", ".join(p.key for p in order)), flush=True)
        for program in order:
            waited, others = wait_for_quiet_machine()
            if waited:
                print("  (waited %.0f s for a quiet machine)" % waited, flush=True)
            if others:
                print("  note: other browser processes run beside this one (%s): they lower its PSS"
                      % ", ".join(others), flush=True)
            run = run_once(program, args.verbose)
            run.beside = others
            print("  " + describe(program, run), flush=True)
            if not warm:
                results[program.key].append(run)
    report(progs, results, notes, args)


if __name__ == "__main__":
    main()

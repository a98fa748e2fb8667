"""What the benchmarks measure with: the processes of a program and their
memory and processor time, the work of everything else on the machine, the
demo server's request log as it grows, and the display's windows."""
import ctypes
import ctypes.util
import fcntl
import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

LOCK_PATH = "/tmp/mc-8077.lock"
LOG_POLL = 0.002
TICK = os.sysconf("SC_CLK_TCK")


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


def cpu_ticks(pid, reaped=False):
    """Processor time (user and system) a process used so far, in clock
    ticks; with reaped, that of its children it waited for too. 0 once it is
    gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return sum(int(v) for v in fields[11:15 if reaped else 13])
    except (OSError, IndexError, ValueError):
        return 0


def tree_cpu(pid):
    """Processor time in clock ticks of the program started as pid: every
    process of it (see program_processes) and the children they reaped."""
    return sum(cpu_ticks(p, reaped=True) for p in program_processes(pid))


def machine_busy_ticks():
    """Clock ticks the machine's processors were not idle, all summed."""
    with open("/proc/stat") as f:
        values = [int(v) for v in f.readline().split()[1:]]
    return sum(values) - values[3] - values[4]  # idle and iowait


class OtherWork:
    """The processor time everything else on the machine used while a run
    went on: the machine's busy time less that of the run's own processes
    (given as the roots of their trees, the display and the demo server among
    them) and of this script and the helpers it waited for (xdotool)."""

    def __init__(self):
        self.began = time.monotonic()
        self.busy = machine_busy_ticks()
        self.own = self._self_ticks()
        self.ours_before = 0

    @staticmethod
    def _self_ticks():
        t = os.times()
        return (t.user + t.system + t.children_user + t.children_system) * TICK

    def count_before(self, roots):
        """The roots that were already running when the run began."""
        self.ours_before = sum(tree_cpu(pid) for pid in roots)

    def finish(self, roots, ended=0):
        """The other work's share of the run as processors kept busy (0.5:
        half of one processor's time, on average); ended: the clock ticks
        of the run's processes that ended meanwhile."""
        wall = max(1e-3, time.monotonic() - self.began)
        ours = sum(tree_cpu(pid) for pid in roots) + ended - self.ours_before
        own = self._self_ticks() - self.own
        other = machine_busy_ticks() - self.busy - ours - own
        return max(0.0, other / TICK / wall)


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


def start_demo_server(session, log_path, frame_reports=0, patience=300.0):
    """Starts the demo server (the game reporting its frames every
    frame_reports milliseconds); while something that does not take the
    lock holds the port, waits for it (five minutes at most)."""
    serve = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "serve.sh")
    argv = [serve, "--port", str(harness.DEMO_PORT), "--log", log_path, "--frame-reports", str(frame_reports)]
    deadline = time.monotonic() + patience
    told = False
    while True:
        try:
            harness.start_server(session, argv)
            return session.procs[-1].pid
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

    def find(self, prefix, since=0):
        """The index of the first request from index since on whose path
        starts with prefix, or None."""
        for i in range(since, len(self.paths)):
            if self.paths[i].startswith(prefix):
                return i
        return None

    def wait(self, prefix, timeout, alive, since=0):
        """The index of the first request from index since on whose path
        starts with prefix (self.times[index]: when it was seen); None if the
        program ended or the time ran out."""
        deadline = time.monotonic() + timeout
        while True:
            self.poll()
            found = self.find(prefix, since)
            if found is not None:
                return found
            if time.monotonic() > deadline or not alive():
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

    def size(self, window):
        """(width, height) of a window."""
        attributes = XWindowAttributes()
        if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            return None
        return attributes.width, attributes.height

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



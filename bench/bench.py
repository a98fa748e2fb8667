"""Every benchmark of the launcher, side by side with a minimal WebKitGTK
window that has the launcher's engine settings (the yardstick), in one table:
each figure, its ratio to the yardstick, its target, met or missed.

    flock /tmp/mc-8077.lock /usr/bin/python3 bench/bench.py [--rounds 7]
        [--warmup 1] [--animate 20] [--idle 10] [--build build]
        [--busy-limit 0.2] [--quiet-wait 120] [--markdown FILE] [--verbose]
        [--baseline OTHER_BUILD/microclient]
        [--only launcher|baseline|yardstick|default|surf|chromium ...]

(make bench runs it; ROUNDS=, WARMUP=, ANIMATE=, IDLE= pass through.)

The programs: the launcher; the yardstick (bench/minimal_webkit
--launcher-settings: the launcher's compositing choice, engine variables and
view settings); the same window with the engine's defaults; surf; Chromium
--app. Every run gets a fresh virtual display (1920x1080), fresh profile
folders (a new HOME and XDG folders) and a fresh demo server on
127.0.0.1:8077. Each round runs every program once, the order rotated from
round to round, after untimed warm-up rounds (files in the page cache: warm
starts).

One run, in this order (time.monotonic throughout; the request log is
tailed every 2 ms):

start       From just before the program is started to the demo server
            logging /client/onload-marker (the login page's load event).
login       PSS and private dirty memory summed over the program's processes
            (its tree and its session: web processes included) one second
            after that.
idle        Processor time of those processes over --idle seconds right
            after, the login page loaded and nobody touching it.
hand-off    The launcher: the 快速进入 link of the login page is clicked; from
            the return of `xdotool click` to the later of the play window
            being viewable and /game/onload-marker. The two windows: SIGUSR1
            makes them load the same game page at the play window's size;
            from the signal to /game/onload-marker: the game's own load in a
            running window.
play        Private dirty memory one second after the game's load marker.
animation   The game reports its frame count to the demo server every half
            second. Between the first report after the play sample and the
            first one --animate seconds later: frames per second on the
            page's clock, and the processor time of the program's processes
            per frame.
second      The program is ended (SIGTERM to its process group) and started
            again with the same home; start as above.

Every run records the processor time the rest of the machine used while it
went on (the machine's busy time less the run's own processes); a run where
that exceeds --busy-limit processors is flagged busy. Medians are over the
quiet runs where there are any, else over all (the table says so). A quiet
run whose start took over a second more, and half as long again, as its
program's fastest quiet one is the engine's slow mode (software GL
compositing adding seconds): it is kept out of the medians and gets a row of
its own.

The paint figures come from bench/paint_bench (the play window's nine-grid at
the size the launcher's play window had in these runs).
"""
import argparse
import datetime
import json
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
import harness  # noqa: E402
import measure  # noqa: E402

LOGIN_URL = "http://127.0.0.1:%d/client" % harness.DEMO_PORT
GAME_URL = "http://127.0.0.1:%d/game?client=quick" % harness.DEMO_PORT
SCREEN = (1920, 1080)
WINDOW_SIZE = (1286, 768)
# The 快速进入 link on the demo login page, relative to the overlay's corner.
QUICK_ENTER = (358, 317)
LOAD_TIMEOUT = 60.0
WINDOW_POLL = 0.005
FRAME_REPORTS_MS = 500
SLOW_MODE_GAP = 1.0


# -- the programs ------------------------------------------------------------
class Program:
    def __init__(self, key, label, argv, note="", plays=None):
        self.key = key
        self.label = label
        self.argv = argv  # a function of the session's home folder and the play window's size
        self.note = note
        self.plays = plays  # None, "click" (the launcher) or "signal" (the minimal windows)


def chromium_flags(profile):
    flags = ["--app=" + LOGIN_URL, "--user-data-dir=" + profile, "--no-first-run", "--no-default-browser-check",
             "--disable-gpu", "--password-store=basic", "--window-size=%d,%d" % WINDOW_SIZE]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return flags


def programs(args):
    chosen, notes = [], []
    launcher = os.path.realpath(os.path.join(args.build, "microclient"))
    if os.access(launcher, os.X_OK):
        chosen.append(Program("launcher", "launcher", lambda home, size: [launcher], "login URL compiled in",
                              plays="click"))
    else:
        notes.append("launcher %s not found: build it first" % launcher)
    if args.baseline:
        baseline = os.path.realpath(args.baseline)
        if not os.access(baseline, os.X_OK):
            raise SystemExit("baseline launcher %s not found" % args.baseline)
        chosen.append(Program("baseline", "baseline launcher", lambda home, size: [baseline], baseline,
                              plays="click"))
    minimal = os.path.realpath(os.path.join(args.build, "bench", "minimal_webkit"))
    if os.access(minimal, os.X_OK):
        def window(*flags):
            return lambda home, size: [minimal] + list(flags) + [
                "--then", GAME_URL, "--then-size", "%dx%d" % size, LOGIN_URL]
        chosen.append(Program("yardstick", "minimal window, launcher's settings", window("--launcher-settings"),
                              "minimal_webkit --launcher-settings", plays="signal"))
        chosen.append(Program("default", "minimal window, default settings", window(),
                              "minimal_webkit", plays="signal"))
    else:
        notes.append("minimal window %s not found: build it first" % minimal)
    surf = shutil.which("surf")
    if surf:
        chosen.append(Program("surf", "surf", lambda home, size: [surf, LOGIN_URL], "default configuration"))
    else:
        notes.append("surf is not installed: skipped")
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if chromium:
        flags = chromium_flags("<fresh profile>")
        chosen.append(Program("chromium", "Chromium --app", lambda home, size: [chromium] + chromium_flags(
            os.path.join(home, "chromium-profile")), " ".join(f for f in flags if not f.startswith("--app"))))
    else:
        notes.append("chromium is not installed: skipped")
    return chosen, notes


# -- one run -------------------------------------------------------------------
class Run:
    FIGURES = ("start", "second", "login_pss", "login_dirty", "idle", "handoff", "play_dirty", "frame_cpu", "fps")

    def __init__(self):
        for name in self.FIGURES:
            setattr(self, name, None)
        self.first_request = None
        self.mapped = None  # the launcher's play window shown, after the click
        self.marker = None  # the game loaded, after the click or signal
        self.play_size = None
        self.other = 0.0  # the rest of the machine's work, in processors
        self.busy = False
        self.slow = False
        self.beside = []
        self.error = None


def sleep_until(moment):
    delay = moment - time.monotonic()
    if delay > 0:
        time.sleep(delay)


def show_parts(label, sample):
    for pid, name, pss, dirty in sorted(sample.parts, key=lambda part: -part[2]):
        print("      %-8s %7d  %-20s PSS %7.1f MiB  private dirty %7.1f MiB" % (label, pid, name, pss / 1024.0,
                                                                                dirty / 1024.0))


class Runner:
    def __init__(self, args):
        self.args = args
        self.play_size = SCREEN  # until a launcher run shows its play window

    def run(self, program):
        run = Run()
        seen = set()
        try:
            self.in_session(program, run, seen)
        except (harness.Timeout, RuntimeError, OSError) as exc:
            run.error = str(exc)
        finally:
            # The session has ended its process groups; a helper that left
            # its group may still run and would disturb the next run.
            measure.end_leftovers(seen)
        run.busy = run.other > self.args.busy_limit
        return run

    def in_session(self, program, run, seen):
        with harness.Session(window_manager=False, size=SCREEN) as s:
            work = measure.OtherWork()
            log_path = os.path.join(s.home, "requests.log")
            measure.start_demo_server(s, log_path, FRAME_REPORTS_MS)
            roots = [p.pid for p in s.procs]  # the display and the demo server
            work.count_before(roots)
            os.makedirs(s.desktop())
            log = measure.LogTail(log_path)
            ended = 0
            display = measure.XDisplay(s.display) if program.plays == "click" else None
            try:
                proc = self.start(s, program, run, log, since=0)
                if proc is None:
                    return
                roots.append(proc.pid)
                sleep_until(log.times[log.find("/client/onload-marker")] + 1.0)
                self.sample("login", proc, run, seen)
                self.idle(proc, run)
                if program.plays and self.play(s, program, proc, run, log, display, seen):
                    self.animate(proc, run, log)
                seen.update((p, measure.start_time(p)) for p in measure.program_processes(proc.pid))
                ended = measure.tree_cpu(proc.pid)  # what the first start used stays the run's own
                stop(proc)
                roots.remove(proc.pid)
                proc = self.start(s, program, run, log, len(log.paths), second=True)
                if proc is not None:
                    roots.append(proc.pid)
                    seen.update((p, measure.start_time(p)) for p in measure.program_processes(proc.pid))
            finally:
                run.other = work.finish(roots, ended)
                if display:
                    display.close()
                log.close()

    def start(self, s, program, run, log, since, second=False):
        t0 = time.monotonic()
        proc = s.start(program.argv(s.home, self.play_size), quiet=True)
        alive = lambda: proc.poll() is None  # noqa: E731
        loaded = log.wait("/client/onload-marker", LOAD_TIMEOUT, alive, since)
        if loaded is None:
            run.error = "the login page did not load%s%s" % (" at the second start" if second else "",
                                                             "" if alive() else " (the program ended)")
            return None
        if second:
            run.second = log.times[loaded] - t0
        else:
            run.start = log.times[loaded] - t0
            run.first_request = log.times[since] - t0
            if self.args.verbose:
                for moment, path in zip(log.times, log.paths):
                    print("      +%.3f s %s" % (moment - t0, path))
        return proc

    def sample(self, stage, proc, run, seen):
        sample = measure.Sample(proc.pid)
        seen.update((part[0], measure.start_time(part[0])) for part in sample.parts)
        if stage == "login":
            run.login_pss, run.login_dirty = sample.pss, sample.dirty
        else:
            run.play_dirty = sample.dirty
        if self.args.verbose:
            show_parts(stage, sample)

    def idle(self, proc, run):
        began, before = time.monotonic(), measure.tree_cpu(proc.pid)
        time.sleep(self.args.idle)
        used = (measure.tree_cpu(proc.pid) - before) / measure.TICK
        run.idle = used / (time.monotonic() - began)

    def play(self, s, program, proc, run, log, display, seen):
        since = len(log.paths)
        if program.plays == "click":
            overlay = s.wait_window("^QumoWindow$", pid=proc.pid, timeout=10)
            x, y, _, _ = s.geometry(overlay)
            s.xdotool("mousemove", x + QUICK_ENTER[0], y + QUICK_ENTER[1])
            time.sleep(0.1)
            s.xdotool("click", 1)
        else:
            os.kill(proc.pid, signal.SIGUSR1)
        began = time.monotonic()
        deadline = began + LOAD_TIMEOUT
        next_window_check = began
        window = None
        while True:
            now = time.monotonic()
            log.poll()
            if run.marker is None and log.find("/game/onload-marker", since) is not None:
                run.marker = now - began
            if display and window is None and now >= next_window_check:
                window = display.viewable_window("Morvane - ", proc.pid)
                if window:
                    run.mapped = time.monotonic() - began
                next_window_check = now + WINDOW_POLL
            if run.marker is not None and (display is None or window):
                break
            if now > deadline or proc.poll() is not None:
                run.error = "no hand-off: play window %s, game load %s" % (
                    "shown" if window else "not shown", "seen" if run.marker is not None else "not seen")
                return False
            time.sleep(measure.LOG_POLL)
        run.handoff = max(run.marker, run.mapped or 0.0)
        if window:
            run.play_size = display.size(window)
            self.play_size = run.play_size
        sleep_until(began + run.marker + 1.0)
        self.sample("play", proc, run, seen)
        return True

    def animate(self, proc, run, log):
        """Frames and processor time over --animate seconds of the game, from
        the game's own frame reports."""
        def report():
            # The next report from now on: the log is read up to now first,
            # or an older report would be paired with the processor time now.
            log.poll()
            found = log.wait("/beacon?event=frames", 10.0, lambda: proc.poll() is None, len(log.paths))
            if found is None:
                return None
            cpu = measure.tree_cpu(proc.pid)
            query = dict(part.split("=", 1) for part in log.paths[found].split("?", 1)[1].split("&") if "=" in part)
            return found, cpu, int(query["count"]), float(query["ms"])
        first = report()
        if first is None:
            run.error = "the game reported no frames"
            return
        sleep_until(log.times[first[0]] + self.args.animate)
        last = report()
        if last is None:
            run.error = "the game stopped reporting frames"
            return
        frames = last[2] - first[2]
        if frames <= 0:
            run.error = "the game drew no frames"
            return
        run.fps = frames / ((last[3] - first[3]) / 1000.0)
        run.frame_cpu = (last[1] - first[1]) / measure.TICK / frames


def stop(proc):
    """Ends the program's process group and waits until all of it is gone."""
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    harness.wait_for(lambda: not harness.group_alive(proc.pid), timeout=10, what="the program's processes to end")


def describe(program, run):
    flags = (" BUSY (other work %.2f processors)" % run.other if run.busy else " (other work %.2f)" % run.other)
    if run.beside:
        flags += " beside other browsers (%s): they lower its PSS" % ", ".join(run.beside)
    if run.error:
        return "%-9s FAILED: %s%s" % (program.key, run.error, flags)
    text = "%-9s start %.3f s (first request +%.3f), second %s" % (
        program.key, run.start, run.first_request, "%.3f s" % run.second if run.second is not None else "n/a")
    text += "  login PSS %.1f MiB (dirty %.1f)  idle %.1f%%" % (run.login_pss / 1024.0, run.login_dirty / 1024.0,
                                                                 100.0 * run.idle)
    if run.handoff is not None:
        text += "  hand-off %.3f s" % run.handoff
        if run.mapped is not None:
            text += " (shown +%.3f, game loaded +%.3f, %dx%d)" % ((run.mapped, run.marker) + tuple(run.play_size))
        text += "  play dirty %.1f MiB" % (run.play_dirty / 1024.0)
    if run.fps is not None:
        text += "  %.1f fps, %.1f ms CPU/frame" % (run.fps, 1000.0 * run.frame_cpu)
    return text + flags


# -- paint -----------------------------------------------------------------------
def paint_figures(args, play_size):
    """{benchmark name: [nanoseconds per iteration, one per repetition]},
    and a note where there are none."""
    exe = os.path.join(args.build, "bench", "paint_bench")
    if not os.access(exe, os.X_OK):
        return None, "paint_bench %s not found: build it first" % exe
    res = subprocess.run([exe, "--play-size=%dx%d" % tuple(play_size), "--benchmark_format=json",
                          "--benchmark_repetitions=%d" % max(3, args.rounds),
                          "--benchmark_min_time=%s" % ("0.05" if args.rounds < 3 else "0.2")],
                         capture_output=True, text=True)
    if res.returncode != 0:
        return None, "paint_bench failed: " + res.stderr.strip()[-300:]
    figures = {}
    for b in json.loads(res.stdout)["benchmarks"]:
        if b.get("run_type") == "iteration":
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            figures.setdefault(b["run_name"], []).append(b["real_time"] * scale)
    return figures, None


# -- the table -------------------------------------------------------------------
class Figure:
    def __init__(self, key, label, unit, scale, digits, target=None, higher_is_better=False):
        self.key = key
        self.label = label
        self.unit = unit
        self.scale = scale
        self.digits = digits
        self.target = target  # (kind, value): ("ratio", 0.8), ("plus", 0.05)
        self.higher_is_better = higher_is_better


FIGURES = [
    Figure("start", "start to the login page's load event, fresh", "s", 1.0, 3, ("ratio", 0.8)),
    Figure("second", "start, second (same home)", "s", 1.0, 3, ("ratio", 0.8)),
    Figure("login_pss", "login-stage PSS", "MiB", 1024.0, 1, ("ratio", 0.8)),
    Figure("login_dirty", "login-stage private dirty", "MiB", 1024.0, 1),
    Figure("idle", "idle on the loaded login page", "% of a processor", 0.01, 2),
    Figure("handoff", "hand-off (windows: the game's load)", "s", 1.0, 3, ("plus", 0.05)),
    Figure("play_dirty", "play-stage private dirty", "MiB", 1024.0, 1, ("ratio", 1.0)),
    Figure("frame_cpu", "CPU per frame while the game animates", "ms", 0.001, 1, ("ratio", 0.8)),
    Figure("fps", "frame rate while the game animates", "fps", 1.0, 1, ("ratio", 1.1), higher_is_better=True),
]


def usable(runs):
    """The runs a median is taken over: without errors and slow mode; the
    quiet ones where there are any. Answers them and whether busy ones had to
    be used."""
    ok = [r for r in runs if not r.error and not r.slow]
    quiet = [r for r in ok if not r.busy]
    return (quiet, False) if quiet else (ok, bool(ok))


def mark_slow_mode(results):
    """Marks the quiet runs whose fresh start took more than SLOW_MODE_GAP
    seconds and half as long again as their program's fastest quiet one:
    the engine's slow mode adds seconds. Beside other work the starts
    spread for that reason alone; busy runs are flagged as such instead."""
    for runs in results.values():
        quiet = [r for r in runs if not r.error and not r.busy]
        if len(quiet) < 2:
            continue
        fastest = min(r.start for r in quiet)
        for r in quiet:
            if r.start > max(fastest + SLOW_MODE_GAP, 1.5 * fastest):
                r.slow = True


def spread(values, figure):
    fmt = "%%.%df" % figure.digits
    return (fmt + " (" + fmt + "–" + fmt + ")") % (statistics.median(values) / figure.scale,
                                                 min(values) / figure.scale, max(values) / figure.scale)


def verdict(figure, value, base):
    if figure.target is None or value is None or base is None:
        return "–", "–"
    kind, limit = figure.target
    if kind == "plus":
        bound = base + limit
        return "≤ yardstick + %d ms" % round(limit * 1000), "met" if value <= bound else "MISSED"
    if figure.higher_is_better:
        return "≥ %.2f×" % limit, "met" if value >= limit * base else "MISSED"
    return "≤ %.2f×" % limit, "met" if value <= limit * base else "MISSED"


def table(progs, results, paint, args):
    mark_slow_mode(results)
    rows = ["| figure | program | median (min–max) | runs | × yardstick | target | result |",
            "|---|---|---|---|---|---|---|"]

    def values(key, figure):
        runs, busy = usable(results[key])
        return [getattr(r, figure.key) for r in runs if getattr(r, figure.key) is not None], busy

    for f in FIGURES:
        yardstick, _ = values("yardstick", f) if "yardstick" in results else ([], False)
        base = statistics.median(yardstick) if yardstick else None
        for p in progs:
            found, busy = values(p.key, f)
            if not found:
                continue
            value = statistics.median(found)
            ratio = "%.2f×" % (value / base) if base else "–"
            target, result = verdict(f, value, base) if p.key == "launcher" else ("", "")
            rows.append("| %s (%s) | %s | %s | %d%s | %s | %s | %s |" % (
                f.label, f.unit, p.label, spread(found, f), len(found), " (busy runs)" if busy else "", ratio,
                target, result))
    for p in progs:
        slow = [r for r in results[p.key] if r.slow]
        if slow:
            starts = [r.start for r in slow]
            rows.append("| slow mode: start, fresh (s) | %s | %s | %d of %d | – | kept out of the medians | |" % (
                p.label, spread(starts, FIGURES[0]), len(slow), len(results[p.key])))
    if paint:
        login, memcpy = paint.get("BM_LoginPaintWithClear"), paint.get("BM_Memcpy")
        grid, cairo = paint.get("BM_PlayNineGrid"), paint.get("BM_CairoNineGrid")
        for label, value, other, other_label, limit in (
                ("paint: login window, full paint 1158×730 (µs)", login, memcpy, "memcpy of the surface", 2.0),
                ("paint: play window nine-grid %d×%d (µs)" % tuple(args.play_size), grid, cairo, "cairo, same pieces",
                 1.0)):
            if not value or not other:
                continue
            shown = Figure("paint", label, "µs", 1000.0, 0)
            ratio = statistics.median(value) / statistics.median(other)
            rows.append("| %s | launcher's painter | %s | %d | %.2f× %s | ≤ %.2f× | %s |" % (
                label, spread(value, shown), len(value), ratio, other_label, limit,
                "met" if ratio <= limit else "MISSED"))
            rows.append("| %s | %s | %s | %d | | | |" % (label, other_label, spread(other, shown), len(other)))
    return rows


def package_version(name):
    res = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
    return res.stdout.strip() if res.returncode == 0 and res.stdout.strip() else "not installed"


def report(progs, results, notes, args, paint, paint_note):
    rows = table(progs, results, paint, args)
    busy = sum(1 for runs in results.values() for r in runs if r.busy)
    total = sum(len(runs) for runs in results.values())
    failed = ["%s: %s" % (key, r.error) for key, runs in results.items() for r in runs if r.error]
    lines = ["%d rounds after %d warm-up round(s), %s; %d processors; WebKitGTK %s, surf %s, Chromium %s" % (
        args.rounds, args.warmup, datetime.date.today().isoformat(), os.cpu_count(),
        package_version("libwebkit2gtk-4.1-0"), package_version("surf"), package_version("chromium")),
        "busy runs (other work above %.2f processors): %d of %d" % (args.busy_limit, busy, total),
        "the game animated %.0f s per run; idle measured over %.0f s; screen %dx%d, play window %dx%d" % (
            args.animate, args.idle, SCREEN[0], SCREEN[1], args.play_size[0], args.play_size[1])]
    lines += ["%s: `%s`" % (p.label, p.note) for p in progs if p.note]
    lines += notes + ([paint_note] if paint_note else []) + ["failed run: " + f for f in failed]
    text = "\n".join(rows) + "\n\n" + "\n".join("- " + line for line in lines) + "\n"
    print()
    print(text)
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write("# Benchmarks\n\n" + text + "\nHow each figure is measured: `bench/bench.py`.\n")
        print("written to " + args.markdown)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--warmup", type=int, default=1, help="untimed rounds first")
    parser.add_argument("--animate", type=float, default=20.0, help="seconds the game animates per run")
    parser.add_argument("--idle", type=float, default=10.0, help="seconds idle on the login page per run")
    parser.add_argument("--build", default="build", help="the build folder")
    parser.add_argument("--busy-limit", type=float, default=0.2,
                        help="a run where other work kept more processors busy on average is flagged")
    parser.add_argument("--quiet-wait", type=float, default=120.0,
                        help="seconds to wait for a quiet machine before each run (0: do not wait)")
    parser.add_argument("--baseline", metavar="EXE", help="also run this build of the launcher (e.g. the one "
                        "before a change) in the same rounds, for comparing two builds")
    parser.add_argument("--only", action="append", help="run only this program (launcher, baseline, yardstick, "
                        "default, surf, chromium)")
    parser.add_argument("--markdown", metavar="FILE", help="also write the table to FILE")
    parser.add_argument("--verbose", action="store_true", help="every request and every process's memory")
    args = parser.parse_args()
    if args.rounds < 1 or args.warmup < 0 or args.animate <= 0 or args.idle <= 0:
        parser.error("rounds must be at least 1, durations positive")

    progs, notes = programs(args)
    if args.only:
        progs = [p for p in progs if p.key in args.only]
    if not progs:
        parser.error("nothing to run: " + "; ".join(notes))
    for n in notes:
        print("note: " + n)
    print("%s %s, python %s" % (platform.system(), platform.release(), platform.python_version()))

    measure.take_port_lock()
    runner = Runner(args)
    results = {p.key: [] for p in progs}
    for number in range(args.warmup + args.rounds):
        warm = number < args.warmup
        shift = number % len(progs)
        order = progs[shift:] + progs[:shift]
        print("%s %d: %s" % ("warm-up" if warm else "round", number + 1 if warm else number - args.warmup + 1,
                             ", ".join(p.key for p in order)), flush=True)
        for program in order:
            if args.quiet_wait > 0:
                waited, others = measure.wait_for_quiet_machine(patience=args.quiet_wait)
                if waited:
                    print("  (waited %.0f s for a quiet machine)" % waited, flush=True)
            else:
                others = measure.other_engine_processes()
            run = runner.run(program)
            run.beside = others
            print("  " + describe(program, run), flush=True)
            if not warm:
                results[program.key].append(run)
    args.play_size = runner.play_size
    paint, paint_note = paint_figures(args, runner.play_size)
    report(progs, results, notes, args, paint, paint_note)


if __name__ == "__main__":
    main()

"""CPU used by an idle launcher: the login window shown with its page really
loaded, nobody touching it.

Starts the demo server and the launcher on a virtual display, waits for the
login page's load event (the server logs /client/onload-marker), lets it
settle, then reads the processor time of the launcher's processes (web
processes included) over ten seconds. An idle launcher should use next to
none: waiting sleeps in the display's main loop. bench/bench.py takes the
same figure beside the yardstick in every run.

    flock /tmp/mc-8077.lock /usr/bin/python3 bench/idle_cpu.py [--exe build/microclient] [--seconds 10]
"""
import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
import harness  # noqa: E402
import measure  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", default=os.path.join("build", "microclient"))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--settle", type=float, default=2.0, help="seconds after the page's load event")
    args = parser.parse_args()

    measure.take_port_lock()
    with harness.Session() as s:
        os.makedirs(s.desktop())
        log_path = os.path.join(s.home, "requests.log")
        measure.start_demo_server(s, log_path)
        log = measure.LogTail(log_path)
        proc = s.start([os.path.realpath(args.exe)], quiet=True)
        if log.wait("/client/onload-marker", 60.0, lambda: proc.poll() is None) is None:
            raise SystemExit("the login page did not load")
        log.close()
        time.sleep(args.settle)
        work = measure.OtherWork()
        began, before = time.monotonic(), measure.tree_cpu(proc.pid)
        time.sleep(args.seconds)
        used = (measure.tree_cpu(proc.pid) - before) / measure.TICK
        wall = time.monotonic() - began
        other = work.finish([p.pid for p in s.procs])
        print("idle on the loaded login page for %.0f s: %.2f s CPU, %.2f%% of one processor over %d processes"
              " (other work meanwhile: %.2f processors%s)"
              % (wall, used, 100.0 * used / wall, len(measure.program_processes(proc.pid)), other,
                 ", busy" if other > 0.2 else ""))


if __name__ == "__main__":
    main()

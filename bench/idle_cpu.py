"""CPU used by an idle launcher: the login window shown, nobody touching it.

Starts the launcher on a virtual display, lets it settle, then reads the CPU
time of its whole process tree (web processes included) from /proc over ten
seconds. An idle launcher should use none: waiting sleeps in the display's
main loop.

    /usr/bin/python3 bench/idle_cpu.py [--exe build/microclient] [--seconds 10]
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def tree(pid):
    pids = [pid]
    for p in pids:
        try:
            with open("/proc/%d/task/%d/children" % (p, p)) as f:
                pids += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return pids


def cpu_ticks(pids):
    total = 0
    for p in pids:
        try:
            with open("/proc/%d/stat" % p) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", default=os.path.join("build", "microclient"))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--settle", type=float, default=5.0)
    args = parser.parse_args()

    with harness.Session() as s:
        os.makedirs(s.desktop())
        proc = s.start([os.path.realpath(args.exe)], quiet=True)
        s.wait_window("^Morvane$", pid=proc.pid, timeout=30)
        time.sleep(args.settle)
        pids = tree(proc.pid)
        before = cpu_ticks(pids)
        time.sleep(args.seconds)
        used = cpu_ticks(pids) - before
        print("idle for %.0f s: %d clock ticks (%.2f s CPU, %.2f%% of one core) over %d processes"
              % (args.seconds, used, used / TICK, 100.0 * used / TICK / args.seconds, len(pids)))


if __name__ == "__main__":
    main()

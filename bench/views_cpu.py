#!/usr/bin/python3
"""Share of one core the running program uses in each of its views on the demo device, beside the
yardstick (bench/minimal_widget: a plain Qt widget painting the demo's band ten times a second).

One run starts the yardstick and measures it, then starts each program once (`--demo`) and steps
it through the views with key presses, measuring each: the chart, V the multimeter, V again the
trend, V back to the chart, G the generator panel shown, G again, F the spectrum, F again, X XY.
Every view is given `--settle` seconds before its CPU time is read from /proc over `--seconds`
(all threads of the process, Qt's workers included). Runs are interleaved, so that every program
and the yardstick see the same machine; the medians of every view are printed at the end, each
beside the yardstick's median of the same runs.

Runs in the X server of $DISPLAY, which must show no other window (bench/views_cpu.sh starts
one). Needs xdotool; with --shots DIR it saves a screenshot of every view of the first run (import).

Usage: views_cpu.py [--runs 5] [--seconds 15] [--settle 3] [--shots DIR]
                    --yardstick PATH  LABEL=PROGRAM [LABEL=PROGRAM...]
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup_probe import cpu_ticks, load_x11, viewable_window  # noqa: E402

# A view's name and the keys that lead to it from the view before.
VIEWS = [
    ("chart", []),
    ("multimeter", ["v"]),
    ("trend", ["v"]),
    ("generator", ["v", "g"]),
    ("spectrum", ["g", "f"]),
    ("xy", ["f", "x"]),
]


class Display:
    def __init__(self):
        self.x11 = load_x11()
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("views_cpu: cannot open the display")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def window(self, min_size=(900, 600)):
        return viewable_window(self.x11, self.display, self.root, min_size)

    def wait_empty(self):
        for _ in range(500):
            if not self.window((2, 2)):
                return
            time.sleep(0.01)
        sys.exit("views_cpu: the display already shows a window")


def share(pid, seconds):
    hz = os.sysconf("SC_CLK_TCK")
    before, t0 = cpu_ticks(pid), time.monotonic()
    time.sleep(seconds)
    after, t1 = cpu_ticks(pid), time.monotonic()
    return round(100 * (after - before) / hz / (t1 - t0), 2)


def start(display, command, timeout=20):
    display.wait_empty()
    # Settings and data folders of its own, so that no start finds a view, a window size or a kept
    # reference trace another left.
    home = tempfile.mkdtemp(prefix="views_cpu-")
    env = dict(os.environ, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home)
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True, env=env)
    deadline = time.monotonic() + timeout
    while display.window() is None:
        if child.poll() is not None:
            sys.exit(f"views_cpu: {command[0]} ended before showing a window")
        if time.monotonic() > deadline:
            stop(child)
            sys.exit(f"views_cpu: no window from {command[0]} in {timeout} s")
        time.sleep(0.01)
    return child


def stop(child):
    try:
        os.killpg(child.pid, signal.SIGTERM)
        child.wait(timeout=5)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        os.killpg(child.pid, signal.SIGKILL)
        child.wait()


def focus(title):
    # There is no window manager to give the window the keyboard; the pointer rests below it.
    subprocess.run(["xdotool", "mousemove", "640", "890", "search", "--name", title,
                    "windowfocus", "--sync"], check=True, stdout=subprocess.DEVNULL)


def press(keys):
    for key in keys:
        subprocess.run(["xdotool", "key", key], check=True)
        time.sleep(0.3)


def measure_program(display, command, args, shots):
    child = start(display, command)
    figures = {}
    try:
        focus("Vesk Scope")
        time.sleep(args.settle)
        for name, keys in VIEWS:
            press(keys)
            time.sleep(args.settle)
            if shots:
                subprocess.run(["import", "-window", "root", f"{shots}-{name}.png"], check=True)
            figures[name] = share(child.pid, args.seconds)
    finally:
        stop(child)
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=15)
    parser.add_argument("--settle", type=float, default=3)
    parser.add_argument("--shots", help="folder for screenshots of the first run's views")
    parser.add_argument("--yardstick", required=True)
    parser.add_argument("programs", nargs="+", metavar="LABEL=PROGRAM")
    args = parser.parse_args()
    programs = [p.split("=", 1) for p in args.programs]
    display = Display()

    runs = []
    for run in range(1, args.runs + 1):
        child = start(display, [args.yardstick])
        try:
            time.sleep(args.settle)
            record = {"run": run, "yardstick": share(child.pid, args.seconds)}
        finally:
            stop(child)
        for label, program in programs:
            shots = (os.path.join(args.shots, label) if args.shots and run == 1 else None)
            record[label] = measure_program(display, [program, "--demo"], args, shots)
        print(json.dumps(record), flush=True)
        runs.append(record)

    floor = statistics.median(r["yardstick"] for r in runs)
    print(f"\nmedians of {len(runs)} runs, % of one core "
          f"(yardstick, the same runs: {floor:.2f} %):")
    print(f"{'view':<12}" + "".join(f"{label:>12}" for label, _ in programs) + f"{'yardstick':>12}")
    for name, _ in VIEWS:
        cells = "".join(f"{statistics.median(r[label][name] for r in runs):>12.2f}"
                        for label, _ in programs)
        print(f"{name:<12}{cells}{floor:>12.2f}")


if __name__ == "__main__":
    main()

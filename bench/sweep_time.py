#!/usr/bin/python3
"""How long a whole frequency-response sweep takes against the device emulator, and where the time
goes.

Starts the emulator with its real acquisition time (a frame at most every 100 ms, or every 512
positions at the time base in force when that is longer), every answer held back --latency ms
(default 20) and an RC low-pass of 1 kHz on CH2, then times `vesk_cli bode` with the default sweep
(50 points, 10 Hz to 10 kHz, one frame a point) from its start to its exit. The emulator's request
log then tells each point's requests apart: every request waits for the latency, a frame request
after a command also waits for the acquisition that command started, and the rest of each gap
between two answers is the exchange itself (the program's work, loopback, HTTP).

Usage: bench/sweep_time.py [--runs N] [--latency MS] [--emulator PATH] [--cli PATH] [--points]
Prints every run's total, the medians, and with --points the breakdown of each point of the
median run.
"""

import argparse
import datetime
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

TRACE = "/api/v1/scope/trace"
FREQUENCY = "/api/v1/generator/frequency"
WAVEFORM = "/api/v1/generator/waveform"
TIMEBASE = "/api/v1/scope/sampling_rate"
# The sample-rate code the device is sent for each time base, and the seconds per division.
TIMEBASES = {1: 20e-6, 2: 40e-6, 5: 100e-6, 10: 200e-6, 20: 400e-6, 50: 1e-3, 100: 2e-3,
             200: 4e-3, 500: 10e-3}


def start_emulator(path, latency, log):
    emulator = subprocess.Popen(
        [path, "--port", "0", "--udp-port", "0", "--no-announce", "--latency", str(latency),
         "--circuit", "rc-lowpass:1000", "--log", log],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        line = emulator.stdout.readline()
        found = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", line)
        if found:
            return emulator, found.group(1)
        if not line and emulator.poll() is not None:
            break
    emulator.kill()
    sys.exit("sweep_time: the emulator did not start")


def read_log(path):
    entries = []
    with open(path) as log:
        for line in log:
            entry = json.loads(line)
            if "path" not in entry:
                continue
            entry["t"] = datetime.datetime.fromisoformat(entry["time"].replace("Z", "+00:00"))
            entries.append(entry)
    return entries


def breakdown(entries, latency):
    """Per point: frequency, time base, commands, frames, and its milliseconds in total, waiting
    for frames, held back by the latency, and in the exchanges."""
    gaps = [None] + [(b["t"] - a["t"]).total_seconds() * 1000
                     for a, b in zip(entries, entries[1:])]
    # An exchange without a wait on the device: a command after the previous answer.
    exchange = statistics.median(
        g - latency for g, e in zip(gaps, entries)
        if g is not None and e["path"] != TRACE and e["path"] != FREQUENCY)
    starts = [k for k, e in enumerate(entries) if e["path"] == FREQUENCY]
    # The last frequency command is the one that puts the generator back.
    ends = starts[1:]
    back = next(k for k in range(starts[-1], -1, -1) if entries[k]["path"] == WAVEFORM)
    ends[-1] = back
    points = []
    timebase = None
    for first, end in zip(starts[:-1], ends):
        hertz = float(entries[first]["query"].split("=")[1])
        requests = end - first
        frames = commands = fresh = 0
        waiting = 0.0
        for k in range(first, end):
            e = entries[k]
            if e["path"] == TIMEBASE:
                timebase = int(e["query"].split("=")[1])
            if e["path"] == TRACE:
                frames += 1
                wait = max(0.0, gaps[k] - latency - exchange)
                waiting += wait
                # A frame the device had to take first; the others are the latest again.
                fresh += wait > 5
            else:
                commands += 1
        # From this point's frequency command answered to the next one's: each gap ends with an
        # answer of this point, the last with the next point's first command.
        total = sum(gaps[first + 1:end + 1])
        held = latency * requests
        # What the device spent acquiring: the command's answer, held back, overlaps it.
        interval = max(100.0, 51.2 * TIMEBASES.get(timebase, 0) * 1000)
        points.append({"hertz": hertz, "timebase": timebase, "commands": commands,
                       "frames": frames, "total": total, "frames_ms": waiting,
                       "acquiring_ms": fresh * interval,
                       "latency_ms": held, "exchange_ms": total - waiting - held})
    return points, exchange


def run_once(args):
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "requests.jsonl")
        emulator, port = start_emulator(args.emulator, args.latency, log)
        try:
            began = time.monotonic()
            bode = subprocess.run([args.cli, "--device", f"127.0.0.1:{port}", "--quiet", "bode",
                                   "--output", os.path.join(work, "sweep.csv")],
                                  capture_output=True, text=True, timeout=120,
                                  # No calibration of the user's: the sweep as it reads.
                                  env=dict(os.environ, XDG_DATA_HOME=work))
            seconds = time.monotonic() - began
            if bode.returncode != 0:
                sys.exit(f"sweep_time: bode failed: {bode.stderr.strip()}")
        finally:
            emulator.terminate()
            emulator.wait(timeout=10)
        return seconds, read_log(log)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.join(here, "..", "build", "default")
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--latency", type=int, default=20)
    parser.add_argument("--emulator",
                        default=os.path.join(build, "src", "emulator", "vesk_device_emulator"))
    parser.add_argument("--cli", default=os.path.join(build, "src", "cli", "vesk_cli"))
    parser.add_argument("--points", action="store_true", help="each point of the median run")
    args = parser.parse_args()

    runs = []
    for n in range(args.runs):
        seconds, entries = run_once(args)
        points, exchange = breakdown(entries, args.latency)
        sums = {key: sum(p[key] for p in points) / 1000
                for key in ("total", "frames_ms", "acquiring_ms", "latency_ms", "exchange_ms")}
        slow = sum(p["total"] for p in points if p["hertz"] < 100) / 1000
        runs.append((seconds, sums, slow, points, exchange))
        print(f"run {n + 1}: {seconds:.2f} s from start to exit; the points {sums['total']:.2f} s: "
              f"waiting for frames {sums['frames_ms']:.2f} s (the device acquiring "
              f"{sums['acquiring_ms']:.2f} s), latency {sums['latency_ms']:.2f} s, "
              f"exchanges {sums['exchange_ms']:.2f} s; points below 100 Hz {slow:.2f} s; "
              f"{len(points)} points, {sum(p['commands'] for p in points)} commands, "
              f"{sum(p['frames'] for p in points)} frames; an exchange {exchange:.1f} ms")
    runs.sort(key=lambda r: r[0])
    seconds, sums, slow, points, exchange = runs[len(runs) // 2]
    print(f"median of {len(runs)}: {seconds:.2f} s (goal: at most 15 s); the points "
          f"{sums['total']:.2f} s = waiting for frames {sums['frames_ms']:.2f} s (the device "
          f"acquiring {sums['acquiring_ms']:.2f} s) + latency "
          f"{sums['latency_ms']:.2f} s + exchanges {sums['exchange_ms']:.2f} s; below 100 Hz "
          f"{slow:.2f} s")
    if args.points:
        print("hertz      s/div   commands frames  total ms  frames ms  acquiring ms  latency ms  "
              "exchanges ms")
        for p in points:
            tb = TIMEBASES.get(p["timebase"], float("nan"))
            print(f"{p['hertz']:9.2f}  {tb:7.0e}  {p['commands']:8d} {p['frames']:6d}  "
                  f"{p['total']:8.1f}  {p['frames_ms']:9.1f}  {p['acquiring_ms']:12.1f}  "
                  f"{p['latency_ms']:10.1f}  "
                  f"{p['exchange_ms']:12.1f}")


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Share of one core the running program uses on the demo oscilloscope screen, read from /proc.
# Starts the program on the demo device (--demo) in a virtual X server, lets it settle for 3 s,
# then compares the process's CPU time before and after the measuring period (bench/startup_probe.py
# does the measuring; bench/startup.sh runs it several times beside PulseView).
#
# Usage: bench/demo_cpu.sh [seconds (default 60)] [program (default build/default/src/host/vesk_scope)]
# With QT_SCALE_FACTOR=2 in the environment the 1280x800 window is 2560x1600 pixels, as on a
# high-DPI laptop.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
program="${2:-build/default/src/host/vesk_scope}"
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 2; }

config=$(mktemp -d)
# Xvfb picks a free display itself and writes its number: a number chosen here could be taken by
# another server on the machine. Large enough for the window at scale 2.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 2600x1700x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -s "$displayfile" ] && break; sleep 0.1; done
display=":$(head -n 1 "$displayfile")"
rm -f "$displayfile"
cleanup() { kill "$xpid" 2>/dev/null || true; rm -rf "$config"; }
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$config \
    /usr/bin/python3 bench/startup_probe.py --cpu "$seconds" -- "$program" --demo |
    /usr/bin/python3 -c '
import json, sys
r = json.loads(sys.stdin.read())
size, cpu = r["window_size"], r["cpu_percent"]
print(f"demo scope ({size}): {cpu:.2f} % of one core over '"$seconds"' s")'

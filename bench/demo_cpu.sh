#!/usr/bin/env bash
# Share of one core the running program uses on the demo oscilloscope screen, read from /proc.
# Starts the program on the demo device (--demo) in a virtual X server, lets it settle for 3 s,
# then compares the process's CPU time before and after the measuring period (bench/startup_probe.py
# does the measuring; bench/startup.sh runs it several times beside PulseView).
#
# The yardstick (bench/minimal_widget, a plain Qt widget painting the demo's band ten times a
# second) is measured the same way first, so that a slower or busier machine shows as a higher
# floor beside the figure.
#
# Usage: bench/demo_cpu.sh [seconds (default 60)] [program (default build/default/src/host/vesk_scope)]
# With QT_SCALE_FACTOR=2 in the environment the 1280x800 window is 2560x1600 pixels, as on a
# high-DPI laptop (the yardstick's too).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
program="${2:-build/default/src/host/vesk_scope}"
yardstick=build/default/bench/minimal_widget
for p in "$program" "$yardstick"; do
    [ -x "$p" ] || { echo "build it first: $p" >&2; exit 2; }
done

config=$(mktemp -d)
. bench/xvfb.sh
start_xvfb "$config" 2600x1700 # large enough for the window at scale 2

# Settings and data (a reference trace kept by an earlier run is restored from the data folder)
# of their own, so that the demo starts as it does on a fresh installation.
measure() { # label program arguments...
    local label=$1
    shift
    QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$config XDG_DATA_HOME=$config \
        /usr/bin/python3 bench/startup_probe.py --cpu "$seconds" -- "$@" |
        /usr/bin/python3 -c '
import json, sys
r = json.loads(sys.stdin.read())
size, cpu = r["window_size"], r["cpu_percent"]
print(f"'"$label"' ({size}): {cpu:.2f} % of one core over '"$seconds"' s")'
}
measure yardstick "$yardstick"
measure "demo scope" "$program" --demo

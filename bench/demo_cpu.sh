#!/usr/bin/env bash
# Share of one core the running program uses on the demo oscilloscope screen, read from /proc.
# Starts the program in a virtual X server (1280x800 window), clicks "Demo Mode", lets it settle,
# then compares the process's CPU time before and after the measuring period.
#
# Usage: bench/demo_cpu.sh [seconds (default 60)] [program (default build/default/src/host/vesk_scope)]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
program="${2:-build/default/src/host/vesk_scope}"
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 2; }

config=$(mktemp -d)
# Xvfb picks a free display itself and writes its number: a number chosen here could be taken by
# another server on the machine.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -s "$displayfile" ] && break; sleep 0.1; done
display=":$(head -n 1 "$displayfile")"
rm -f "$displayfile"
cleanup() { kill "${apid:-}" "$xpid" 2>/dev/null || true; rm -rf "$config"; }
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$config "$program" >/dev/null 2>&1 &
apid=$!
DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name "Vesk Scope" >/dev/null
sleep 1
# "Demo Mode" on the connection screen of a 1280x800 window.
DISPLAY=$display xdotool mousemove 901 524 click 1
sleep 3

ticks() { awk '{ print $14 + $15 }' "/proc/$apid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "demo scope: %.2f %% of one core over %d s\n", 100 * t / hz / s, s }'

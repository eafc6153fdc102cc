#!/usr/bin/env bash
# Share of one core the running program uses in each view on the demo device (chart, multimeter,
# trend, generator panel shown, spectrum, XY), side by side, beside the same run's figure for the
# yardstick (bench/minimal_widget, a plain Qt widget painting the demo's band ten times a second),
# so that a view that costs more shows up and a slower machine shows as a higher floor. The
# window is 1280x800; everything runs pinned to the cores in VESK_BENCH_CPUS (default 0-3).
# bench/views_cpu.py does the stepping and measuring; every run is printed, then the medians.
#
# Usage: bench/views_cpu.sh [runs (default 5)] [seconds per view (default 15)]
#                           [LABEL=PROGRAM ... (default vesk_scope=build/default/src/host/vesk_scope)]
# Several programs (for example a build before and after a change) are measured interleaved, run
# by run. VESK_BENCH_SHOTS=DIR saves a screenshot of every view of the first run.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
seconds="${2:-15}"
shift $(($# > 2 ? 2 : $#))
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("vesk_scope=build/default/src/host/vesk_scope")
yardstick=build/default/bench/minimal_widget
for p in "$yardstick" "${programs[@]#*=}"; do
    [ -x "$p" ] || { echo "build it first: $p" >&2; exit 2; }
done
cpus="${VESK_BENCH_CPUS:-0-3}"

work=$(mktemp -d)
. bench/xvfb.sh
start_xvfb "$work" 1280x900 taskset -c "$cpus"

# The interface speaks English; every start gets a settings folder of its own under $TMPDIR.
export TMPDIR=$work QT_QPA_PLATFORM=xcb LANGUAGE=en LC_ALL=C.UTF-8
taskset -c "$cpus" /usr/bin/python3 bench/views_cpu.py --runs "$runs" --seconds "$seconds" \
    ${VESK_BENCH_SHOTS:+--shots "$VESK_BENCH_SHOTS"} --yardstick "$yardstick" "${programs[@]}"

#!/usr/bin/env bash
# Start-up time, memory and demo CPU of the program, side by side with PulseView (a Qt program
# many users of a bench instrument already run) when it is installed.
#
# In one virtual X server, interleaved run by run so that both see the same machine: each program
# is started, the time from exec to its first mapped main window is taken (asked every 10 ms), its
# resident memory 3 s after exec is read, and for this program the share of one core over the
# next seconds of its demo oscilloscope. All of it once at scale 1 (a 1280x800 window) and once
# with QT_SCALE_FACTOR=2 (2560x1600, as on a high-DPI laptop). Prints every run, then the medians
# and the ratios to PulseView.
#
# Usage: bench/startup.sh [runs (default 5)] [CPU seconds (default 20)]
#                         [program (default build/default/src/host/vesk_scope)]
# PulseView is started as `pulseview -d demo` (its demo driver); without it the comparison is
# skipped and said so.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
cpu_seconds="${2:-20}"
program="${3:-build/default/src/host/vesk_scope}"
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 2; }
python=/usr/bin/python3
probe=bench/startup_probe.py
other=$(command -v pulseview || true)

work=$(mktemp -d)
. bench/xvfb.sh
start_xvfb "$work" 2600x1700 # large enough for the window at scale 2

# Every start gets a settings and data folder of its own, so that none finds a window size, a
# session or a kept reference trace another start left behind. Both programs' windows are far larger than the notices and pop-ups
# PulseView maps while it scans for devices, which are not its window appearing.
measure() { # label scale probe-arguments...
    local label=$1 scale=$2
    shift 2
    local line config
    config=$(mktemp -d -p "$work")
    if line=$(XDG_CONFIG_HOME=$config XDG_DATA_HOME=$config QT_SCALE_FACTOR=$scale "$python" "$probe" --min-size 900x600 "$@"); then
        echo "{\"label\": \"$label\", \"scale\": $scale, ${line#\{}" | tee -a "$work/runs.jsonl"
    else
        echo "$label at scale $scale: failed" >&2
    fi
}

# One start of each before measuring, so that every measured start finds the libraries in the
# page cache alike.
export XDG_CONFIG_HOME="$work/warm-up" XDG_DATA_HOME="$work/warm-up"
QT_QPA_PLATFORM=xcb "$python" "$probe" --min-size 900x600 -- "$program" --demo >/dev/null || true
[ -n "$other" ] && { "$python" "$probe" --min-size 900x600 -- "$other" -d demo >/dev/null || true; }

yardstick=build/default/bench/minimal_widget
for run in $(seq "$runs"); do
    for scale in 1 2; do
        # The yardstick (a plain Qt widget painting the demo's band) beside each CPU figure.
        [ -x "$yardstick" ] &&
            QT_QPA_PLATFORM=xcb measure yardstick "$scale" --cpu "$cpu_seconds" -- "$yardstick"
        QT_QPA_PLATFORM=xcb measure vesk_scope "$scale" --cpu "$cpu_seconds" -- "$program" --demo
        [ -n "$other" ] && measure pulseview "$scale" -- "$other" -d demo
    done
done

"$python" - "$work/runs.jsonl" "${other:+yes}" <<'PY'
import json, statistics, sys
runs = [json.loads(line) for line in open(sys.argv[1])]
def median(label, scale, key):
    values = [r[key] for r in runs if r["label"] == label and r["scale"] == scale and key in r]
    return statistics.median(values) if values else None
print()
for scale in (1, 2):
    ours = {k: median("vesk_scope", scale, k) for k in ("window_ms", "rss_mib", "cpu_percent")}
    size = next((r["window_size"] for r in runs if r["label"] == "vesk_scope" and r["scale"] == scale), "?")
    print(f"scale {scale} ({size}), medians of {sum(1 for r in runs if r['label'] == 'vesk_scope' and r['scale'] == scale)} runs:")
    print(f"  vesk_scope: window after {ours['window_ms']:.0f} ms, RSS {ours['rss_mib']:.1f} MiB, "
          f"demo CPU {ours['cpu_percent']:.2f} % of a core")
    floor = median("yardstick", scale, "cpu_percent")
    if floor is not None:
        print(f"  yardstick:  {floor:.2f} % of a core (bench/minimal_widget, the same runs)")
    if sys.argv[2] == "yes":
        window, rss = median("pulseview", scale, "window_ms"), median("pulseview", scale, "rss_mib")
        if window and rss:
            print(f"  pulseview:  window after {window:.0f} ms, RSS {rss:.1f} MiB")
            print(f"  ratio:      start {ours['window_ms'] / window:.2f}x, RSS {ours['rss_mib'] / rss:.2f}x")
    else:
        print("  pulseview is not installed: the comparison was skipped")
PY

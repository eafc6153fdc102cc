# Sourced by the benchmark scripts: a virtual X server of their own for the run.
#
# start_xvfb WORKDIR WIDTHxHEIGHT [PREFIX...] starts Xvfb (through PREFIX, e.g. taskset -c 0-3),
# exports DISPLAY once the server answers, and sets an EXIT trap that stops it and removes WORKDIR.
# Xvfb picks a free display itself and writes its number: a number chosen here could be taken by
# another server on the machine.
start_xvfb() {
    local work=$1 size=$2
    shift 2
    "$@" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" \
        >/dev/null 2>&1 &
    xvfb_pid=$!
    xvfb_work=$work
    trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$xvfb_work"' EXIT
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$work/display")"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

#!/usr/bin/python3
"""Starts one program on an X display and measures it: the time from exec to its first mapped
(viewable) top-level window, asked every 10 ms; its resident memory (VmRSS) 3 s after exec; and
the share of one core it uses over a following period. Prints one line of JSON.

The display must hold no other mapped window (bench/startup.sh starts one program at a time), so
that the first window that becomes viewable is the program's. Only the Python standard library and
libX11 are needed.

Usage: startup_probe.py [--cpu SECONDS] [--rss-after SECONDS] -- program [arguments...]
The display is taken from $DISPLAY; the program gets the rest of the environment as it is.
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import signal
import subprocess
import sys
import time

POLL_S = 0.010
IS_VIEWABLE = 2


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
        ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


def load_x11():
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                         ctypes.POINTER(XWindowAttributes)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    # A window that goes away between the tree and its attributes is not an error worth dying of.
    handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
    x11.XSetErrorHandler(handler)
    x11._keep = handler
    return x11


def viewable_window(x11, display, root, min_size=(2, 2)):
    """The size of a viewable child of the root window at least `min_size` large, or None."""
    root_ret, parent_ret = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, root, ctypes.byref(root_ret), ctypes.byref(parent_ret),
                          ctypes.byref(children), ctypes.byref(count)):
        return None
    found = None
    try:
        attributes = XWindowAttributes()
        for i in range(count.value):
            if (x11.XGetWindowAttributes(display, children[i], ctypes.byref(attributes))
                    and attributes.map_state == IS_VIEWABLE and attributes.width >= min_size[0]
                    and attributes.height >= min_size[1]):
                found = (attributes.width, attributes.height)
                break
    finally:
        if children:
            x11.XFree(children)
    return found


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpu", type=float, default=0, help="seconds of CPU measuring")
    parser.add_argument("--rss-after", type=float, default=3.0)
    parser.add_argument("--timeout", type=float, default=20.0)
    # Some programs map a small window (a scan notice, a splash) before their main window.
    parser.add_argument("--min-size", default="2x2", help="smallest WxH counted as the window")
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.program[1:] if args.program[:1] == ["--"] else args.program

    min_size = tuple(int(v) for v in args.min_size.split("x"))
    x11 = load_x11()
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("startup_probe: cannot open the display")
    root = x11.XDefaultRootWindow(display)
    # The windows of the program measured before may take a moment to go.
    for _ in range(100):
        if not viewable_window(x11, display, root):
            break
        time.sleep(POLL_S)
    else:
        sys.exit("startup_probe: the display already shows a window")

    result = {"program": os.path.basename(command[0])}
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
    try:
        size = None
        while size is None:
            if child.poll() is not None:
                sys.exit(f"startup_probe: {command[0]} ended before showing a window")
            if time.monotonic() - start > args.timeout:
                sys.exit(f"startup_probe: no window from {command[0]} in {args.timeout} s")
            size = viewable_window(x11, display, root, min_size)
            if size is None:
                time.sleep(POLL_S)
        result["window_ms"] = round((time.monotonic() - start) * 1000, 1)
        result["window_size"] = f"{size[0]}x{size[1]}"
        time.sleep(max(0.0, start + args.rss_after - time.monotonic()))
        result["rss_mib"] = round(rss_kib(child.pid) / 1024, 1)
        if args.cpu > 0:
            hz = os.sysconf("SC_CLK_TCK")
            before, t0 = cpu_ticks(child.pid), time.monotonic()
            time.sleep(args.cpu)
            after, t1 = cpu_ticks(child.pid), time.monotonic()
            result["cpu_percent"] = round(100 * (after - before) / hz / (t1 - t0), 2)
    finally:
        try:
            os.killpg(child.pid, signal.SIGTERM)
            child.wait(timeout=5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
    print(json.dumps(result))


if __name__ == "__main__":
    main()

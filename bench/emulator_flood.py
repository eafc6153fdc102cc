#!/usr/bin/python3
"""What a client that pipelines requests costs the device emulator.

Starts vesk_device_emulator on a free loopback port and runs one of two clients beside a normal one
that asks for the status record every 100 ms:

  flood   sends MEGABYTES of trace requests on one kept-alive connection and never reads an answer,
          then leaves;
  busy    pipelines trace requests for SECONDS and reads every answer (slowly enough that a request
          is always half-way in the emulator's buffer), and reports whether it was dropped.

Prints the emulator's resident memory (VmRSS from /proc) before, at its peak while the client runs
and 2 s after it left, and the normal client's latencies.

Usage: bench/emulator_flood.py [--mode flood|busy] [--megabytes 76] [--seconds 15]
                               [--emulator build/default/src/emulator/vesk_device_emulator]
"""

import argparse
import os
import re
import selectors
import socket
import statistics
import subprocess
import sys
import threading
import time

TRACE = b"GET /api/v1/scope/trace HTTP/1.1\r\nHost: emulator\r\n\r\n"
STATUS = b"GET /api/v1/system/status HTTP/1.1\r\nHost: emulator\r\n\r\n"


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def start_emulator(program):
    process = subprocess.Popen(
        [program, "--address", "127.0.0.1", "--port", "0", "--udp-port", "0", "--no-announce"],
        stdout=subprocess.PIPE, text=True)
    line = process.stdout.readline()
    match = re.search(r"connect the program to 127\.0\.0\.1:(\d+)", line)
    if not match:
        process.kill()
        sys.exit(f"emulator did not start: {line!r}")
    return process, int(match.group(1))


def read_answer(sock, buffered):
    """One whole answer (header and Content-Length body) from a blocking socket."""
    while b"\r\n\r\n" not in buffered:
        chunk = sock.recv(65536)
        if not chunk:
            raise ConnectionError("closed")
        buffered += chunk
    head, rest = buffered.split(b"\r\n\r\n", 1)
    length = int(re.search(rb"Content-Length: (\d+)", head).group(1))
    while len(rest) < length:
        chunk = sock.recv(65536)
        if not chunk:
            raise ConnectionError("closed")
        rest += chunk
    return head, rest[length:]


class NormalClient(threading.Thread):
    """Asks for the status record every 100 ms on its own connection; keeps each latency."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port = port
        self.latencies = []
        self.failures = 0
        self.stop = threading.Event()

    def run(self):
        sock = socket.create_connection(("127.0.0.1", self.port))
        sock.settimeout(10)
        buffered = b""
        while not self.stop.is_set():
            began = time.monotonic()
            try:
                sock.sendall(STATUS)
                _, buffered = read_answer(sock, buffered)
                self.latencies.append((time.monotonic() - began) * 1000)
            except (OSError, ConnectionError):
                self.failures += 1
                sock = socket.create_connection(("127.0.0.1", self.port))
                sock.settimeout(10)
                buffered = b""
            self.stop.wait(0.1)
        sock.close()


def flood(port, megabytes, pid, peak):
    """Sends trace requests without reading; gives up on a send blocked for 5 s (pushed back)."""
    sock = socket.create_connection(("127.0.0.1", port))
    sock.setblocking(False)
    batch = TRACE * 2000
    target = int(megabytes * 1024 * 1024)
    sent = 0
    blocked_since = None
    selector = selectors.DefaultSelector()
    selector.register(sock, selectors.EVENT_WRITE)
    while sent < target:
        peak[0] = max(peak[0], rss_mb(pid))
        if not selector.select(timeout=0.05):
            blocked_since = blocked_since or time.monotonic()
            if time.monotonic() - blocked_since > 5:
                break
            continue
        blocked_since = None
        try:
            sent += sock.send(batch[: min(len(batch), target - sent)])
        except BlockingIOError:
            pass
        except OSError as error:
            print(f"flood client: {error}")
            break
    for _ in range(20):  # the emulator works through what it has
        peak[0] = max(peak[0], rss_mb(pid))
        time.sleep(0.1)
    sock.close()
    return sent


def busy(port, seconds):
    """Keeps two requests in flight and a third one half sent; reads every answer."""
    sock = socket.create_connection(("127.0.0.1", port))
    sock.settimeout(5)
    half = len(TRACE) // 2
    sock.sendall(TRACE * 2 + TRACE[:half])
    answered = 0
    buffered = b""
    began = time.monotonic()
    try:
        while time.monotonic() - began < seconds:
            _, buffered = read_answer(sock, buffered)
            answered += 1
            time.sleep(0.01)
            sock.sendall(TRACE[half:] + TRACE[:half])
        return answered, None
    except (OSError, ConnectionError) as error:
        return answered, f"dropped after {time.monotonic() - began:.1f} s ({error})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--mode", choices=["flood", "busy"], default="flood")
    parser.add_argument("--megabytes", type=float, default=76)
    parser.add_argument("--seconds", type=float, default=15)
    parser.add_argument("--emulator", default="build/default/src/emulator/vesk_device_emulator")
    args = parser.parse_args()

    process, port = start_emulator(args.emulator)
    try:
        time.sleep(0.3)
        before = rss_mb(process.pid)
        normal = NormalClient(port)
        normal.start()
        peak = [before]
        if args.mode == "flood":
            sent = flood(port, args.megabytes, process.pid, peak)
            print(f"flood client sent {sent / 1024 / 1024:.1f} MB of trace requests, read nothing")
        else:
            answered, dropped = busy(port, args.seconds)
            peak[0] = max(peak[0], rss_mb(process.pid))
            print(f"busy client: {answered} answers in {args.seconds:.0f} s, "
                  f"{dropped or 'never dropped'}")
        time.sleep(2)
        after = rss_mb(process.pid)
        normal.stop.set()
        normal.join()
        lat = sorted(normal.latencies)
        print(f"emulator RSS: {before:.1f} MB before, {peak[0]:.1f} MB peak, "
              f"{after:.1f} MB 2 s after the client left")
        if lat:
            print(f"normal client: {len(lat)} answers, median {statistics.median(lat):.1f} ms, "
                  f"max {lat[-1]:.1f} ms, {normal.failures} failures")
        else:
            print(f"normal client: no answer, {normal.failures} failures")
    finally:
        process.terminate()
        process.wait(5)


if __name__ == "__main__":
    main()

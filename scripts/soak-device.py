#!/usr/bin/env python3
"""A misbehaving device for scripts/soak: answers status and DC records, and trace requests that go
through phases of misbehaviour (slow, very slow, hanging, 500, short frames, reset mid-body, gone
and back, and normal in between), each phase lasting the given number of seconds."""
import math, socket, struct, sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

port, phase_seconds = int(sys.argv[1]), float(sys.argv[2])
PHASES = ["normal", "slow", "normal", "very-slow", "hang", "normal", "status-500", "short",
          "normal", "reset", "gone", "normal"]
start = time.monotonic()

def phase():
    return PHASES[int((time.monotonic() - start) / phase_seconds) % len(PHASES)]

def frame():
    t = time.monotonic()
    words = [int(2048 + 1200 * math.sin(2 * math.pi * (i / 2) / 40 + t)) & 0x0FFF for i in range(512)]
    return struct.pack("<512H", *words)

class Device(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def send(self, status, body, kind="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        p = phase()
        if self.path.startswith("/api/v1/system/status"):
            return self.send(200, b'{"params": {}, "firmware_version": "2.2.0"}')
        if self.path.startswith("/api/v1/scope/dc"):
            return self.send(200, b'{"ch0_true_v": 1.5, "ch1_true_v": 0.5, "resistance_true_r": 100}')
        if not self.path.startswith("/api/v1/scope/trace"):
            return self.send(200, b"{}")
        if p == "slow":
            time.sleep(0.3)
        elif p == "very-slow":
            time.sleep(1.5)
        elif p == "hang":
            time.sleep(phase_seconds)
            return
        elif p == "status-500":
            return self.send(500, b"busy", "text/plain")
        elif p == "short":
            return self.send(200, frame()[:600], "application/octet-stream")
        elif p == "reset":
            self.send_response(200)
            self.send_header("Content-Length", "1024")
            self.end_headers()
            self.wfile.write(frame()[:100])
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
            return
        self.send(200, frame(), "application/octet-stream")

class Server(ThreadingHTTPServer):
    allow_reuse_address = True
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # the program aborting a request it gave up on is part of the soak

def serve():
    while True:
        if phase() == "gone":
            time.sleep(0.2)
            continue
        server = Server(("127.0.0.1", port), Device)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        while phase() != "gone":
            time.sleep(0.2)
        server.shutdown()
        server.server_close()

serve()

"""A private desktop for the screen-reader tests: a virtual X server, a private D-Bus session bus,
the AT-SPI bus and its registry, each started here and ended by its PID.

Every wait polls a condition every 50 ms up to a limit; nothing sleeps for a fixed time.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
POLL = 0.05


class Outcome:
    """How the test ends: a prefix for its lines ("orca-e2e"), a failure or a skip."""

    prefix = "e2e"


def say(line):
    print(f"{Outcome.prefix}: {line}", flush=True)


def skip(why):
    say(f"{why}; skipped")
    sys.exit(SKIP)


def fail(why):
    say(f"FAIL: {why}")
    sys.exit(1)


def wait_for(what, condition, limit):
    """Polls condition() until it gives something true; fails after limit seconds."""
    deadline = time.monotonic() + limit
    while True:
        try:
            value = condition()
        except Exception:  # the tree changes under us while screens are replaced
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"timed out waiting for {what}")
        time.sleep(POLL)


def libexec(name):
    for folder in ("/usr/libexec", "/usr/lib/at-spi2-core"):
        path = os.path.join(folder, name)
        if os.access(path, os.X_OK):
            return path
    return None


class Desktop:
    """The processes of the private desktop, ended in the reverse order of their start."""

    def __init__(self, prefix):
        self.children = []
        self.pids = []  # processes that forked away from us (the bus), ended by their PID
        self.home = tempfile.mkdtemp(prefix=f"vesk-{prefix}-")
        self.env = dict(os.environ)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.env.pop("AT_SPI_BUS_ADDRESS", None)

    def start(self, argv, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(argv, env=kwargs.pop("env", self.env), **kwargs)
        self.children.append(process)
        return process

    def private_home(self):
        """HOME and the XDG folders inside the test's own directory."""
        paths = {
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
        }
        for path in paths.values():
            os.makedirs(path, mode=0o700, exist_ok=True)
        os.chmod(paths["XDG_RUNTIME_DIR"], 0o700)
        self.env.update(paths)

    def start_x(self, size="1280x900x24"):
        """A virtual X server on a display it picks itself."""
        if not shutil.which("Xvfb"):
            skip("Xvfb not found")
        read_end, write_end = os.pipe()
        x = self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size,
                        "-nolisten", "tcp"], pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        os.set_blocking(read_end, False)
        while not number.endswith(b"\n"):
            if x.poll() is not None or time.monotonic() > deadline:
                skip("the X server did not start")
            try:
                number += os.read(read_end, 16)
            except BlockingIOError:
                time.sleep(POLL)
        os.close(read_end)
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def start_bus(self):
        """A private session bus (forked, ended by its PID), then the AT-SPI bus and registry."""
        if not shutil.which("dbus-daemon"):
            skip("dbus-daemon not found")
        launcher, registry = libexec("at-spi-bus-launcher"), libexec("at-spi2-registryd")
        if not launcher or not registry:
            skip("at-spi-bus-launcher not found (at-spi2-core)")
        out = subprocess.run(["dbus-daemon", "--session", "--print-address=1", "--print-pid=1",
                              "--fork"], env=self.env, capture_output=True, text=True, timeout=15)
        lines = out.stdout.split()
        if out.returncode != 0 or len(lines) < 2:
            skip("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = lines[0]
        self.pids.append(int(lines[1]))
        self.start([launcher, "--launch-immediately"])
        self.start([registry])
        # The AT-SPI client of this script talks to the same buses.
        os.environ.update({k: self.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        try:
            import pyatspi
        except ImportError:
            skip("python3-pyatspi not installed")

        def desktop():
            d = pyatspi.Registry.getDesktop(0)
            d.childCount  # the registry answers
            return d

        deadline = time.monotonic() + 15
        while True:
            try:
                return desktop()
            except Exception:
                if time.monotonic() > deadline:
                    skip("the AT-SPI bus did not start")
                time.sleep(POLL)

    def start_program(self, program, **env):
        """The program with its accessibility always on, on the X server."""
        program_env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           QT_ACCESSIBILITY="1", **env)
        # Its file dialogs open in its working folder: the private home, never the source tree.
        return self.start([os.path.abspath(program)], env=program_env, stdout=None, stderr=None,
                          cwd=self.home)

    def stop(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
        for pid in self.pids:
            try:
                os.kill(pid, 15)
            except ProcessLookupError:
                pass
        if not os.environ.get("VESK_E2E_KEEP"):
            shutil.rmtree(self.home, ignore_errors=True)
        else:
            say(f"kept {self.home}")


def application(desktop, pid):
    """The program's node on the AT-SPI bus."""
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find(root, name, role=None, limit_depth=40):
    """The first node under root with that name (and role), depth first."""
    stack = [(root, 0)]
    while stack:
        node, depth = stack.pop()
        if node is None:
            continue
        try:
            if node.name == name and (role is None or node.getRoleName() == role):
                return node
            if depth < limit_depth:
                count = node.childCount
                stack.extend((node.getChildAtIndex(i), depth + 1) for i in reversed(range(count)))
        except Exception:
            continue
    return None

#!/usr/bin/python3
"""The program as a screen reader sees it, through the real AT-SPI bus.

Starts a virtual X server, a private D-Bus session and the AT-SPI bus, starts the program, finds
"Demo Mode" on the connection screen by its name and presses it, pauses and restarts the scope
with the control bar's "Run / stop" button (reading its state from the description), steps the
time base with its key (Ctrl+Right) and reads the new value from the scale read-out and from what
the screen announces, opens the multimeter and reads a voltage through the Text interface, then quits.

Usage: atspi_e2e.py PATH/TO/vesk_scope
Exits 0 on success, 1 on a failure, 77 when the X server or the bus cannot be started (skipped).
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
INNER = "VESK_ATSPI_E2E_INNER"


def skip(why):
    print(f"atspi-e2e: {why}; skipped")
    sys.exit(SKIP)


def fail(why):
    print(f"atspi-e2e: FAIL: {why}")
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


def bus_launcher():
    for path in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
        if os.access(path, os.X_OK):
            return path
    return None


def enter_private_session():
    """Runs this script again inside a private D-Bus session bus."""
    if not shutil.which("dbus-run-session"):
        skip("dbus-run-session not found")
    env = dict(os.environ, **{INNER: "1"})
    result = subprocess.run(["dbus-run-session", "--", sys.executable] + sys.argv, env=env)
    sys.exit(result.returncode)


def start_x():
    """A virtual X server on a display it picks itself; returns (process, display)."""
    if not shutil.which("Xvfb"):
        skip("Xvfb not found")
    read_end, write_end = os.pipe()
    x = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24",
                          "-nolisten", "tcp"], pass_fds=(write_end,),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 15
    os.set_blocking(read_end, False)
    while not number.endswith(b"\n"):
        if x.poll() is not None or time.monotonic() > deadline:
            x.kill()
            skip("the X server did not start")
        try:
            number += os.read(read_end, 16)
        except BlockingIOError:
            time.sleep(POLL)
    os.close(read_end)
    return x, ":" + number.decode().strip()


def find(root, name, role=None, limit_depth=40):
    """The first shown node under root with that name (and role), depth first."""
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


def find_prefix(root, prefix):
    """The first node under root whose name starts with prefix (a reading: its caption)."""
    stack = [root]
    while stack:
        node = stack.pop()
        try:
            if node is None:
                continue
            if node.name.startswith(prefix):
                return node
            stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        except Exception:
            continue
    return None


def find_role(root, role):
    """The first node under root with that role."""
    stack = [root]
    while stack:
        node = stack.pop()
        try:
            if node is None:
                continue
            if node.getRoleName() == role:
                return node
            stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        except Exception:
            continue
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    index = names.index("press") if "press" in names else 0
    if not action.doAction(index):
        fail(f"the '{node.name}' action was refused")


def main():
    if len(sys.argv) != 2:
        fail("usage: atspi_e2e.py PATH/TO/vesk_scope")
    program = sys.argv[1]
    if not os.access(program, os.X_OK):
        fail(f"{program} is not a program")
    if os.environ.get(INNER) != "1":
        enter_private_session()
    launcher = bus_launcher()
    if not launcher:
        skip("at-spi-bus-launcher not found (at-spi2-core)")
    try:
        import pyatspi
    except ImportError:
        skip("python3-pyatspi not installed")

    children = []
    try:
        x, display = start_x()
        children.append(x)
        os.environ["DISPLAY"] = display
        bus = subprocess.Popen([launcher, "--launch-immediately"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        children.append(bus)
        desktop = None
        deadline = time.monotonic() + 15
        while desktop is None:
            try:
                desktop = pyatspi.Registry.getDesktop(0)
                desktop.childCount  # the registry answers
            except Exception:
                desktop = None
                if bus.poll() is not None or time.monotonic() > deadline:
                    skip("the AT-SPI bus did not start")
                time.sleep(POLL)

        config = tempfile.mkdtemp(prefix="vesk-atspi-")
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1", XDG_CONFIG_HOME=config, XDG_DATA_HOME=config)
        env.pop("WAYLAND_DISPLAY", None)
        app_process = subprocess.Popen([program], env=env)
        children.append(app_process)

        def application():
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == app_process.pid:
                    return app
            return None

        app = wait_for("the program on the AT-SPI bus", application, 30)

        demo = wait_for("the 'Demo Mode' button", lambda: find(app, "Demo Mode", "push button"), 30)
        press(demo)

        run = wait_for("the control bar's 'Run / stop' button",
                       lambda: find(app, "Run / stop", "push button"), 30)
        wait_for("the scope running", lambda: "running" in run.description, 10)
        press(run)
        wait_for("the scope paused", lambda: "paused" in run.description, 10)
        press(run)
        wait_for("the scope running again", lambda: "running" in run.description, 10)

        # The time base from the keyboard: what a user without a pointer does, and what the
        # screen reader must then be able to read.
        def text_of(node):
            try:
                return node.queryText().getText(0, -1)
            except Exception:
                return ""

        readout = wait_for("the scale read-out", lambda: find_prefix(app, "Scale "), 10)
        before = wait_for("the read-out's time base", lambda: text_of(readout), 10)
        if not shutil.which("xdotool"):
            fail("xdotool not found")
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                 "Vesk Scope"], capture_output=True, text=True, timeout=15)
        ids = window.stdout.split()
        if not ids:
            fail("no program window for the keys")
        # No window manager here: the window gets the keyboard by being given the X focus.
        subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]], timeout=15)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+Right"], timeout=15)
        after = wait_for("the read-out showing another time base",
                         lambda: (lambda t: t if t and t != before else None)(text_of(readout)),
                         10)
        said = wait_for("the announcement of the new time base",
                        lambda: (lambda n: n if n and n.name.startswith("Time base:") else None)(
                            find_role(app, "notification")), 10).name
        if readout.name != "Scale " + after:
            fail(f"the read-out is named '{readout.name}', not by its scales '{after}'")
        new_base = said.split(":", 1)[1].strip()
        if new_base.split("/")[0] not in after:
            fail(f"the read-out '{after}' does not show the announced '{said}'")
        print(f"atspi-e2e: Ctrl+Right: '{before}' -> '{after}'; announced '{said}'")

        multimeter = find(app, "Multimeter", "push button")
        if multimeter is None:
            fail("no 'Multimeter' button")
        press(multimeter)

        def reading():
            """The text of the node named 'CH1 Voltage' that has one (its caption has none)."""
            stack = [app]
            while stack:
                node = stack.pop()
                if node is None:
                    continue
                if node.name.startswith("CH1 Voltage "):
                    try:
                        text = node.queryText().getText(0, -1)
                    except NotImplementedError:
                        text = ""
                    if text.strip():
                        return text
                stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))
            return None

        value = wait_for("a multimeter reading", reading, 30)
        if not any(unit in value for unit in ("V", "mV")):
            fail(f"the reading '{value}' has no unit")
        print(f"atspi-e2e: read 'CH1 Voltage' = '{value}' through AT-SPI")
        print("atspi-e2e: PASS")
        return 0
    finally:
        for child in reversed(children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    child.kill()


if __name__ == "__main__":
    sys.exit(main())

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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (Desktop, Outcome, application, fail, find, say,  # noqa: E402
                             wait_for)

Outcome.prefix = "atspi-e2e"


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


def find_role(root, role, name_prefix=""):
    """The first node under root with that role (and a name that starts so)."""
    stack = [root]
    while stack:
        node = stack.pop()
        try:
            if node is None:
                continue
            if node.getRoleName() == role and node.name.startswith(name_prefix):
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
    desktop = Desktop("atspi")
    try:
        desktop.private_home()
        desktop.start_x()
        registry = desktop.start_bus()
        app_process = desktop.start_program(program)
        app = wait_for("the program on the AT-SPI bus",
                       lambda: application(registry, app_process.pid), 30)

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
                                 "Vesk Scope"], capture_output=True, text=True, timeout=15,
                                env=desktop.env)
        ids = window.stdout.split()
        if not ids:
            fail("no program window for the keys")
        # No window manager here: the window gets the keyboard by being given the X focus.
        subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]], timeout=15, env=desktop.env)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+Right"], timeout=15,
                       env=desktop.env)
        after = wait_for("the read-out showing another time base",
                         lambda: (lambda t: t if t and t != before else None)(text_of(readout)),
                         10)
        # The window's notifications are told in turn: the one that tells it.
        said = wait_for("the announcement of the new time base",
                        lambda: find_role(app, "notification", "Time base:"), 10).name
        if readout.name != "Scale " + after:
            fail(f"the read-out is named '{readout.name}', not by its scales '{after}'")
        new_base = said.split(":", 1)[1].strip()
        if new_base.split("/")[0] not in after:
            fail(f"the read-out '{after}' does not show the announced '{said}'")
        say(f"Ctrl+Right: '{before}' -> '{after}'; announced '{said}'")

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
        say(f"read 'CH1 Voltage' = '{value}' through AT-SPI")
        say("PASS")
        return 0
    finally:
        desktop.stop()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The program as a blind user hears it: Orca, the screen reader, under a virtual X server.

A private desktop (Xvfb, a private session bus, the AT-SPI bus, openbox), speech-dispatcher
writing each utterance to a file, and Orca with its debug file written line by line, so that
each step waits until Orca has said a phrase. The program is driven by keys alone (xdotool), as
a user without a pointer drives it.

Usage: orca_e2e.py PATH/TO/vesk_scope
Exits 0 on success, 1 on a failure, 77 when Orca or its desktop cannot be started (skipped).
Every wait polls a phrase every 50 ms up to a limit; nothing sleeps for a fixed time.
"""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (Desktop, Outcome, application, fail, say, skip,  # noqa: E402
                             wait_for)

Outcome.prefix = "orca-e2e"


class Orca:
    """Orca with speech-dispatcher writing what it would speak to a file."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.log = os.path.join(desktop.home, "orca-debug.log")
        self.spoken_file = os.path.join(desktop.home, "spoken.txt")
        self.heard = 0  # utterances already matched by a step

    def configure_speech(self):
        config = os.path.join(self.desktop.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"), exist_ok=True)
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('AddModule "filelog" "sd_generic" "filelog.conf"\n'
                    'DefaultModule filelog\n'
                    'DefaultLanguage "en"\n'
                    # Nothing is played: without a sound server the default output stops the
                    # module from loading.
                    'AudioOutputMethod "libao"\n')
        with open(os.path.join(config, "modules", "filelog.conf"), "w") as f:
            f.write("GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> "
                    f"{self.spoken_file}\"\n"
                    'GenericCmdDependency "printf"\n'
                    'GenericLanguage "en" "en" "utf-8"\n'
                    'AddVoice "en" "MALE1" "en"\n')

    def line_buffered_orca(self):
        """A copy of the orca launcher that writes its debug file line by line.

        The copy keeps its process name and does not look for other Orcas of the same user: the
        launcher refuses to start beside one (found by that name), and this Orca reads its own
        bus and display only, whatever else runs on the machine."""
        with open(shutil.which("orca")) as f:
            source = f.read()
        changes = {
            "open(args.debug_file, 'w')": "open(args.debug_file, 'w', buffering=1)",
            "    setProcessName('orca')\n": "",
            "    if otherOrcas():\n        print(messages.CLI_OTHER_ORCAS_ERROR)":
                "    if False:\n        print(messages.CLI_OTHER_ORCAS_ERROR)",
        }
        for old, new in changes.items():
            if old not in source:
                skip("this orca launcher is not the one the test knows")
            source = source.replace(old, new)
        path = os.path.join(self.desktop.home, "orca-line-buffered")
        with open(path, "w") as f:
            f.write(source)
        os.chmod(path, 0o755)
        return path

    def start(self):
        if not shutil.which("orca"):
            skip("orca not installed")
        if not shutil.which("speech-dispatcher"):
            skip("speech-dispatcher not installed")
        self.configure_speech()
        self.desktop.start(["speech-dispatcher", "--run-single", "--timeout", "0"])
        orca = self.desktop.start(["/usr/bin/python3", self.line_buffered_orca(),
                                   f"--debug-file={self.log}"])
        # Orca is ready when it has said that it is running, through speech-dispatcher.
        deadline = time.monotonic() + 60
        while not self.utterances():
            if orca.poll() is not None or time.monotonic() > deadline:
                skip("Orca did not start")
            time.sleep(0.05)
        self.heard = len(self.utterances())

    def utterances(self):
        """Everything Orca has spoken so far, in order."""
        try:
            with open(self.log, errors="replace") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        out = []
        for line in lines:
            # SPEECH OUTPUT: 'text'{'established': False} (or [{...}] for flat review)
            match = re.search(r"SPEECH OUTPUT: '(.*)'\s*\[?\{", line)
            if match and match.group(1).strip():
                out.append(match.group(1))
        return out

    def hear(self, what, pattern, limit=20):
        """Waits until Orca says something matching pattern after the last phrase heard."""
        regex = re.compile(pattern)

        def said():
            spoken = self.utterances()
            for i in range(self.heard, len(spoken)):
                if regex.search(spoken[i]):
                    return i + 1, spoken[i]
            return None

        try:
            index, phrase = wait_for(what, said, limit)
        except SystemExit:
            say("Orca said since the last step: " + " | ".join(self.utterances()[self.heard:]))
            raise
        say(f"{what}: Orca said '{phrase}'")
        self.heard = index
        return phrase

    def mark(self):
        """What comes after this is the next step's."""
        self.heard = len(self.utterances())


def key(desktop, *keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=desktop.env, check=True,
                   timeout=15)


def type_text(desktop, text):
    subprocess.run(["xdotool", "type", "--clearmodifiers", text], env=desktop.env, check=True,
                   timeout=15)


def is_key_echo(utterance):
    """Orca echoes each key it sees ("tab ", "space ", "left control ")."""
    return utterance.endswith(" ") and len(utterance.split()) <= 2


def tab_to(desktop, orca, what, pattern, limit=30):
    """Presses Tab until Orca names the control wanted. After each Tab it waits until Orca has
    said something and then been quiet for a moment: one Tab can be spoken in more than one
    phrase, and a phrase that comes late must not be taken for the next Tab's."""
    regex = re.compile(pattern)
    for _ in range(limit):
        orca.mark()
        key(desktop, "Tab")
        deadline = time.monotonic() + 5
        new, quiet_since = [], None
        while time.monotonic() < deadline:
            now = [u for u in orca.utterances()[orca.heard:] if not is_key_echo(u)]
            if now != new:
                new, quiet_since = now, time.monotonic()
            elif new and time.monotonic() - quiet_since >= 0.4:
                break
            time.sleep(0.05)
        if any(regex.search(u) for u in new):
            say(f"Tab to {what}: Orca said '{' | '.join(new)}'")
            orca.mark()
            return
    fail(f"Tab never reached {what}")


def main():
    if len(sys.argv) != 2:
        fail("usage: orca_e2e.py PATH/TO/vesk_scope")
    program = sys.argv[1]
    if not os.access(program, os.X_OK):
        fail(f"{program} is not a program")
    for tool in ("xdotool", "openbox"):
        if not shutil.which(tool):
            skip(f"{tool} not found")

    desktop = Desktop("orca")
    try:
        desktop.private_home()
        desktop.start_x()
        desktop.start_bus()
        desktop.start(["openbox"])
        orca = Orca(desktop)
        orca.start()
        app_process = desktop.start_program(program)
        wait_for("the program on the AT-SPI bus",
                 lambda: application(desktop_root(), app_process.pid), 30)
        orca.hear("the window", r"^Vesk Scope frame", 30)

        # The demo, by keyboard: Tab goes round the connection panel to Demo Mode.
        tab_to(desktop, orca, "Demo Mode", r"^Demo Mode push button")
        key(desktop, "space")
        orca.hear("the oscilloscope screen's first control", r"push button", 30)
        # Space presses the focused button, so run/stop is pressed from its own button.
        tab_to(desktop, orca, "Run / stop", r"^Run / stop push button")

        # Run and stop (Space: running -> one shot, which stops when it has its frame ->
        # running): the button's new state is spoken wherever the focus is.
        key(desktop, "space")
        orca.hear("run/stop pressed", r"Run / stop: single shot")
        orca.hear("the single shot done", r"Run / stop: paused")
        key(desktop, "space")
        orca.hear("run/stop pressed again", r"Run / stop: running")

        # The multimeter: its first reading takes the focus and is spoken with its value.
        key(desktop, "v")
        orca.hear("the multimeter's reading", r"^CH1 Voltage -?\d+\.\d+ m?V label", 30)

        # A recording: the save dialog by keyboard, then Stop, then the notice.
        tab_to(desktop, orca, "Record", r"^Record readings push button")
        key(desktop, "Return")
        orca.hear("the save dialog's file name", r"File name", 30)
        key(desktop, "Return")
        orca.hear("the recording's Stop button", r"^Stop recording push button", 30)
        key(desktop, "Return")
        orca.hear("the notice of the stopped recording", r"Recording stopped: \d+ rows? kept", 30)

        # Esc: the DC view goes back to the chart, where the time base steps by key.
        key(desktop, "Escape")
        orca.hear("back on the chart", r"Multimeter: off|Show or hide buttons", 30)
        key(desktop, "ctrl+Right")
        orca.hear("the new time base", r"Time base: \d+ ?[mu]?s/div", 30)

        # Esc on the bare chart asks first; Esc again keeps the device.
        key(desktop, "Escape")
        orca.hear("the question before disconnecting", r"Disconnect from demo\?", 30)
        key(desktop, "Escape")
        orca.hear("back on the oscilloscope", r"^Show or hide buttons push button", 30)
        say("PASS")
        return 0
    finally:
        desktop.stop()


def desktop_root():
    import pyatspi
    return pyatspi.Registry.getDesktop(0)


if __name__ == "__main__":
    sys.exit(main())

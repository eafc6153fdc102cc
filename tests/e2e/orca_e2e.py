#!/usr/bin/python3
"""The program as a blind user hears it: Orca, the screen reader, under a virtual X server.

A private desktop (Xvfb, a private session bus, the AT-SPI bus, openbox), speech-dispatcher
writing each utterance to a file, and Orca with its debug file written line by line, so that
each step waits until Orca has said a phrase. The program is driven by keys alone (xdotool), as
a user without a pointer drives it.

Usage: orca_e2e.py demo PATH/TO/vesk_scope
       orca_e2e.py emulator PATH/TO/vesk_scope PATH/TO/vesk_device_emulator
The first drives the demo device; the second the device emulator (a firmware with the arbitrary
editor and the piano), reached by typing its address.
Exits 0 on success, 1 on a failure, 77 when Orca or its desktop cannot be started (skipped).
Every wait polls a phrase every 50 ms up to a limit; nothing sleeps for a fixed time, but for
the few seconds in which the test counts how often a changing reading is spoken.
"""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import (Desktop, Outcome, application, fail, find, say,  # noqa: E402
                             skip, wait_for)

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

    def timed_utterances(self):
        """Everything Orca has spoken so far, in order, each with the second of the day at which
        Orca spoke it (from its log)."""
        try:
            with open(self.log, errors="replace") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        out = []
        for line in lines:
            # 19:35:48.395923 - SPEECH OUTPUT: 'text'{'established': False} (or [{...}] for
            # flat review)
            match = re.search(r"^(?:(\d+):(\d+):(\d+\.\d+) - )?SPEECH OUTPUT: '(.*)'\s*\[?\{",
                              line)
            if match and match.group(4).strip():
                hours, minutes, seconds = match.group(1, 2, 3)
                at = (int(hours) * 3600 + int(minutes) * 60 + float(seconds)) if hours else None
                out.append((at, match.group(4)))
        return out

    def utterances(self):
        """Everything Orca has spoken so far, in order."""
        return [text for _, text in self.timed_utterances()]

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

    def idle(self, quiet=0.3, limit=20):
        """Waits until Orca has written nothing to its debug file for a moment: it has done with
        the events it had (it writes lines for each one as it reads it)."""
        last = {"size": -1, "since": time.monotonic()}

        def still():
            size = os.path.getsize(self.log)
            if size != last["size"]:
                last.update(size=size, since=time.monotonic())
            return time.monotonic() - last["since"] >= quiet

        wait_for("Orca idle", still, limit)

    def mark(self):
        """What comes after this is the next step's."""
        self.heard = len(self.utterances())


def key(desktop, *keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=desktop.env, check=True,
                   timeout=15)


def type_text(desktop, text):
    subprocess.run(["xdotool", "type", "--clearmodifiers", text], env=desktop.env, check=True,
                   timeout=15)


def keywise(desktop, orca, keys):
    """Presses the keys one at a time, each once Orca has echoed the one before and is idle."""
    for each in keys:
        orca.mark()
        each()
        wait_for("Orca's echo of a key", lambda: orca.utterances()[orca.heard:], 20)
        orca.idle()
    orca.mark()


def replace_text(desktop, orca, field, text):
    """Replaces what the focused text field holds, as a user does: End, BackSpace over it, then the
    new text, a key at a time. Typing over the selected text instead stalled Orca on reading the
    selection that went (for 30 s, the keys after it lost), and so did keys that came faster
    than Orca read them."""
    key(desktop, "End")
    orca.idle()
    held = len(field().queryText().getText(0, -1))
    keywise(desktop, orca, [lambda: key(desktop, "BackSpace")] * held)
    keywise(desktop, orca, [lambda c=c: type_text(desktop, c) for c in text])


def is_key_echo(utterance):
    """Orca echoes each key it sees ("tab ", "space ", "left control ")."""
    return utterance.endswith(" ") and len(utterance.split()) <= 2


def tab_to(desktop, orca, what, pattern, limit=30):
    """Presses Tab until Orca names the control wanted, and gives what Orca said of it. After
    each Tab it waits until Orca has said something and then been quiet for a moment: one Tab
    can be spoken in more than one phrase, and a phrase that comes late must not be taken for
    the next Tab's."""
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
            return new
    fail(f"Tab never reached {what}")


def reading_follows(orca, what, pattern, watch=5.0):
    """While a changing reading keeps the focus, Orca speaks its new values by the reading's
    name: the first within about two seconds of the focus, then at most about once a second.
    The pattern's group is the value; the phrase last heard is the focus on the reading."""
    regex = re.compile(pattern)
    spoken = orca.timed_utterances()
    focused_at, focused = spoken[orca.heard - 1]
    if not regex.search(focused):
        fail(f"{what}: the focus phrase '{focused}' does not match {pattern}")

    def new_value():
        for at, text in orca.timed_utterances()[orca.heard:]:
            match = regex.search(text)
            if match and match.group(1) != regex.search(focused).group(1):
                return at, text
        return None

    first_at, first = wait_for(f"{what}: a new value spoken", new_value, 20)
    delay = first_at - focused_at
    say(f"{what}: Orca said '{first}' {delay:.1f} s after '{focused}'")
    if delay > 2.5:
        fail(f"{what}: the new value came {delay:.1f} s after the focus")

    # Counted over a few seconds of Orca's own clock: a reading that changes many times a second
    # is spoken about once a second.
    deadline = time.monotonic() + watch + 1
    while time.monotonic() < deadline:
        time.sleep(0.05)
    values = [(at, text) for at, text in orca.timed_utterances()[orca.heard:]
              if at is not None and first_at <= at < first_at + watch and regex.search(text)]
    say(f"{what}: in {watch:.0f} s Orca said " +
        " | ".join(f"+{at - first_at:.1f} s '{text}'" for at, text in values))
    if len(values) > watch * 1.5:
        fail(f"{what}: {len(values)} values in {watch:.0f} s, more than one a second")
    # Orca reads a change's value before it reads the name it speaks: a new reading between the
    # two is spoken twice, once late. Not a flood; what counts is that new values keep coming.
    if len({regex.search(text).group(1) for _, text in values}) < 2:
        fail(f"{what}: the reading fell silent ({len(values)} values in {watch:.0f} s)")
    orca.mark()


class Session:
    """The private desktop with Orca, and the program on it."""

    def __init__(self, program):
        if not os.access(program, os.X_OK):
            fail(f"{program} is not a program")
        for tool in ("xdotool", "openbox"):
            if not shutil.which(tool):
                skip(f"{tool} not found")
        self.program = program
        self.desktop = Desktop("orca")
        self.orca = None

    def start(self):
        desktop = self.desktop
        desktop.private_home()
        desktop.start_x()
        desktop.start_bus()
        desktop.start(["openbox"])
        self.orca = Orca(desktop)
        self.orca.start()

    def start_program(self):
        self.app_process = self.desktop.start_program(self.program)
        wait_for("the program on the AT-SPI bus", self.application, 30)
        self.orca.hear("the window", r"^Vesk Scope frame", 30)

    def application(self):
        return application(desktop_root(), self.app_process.pid)


def demo(session):
    desktop, orca = session.desktop, session.orca
    session.start_program()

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

    # The multimeter: its first reading takes the focus and is spoken with its value, and its
    # new values while it keeps the focus.
    key(desktop, "v")
    orca.hear("the multimeter's reading", r"^CH1 Voltage -?\d+\.\d+ m?V label", 30)
    reading_follows(orca, "the focused reading", r"^CH1 Voltage (-?\d+\.\d+ m?V) label")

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


def start_emulator(desktop, emulator):
    """The device emulator on free ports, ended with the desktop; returns its HTTP port."""
    if not os.access(emulator, os.X_OK):
        fail(f"{emulator} is not a program")
    out = os.path.join(desktop.home, "emulator.out")
    with open(out, "w") as f:
        desktop.start([emulator, "--port", "0", "--udp-port", "0", "--no-announce",
                       "--firmware", "2.2.0", "--log", os.path.join(desktop.home, "requests.log")],
                      stdout=f, stderr=subprocess.STDOUT)

    def port():
        with open(out) as f:
            found = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", f.read())
        return found and found.group(1)

    return wait_for("the emulator listening", port, 30)


def emulator(session, emulator_program):
    desktop, orca = session.desktop, session.orca
    port = start_emulator(desktop, emulator_program)
    session.start_program()

    # The emulator, by typing its address on the connection screen.
    tab_to(desktop, orca, "the address field", r"^Device address text")
    address = f"127.0.0.1:{port}"

    def field():
        return find(session.application(), "Device address", "text")

    replace_text(desktop, orca, field, address)
    wait_for(f"{address} in the address field",
             lambda: field().queryText().getText(0, -1) == address, 20)
    key(desktop, "Return")
    orca.hear("the oscilloscope screen's first control", r"^Show or hide buttons push button", 30)

    # The generator opens with the focus on its first waveform; the arrows walk the waveforms,
    # Enter chooses one, and the device plays it.
    key(desktop, "g")
    orca.hear("the generator's first waveform", r"^Sine check box", 30)
    key(desktop, "Right")
    orca.hear("the next waveform", r"^Triangle check box")
    key(desktop, "Right")
    orca.hear("the square waveform", r"^Square check box not checked")
    key(desktop, "Return")
    orca.hear("Square chosen", r"^checked\.?$|^Square check box checked")
    # The emulator's log of requests: square is waveform 2 on the wire.
    wait_for("the device playing a square wave",
             lambda: re.search(r'"path":"/api/v1/generator/waveform","[^\n]*"query":"value=2"',
                               read(desktop, "requests.log")), 20)

    # The arbitrary editor: Shift+Enter on the ARB button is its long press.
    key(desktop, "Right")
    key(desktop, "Right")
    orca.hear("the ARB button", r"^Arbitrary waveform push button")
    key(desktop, "shift+Return")
    orca.hear("the arbitrary editor's heading", r"^Arbitrary Waveform \S+ Arb1 panel", 30)
    orca.hear("the arbitrary editor's first control", r"^Back push button", 30)
    # The gesture modes are read with their state (after the role, in a phrase of its own), and
    # a new one is heard.
    said = tab_to(desktop, orca, "Free draw", r"^Free draw push button")
    if not re.search(r"^Free draw push button.*\bselected\b", " | ".join(said)):
        fail("Free draw was read without its state")
    said = tab_to(desktop, orca, "Point edit", r"^Point edit push button")
    if not re.search(r"^Point edit push button.*\boff\b", " | ".join(said)):
        fail("Point edit was read without its state")
    key(desktop, "space")
    orca.hear("Point edit chosen", r"Free draw: off, Point edit: selected")
    key(desktop, "Escape")
    orca.hear("back on the ARB button", r"^Arbitrary waveform push button", 30)

    # The frequency controls: no container is spoken as Tab enters them (a stack of pages was
    # "layered pane").
    said = tab_to(desktop, orca, "the frequency controls", r"^Lower Frequency push button")
    if any("layered pane" in u for u in said):
        fail("a layered pane was spoken on the way into the frequency controls")
    # The frequency step: read by its label with its entry, and a new entry heard.
    said = tab_to(desktop, orca, "the frequency step", r"^Frequency step combo box")
    if not any(re.search(r"^1 Hz", u) for u in said):
        fail("the frequency step was read without its entry")
    key(desktop, "Down")
    orca.hear("the next step", r"Frequency step: 10 Hz")
    # The slider is read in hertz, and a new value with its unit.
    tab_to(desktop, orca, "the frequency slider", r"^Frequency slider [\d.]+ k?Hz slider")
    key(desktop, "Page_Up")
    orca.hear("the slider's new value", r"Frequency slider: [\d.]+ k?Hz")
    key(desktop, "Escape")
    orca.hear("the generator closed", r"^Show or hide buttons push button", 30)

    # The piano: Shift+Enter on "XY and spectrum" is its long press; Left and Right choose a key.
    tab_to(desktop, orca, "XY and spectrum", r"^XY and spectrum push button")
    key(desktop, "shift+Return")
    orca.hear("the piano's heading", r"^Piano Mode panel", 30)
    orca.hear("the piano's first control", r"^Back push button", 30)
    tab_to(desktop, orca, "the piano's keys", r"^C4 push button")
    key(desktop, "Right")
    orca.hear("the next key", r"^C#4 push button")
    key(desktop, "Left")
    orca.hear("the key before", r"^C4 push button")

    # Back on the oscilloscope, the time base steps by key.
    key(desktop, "Escape")
    orca.hear("back on the oscilloscope", r"^XY and spectrum push button", 30)
    key(desktop, "ctrl+Right")
    orca.hear("the new time base", r"Time base: \d+ ?[mu]?s/div", 30)


def read(desktop, name):
    try:
        with open(os.path.join(desktop.home, name), errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def main():
    args = sys.argv[1:]
    if not (args[:1] == ["demo"] and len(args) == 2) and \
            not (args[:1] == ["emulator"] and len(args) == 3):
        fail("usage: orca_e2e.py demo PATH/TO/vesk_scope | "
             "orca_e2e.py emulator PATH/TO/vesk_scope PATH/TO/vesk_device_emulator")
    session = Session(args[1])
    try:
        session.start()
        if args[0] == "demo":
            demo(session)
        else:
            emulator(session, args[2])
        say("PASS")
        return 0
    finally:
        session.desktop.stop()


def desktop_root():
    import pyatspi
    return pyatspi.Registry.getDesktop(0)


if __name__ == "__main__":
    sys.exit(main())

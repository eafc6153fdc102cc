#!/usr/bin/python3
"""Remote control as other people's clients use it, against the device emulator.

Starts the emulator on free ports, with an RC low-pass of 1 kHz between its generator and CH2,
and `vesk_cli scpi` on a free port for it, then drives the server with PyVISA's pure-Python
backend over TCPIP::127.0.0.1::PORT::SOCKET: the identity, a time base, a measurement of the
generator's signal looped back into the inputs, a waveform as an IEEE 488.2 block of float32, the
generator and its limits, the error queue, a frequency-response sweep of the low-pass. Then lxi
sends *IDN? over raw TCP. Last, the server is interrupted in the middle of a sweep and must give
the device its settings back before it ends, as `vesk_cli status` reads them.

Usage: scpi_e2e.py PATH/TO/vesk_device_emulator PATH/TO/vesk_cli
Exits 0 on success, 1 on a failure. Every wait polls with a limit; nothing sleeps a fixed time.
"""

import math
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyvisa


def fail(why):
    print(f"scpi-e2e: {why}")
    sys.exit(1)


def read_line_matching(process, stream, pattern, limit=10.0):
    """The first match of pattern in the process's output lines, waiting at most limit seconds."""
    deadline = time.monotonic() + limit
    seen = []
    while time.monotonic() < deadline:
        ready, _, _ = select.select([stream], [], [], 0.1)
        if not ready:
            if process.poll() is not None:
                break
            continue
        line = stream.readline()
        if not line:
            break
        seen.append(line.rstrip())
        found = re.search(pattern, line)
        if found:
            return found
    fail(f"no line matching {pattern!r}; saw {seen}")


def check(condition, what):
    if not condition:
        fail(what)
    print(f"scpi-e2e: ok: {what}")


def lowpass(hertz):
    """Gain in dB and phase in degrees of the emulator's RC low-pass of 1 kHz."""
    x = hertz / 1000
    return -10 * math.log10(1 + x * x), -math.degrees(math.atan(x))


def check_sweep(data, frequencies):
    values = [float(v) for v in data.split(",")]
    check(len(values) == 6 * len(frequencies), f"six values a point: {len(values)}")
    for k, expected in enumerate(frequencies):
        hertz, gain, phase, gain_sd, phase_sd, flags = values[6 * k:6 * k + 6]
        exact_gain, exact_phase = lowpass(hertz)
        check(abs(hertz - expected) < 1e-3 * expected and abs(gain - exact_gain) < 0.2 and
              abs(phase - exact_phase) < 2 and 0 <= gain_sd < 0.1 and 0 <= phase_sd < 1 and
              flags == 0,
              f"point {k + 1}: {hertz:.1f} Hz {gain:.2f} dB {phase:.1f} deg, the low-pass's "
              f"{exact_gain:.2f} dB {exact_phase:.1f} deg")


def main():
    emulator_path, cli_path = sys.argv[1], sys.argv[2]
    emulator = subprocess.Popen(
        [emulator_path, "--port", "0", "--udp-port", "0", "--no-announce",
         "--circuit", "rc-lowpass:1000"],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    server = None
    # A data folder of the test's own: the server corrects its sweeps by the through calibration
    # kept in the window's data folder, and must not read the user's.
    data_home = tempfile.mkdtemp(prefix="scpi-e2e-")
    try:
        device_port = read_line_matching(emulator, emulator.stdout,
                                         r"listening on http://127\.0\.0\.1:(\d+)/").group(1)
        device = f"127.0.0.1:{device_port}"
        server = subprocess.Popen(
            [cli_path, "--device", device, "scpi", "--listen", "127.0.0.1:0"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
            env=dict(os.environ, XDG_DATA_HOME=data_home))
        port = read_line_matching(server, server.stderr, r"listening on 127\.0\.0\.1:(\d+)").group(1)

        manager = pyvisa.ResourceManager("@py")
        scope = manager.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET",
                                      read_termination="\n", write_termination="\n", timeout=15000)
        identity = scope.query("*IDN?")
        check(re.fullmatch(r"Vesk,Vesk Scope,VESK-EMU-0001,2\.2\.0/\S+", identity),
              f"*IDN? names the emulated device: {identity}")

        scope.write(":TIMebase:SCALe 1e-3")
        check(scope.query(":TIM:SCAL?") == "1.000000E-03", "the time base is set")
        scope.write(":TIM:SCAL 400us")

        scope.write(":SOURce:FUNCtion SQUare;:SOURce:FREQuency 2000")
        check(scope.query(":SOUR:FUNC?;:SOUR:FREQ?") == "SQU;2.000000E+03", "the generator is set")
        frequency = float(scope.query(":MEASure:FREQuency? CHAN1"))
        check(abs(frequency - 2000) < 40, f"the measured frequency follows it: {frequency}")
        duty = float(scope.query(":MEAS:PDUT?"))
        check(40 < duty < 60, f"a square wave's duty cycle: {duty}")

        scope.write(":WAVeform:SOURce CHAN1;:WAVeform:FORMat REAL")
        volts = scope.query_binary_values(":WAVeform:DATA?", datatype="f", is_big_endian=False,
                                          header_fmt="ieee", expect_termination=True)
        check(len(volts) == 512, f"a block of 512 volts: {len(volts)}")
        check(max(volts) - min(volts) > 1, "the block holds the square wave")
        increment = float(scope.query(":WAV:XINC?"))
        check(abs(increment - 40e-6) < 1e-9, f"the sample interval: {increment}")

        scope.write(":SOUR:FREQ 20000")
        error = scope.query(":SYSTem:ERRor?")
        check(error.startswith('-222,"Data out of range'), f"a frequency past the limit: {error}")
        check(scope.query(":SOUR:FREQ?") == "2.000000E+03", "and it changed nothing")
        check(scope.query(":SYST:ERR?") == '0,"No error"', "the queue is empty again")
        check(scope.query("*RST;*OPC?") == "1", "reset")
        check(scope.query(":SOUR:FUNC?;:TIM:SCAL?") == "SIN;4.000000E-04", "reset's settings")

        scope.write(":FRESponse:STARt 100;:FRESponse:STOP 5000;:FRESponse:POINts 5")
        check(scope.query(":FRES:STAR?;:FRES:STOP?;:FRES:POIN?;:FRES:AVER?") ==
              "1.000000E+02;5.000000E+03;5;1", "the sweep's settings")
        check(scope.query(":FRESponse:CALibrate?") == "0", "no through calibration is kept")
        scope.write(":FRESponse:RUN")
        scope.timeout = 60000
        check(scope.query("*OPC?") == "1", "the sweep has ended")
        scope.timeout = 15000
        check_sweep(scope.query(":FRESponse:DATA?"),
                    [100 * 50 ** (k / 4) for k in range(5)])
        check(scope.query(":SYST:ERR?") == '0,"No error"', "the sweep left no error")
        scope.close()

        lxi = subprocess.run(["lxi", "scpi", "--address", "127.0.0.1", "--port", port, "--raw",
                              "*IDN?"], capture_output=True, text=True, timeout=30)
        check(lxi.returncode == 0 and "Vesk,Vesk Scope,VESK-EMU-0001" in lxi.stdout,
              f"lxi reads the identity: {lxi.stdout.strip()} {lxi.stderr.strip()}")

        # Ctrl+C in the middle of a sweep: the device gets back what it had before the sweep.
        scope = manager.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET",
                                      read_termination="\n", write_termination="\n", timeout=15000)
        scope.write(":SOUR:FUNC TRI;:SOUR:FREQ 250;:TIM:SCAL 2e-3;:CHAN2:SCAL 2;:CHAN2:DISP OFF")
        check(scope.query("*OPC?") == "1", "settings that are none of a sweep's")
        before = subprocess.run([cli_path, "--device", device, "status"], capture_output=True,
                                text=True, timeout=30)
        check(before.returncode == 0 and "triangle" in before.stdout.lower(),
              f"the device has them: {before.stdout.strip()} {before.stderr.strip()}")
        scope.write(":FRES:STAR 10;:FRES:STOP 10000;:FRES:POIN 200;:FRES:RUN")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and scope.query(":FRES:DATA?").count(",") < 11:
            pass
        check(time.monotonic() < deadline, "the sweep has measured a few points")
        server.send_signal(signal.SIGINT)
        try:
            server.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail("the server did not end within 30 s of Ctrl+C")
        said = server.stderr.read()
        check(server.returncode == 0 and "stopped" in said,
              f"the server ended cleanly: {server.returncode} {said.strip()}")
        scope.close()
        after = subprocess.run([cli_path, "--device", device, "status"], capture_output=True,
                               text=True, timeout=30)
        check(after.returncode == 0 and after.stdout == before.stdout,
              f"the settings are back: {after.stdout.strip()} {after.stderr.strip()}")
    finally:
        for process in (server, emulator):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(data_home, ignore_errors=True)
    if server.returncode != 0:
        fail(f"the server ended with {server.returncode}")
    print("scpi-e2e: passed")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The colours on a real terminal: grey on black while the program runs and the
terminal's own colours back when it ends, on every way out (a normal end, a stop at
the error gate, a failed write, a signal); none with NO_COLOR set and not empty
(no-color.org); no escape sequence at all on a dumb terminal (TERM=dumb)."""

import os
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

TAVIR = os.path.abspath(sys.argv[1])

SET_COLOURS = b"\x1b[0m\x1b[37;40m"
CLEAR = b"\x1b[2J\x1b[H"
RESET = b"\x1b[0m"

# (extra environment, what comes before the text, what comes after it)
TERMINALS = [
    ({"TERM": "xterm"}, SET_COLOURS + CLEAR, RESET),
    ({}, SET_COLOURS + CLEAR, RESET),                          # no TERM: escapes as ever
    ({"TERM": "xterm", "NO_COLOR": ""}, SET_COLOURS + CLEAR, RESET),  # empty: not set
    ({"TERM": "xterm", "NO_COLOR": "1"}, CLEAR, b""),
    ({"TERM": "dumb"}, b"", b""),
    ({"TERM": "dumb", "NO_COLOR": "yes"}, b"", b""),
]


def run(folder, args, environment, interrupt_after=None):
    """Runs tavir on a fresh terminal; with interrupt_after, sends SIGINT once that
    text has shown. Gives the exit status (or minus the signal) and the screen."""
    master, slave = os.openpty()
    proc = subprocess.Popen([TAVIR] + args, cwd=folder, stdin=subprocess.DEVNULL,
                            stdout=slave, stderr=slave, start_new_session=True,
                            env=dict(environment, PATH="/usr/bin:/bin"))
    screen = b""
    sent = False
    while True:
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                chunk = b""
            if chunk:
                screen += chunk
                if interrupt_after and not sent and interrupt_after in screen:
                    proc.send_signal(signal.SIGINT)
                    sent = True
                continue
        if proc.poll() is not None and not ready:
            break
    os.close(master)
    os.close(slave)
    return proc.wait(timeout=60), screen


def make_folder():
    folder = tempfile.mkdtemp(prefix="tavir-colours-")
    with open(os.path.join(folder, "INSTR.SET"), "wb") as f:
        f.write(b"NOP 00\r\n")
    with open(os.path.join(folder, "BAD.ASM"), "wb") as f:
        f.write(b"NOP X\r\n")
    # A label listing that no reader opens: the run waits at its create, at the end,
    # so that a signal sent once the first report shows comes while the run is alive,
    # however loaded the machine (a long source alone may end first).
    os.mkfifo(os.path.join(folder, "WAITS.LAB"))
    if os.geteuid() == 0:
        # A device that takes no byte (the kernel's full device, 1 7), made in the
        # test's own folder: no test names a real /dev entry as an output.
        os.mknod(os.path.join(folder, "full.dev"), 0o666 | stat.S_IFCHR, os.makedev(1, 7))
    return folder


# (what the run does, its parameters, the status it ends with, SIGINT after this text)
RUNS = [
    ("usage", [], 0, None),
    ("error gate", ["bad"], 1, None),
    ("failed write", ["bad", "-e", "full.dev"], 101, None),
    ("signal", ["bad", "-l", "WAITS.LAB"], -signal.SIGINT, b"Line 1"),
]


def main():
    folder = make_folder()
    failures = []
    try:
        for name, args, status, interrupt_after in RUNS:
            if "full.dev" in args and not os.path.lexists(os.path.join(folder, "full.dev")):
                print("skip  %s: the test's own full device needs root (mknod)" % name)
                continue
            texts = set()
            for environment, before, after in TERMINALS:
                where = "%s with %s" % (name, environment)
                got_status, screen = run(folder, args, environment, interrupt_after)
                if got_status != status:
                    failures.append("%s: status %d, not %d" % (where, got_status, status))
                if not (screen.startswith(before) and screen.endswith(after)):
                    failures.append("%s: %r ... %r" % (where, screen[:30], screen[-30:]))
                    continue
                text = screen[len(before):len(screen) - len(after)]
                if b"\x1b" in text:
                    failures.append("%s: an escape sequence in the text: %r" % (where, text))
                if interrupt_after is None:  # a signal cuts the text where it falls
                    texts.add(text)
            if len(texts) > 1:
                failures.append("%s: the text differs between terminals: %r" % (name, texts))
    finally:
        shutil.rmtree(folder)
    for failure in failures:
        print(failure)
    print("terminal colours: " + ("FAILED" if failures else "ok"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

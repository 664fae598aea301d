#!/usr/bin/env python3
"""The abort key, on a real terminal: a key pressed during a long assembly opens the
prompt; "n" goes on, "y" aborts; the terminal's mode is restored on every way out."""

import os
import select
import shutil
import stat
import subprocess
import sys
import tempfile
import termios
import time

TAVIR = os.path.abspath(sys.argv[1])
LINES = 400_000  # long enough that the key arrives while lines are being read


class EndedFirst(AssertionError):
    """The run ended before the text a key waits for: on a loaded machine the run may
    reach its end before the key, which then shows nothing."""


def read_until(fd, wanted, proc, seconds=60.0):
    seen = b""
    end = time.monotonic() + seconds
    while wanted not in seen:
        left = end - time.monotonic()
        if left <= 0:
            raise AssertionError(f"timed out waiting for {wanted!r}; saw {seen[-300:]!r}")
        ready, _, _ = select.select([fd], [], [], min(left, 0.2))
        # The test holds the terminal open, so the run's end shows no end of the screen.
        if not ready and proc.poll() is not None:
            raise EndedFirst(f"the run ended before {wanted!r}; saw {seen[-300:]!r}")
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
    return seen


def read_rest(fd, proc):
    seen = b""
    while True:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if chunk:
                seen += chunk
                continue
        if proc.poll() is not None and not ready:
            return seen


def run(folder, args, keys):
    """Runs tavir on a fresh terminal, sends each key once `after` text has shown."""
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    proc = subprocess.Popen([TAVIR] + args, cwd=folder, stdin=slave, stdout=slave,
                            stderr=slave, start_new_session=True, env={"PATH": "/usr/bin:/bin"})
    screen = b""
    for after, key in keys:
        screen += read_until(master, after, proc)
        os.write(master, key)
    screen += read_rest(master, proc)
    status = proc.wait(timeout=120)
    after = termios.tcgetattr(slave)
    os.close(master)
    os.close(slave)
    assert before == after, f"terminal mode not restored: {before} != {after}"
    return status, screen


def make_folder(lines=LINES):
    folder = tempfile.mkdtemp(prefix="tavir-pty-")
    with open(os.path.join(folder, "INSTR.SET"), "wb") as f:
        f.write(b"NOP 00\r\n")
    with open(os.path.join(folder, "LONG.ASM"), "wb") as f:
        f.write(b"NOP X\r\n")  # one error, so the error listing has something in it
        f.write(b"; a comment line\r\n" * lines)
        f.write(b"NOP\r\n")
    return folder


def run_with_keys(args, keys):
    """A run whose keys are typed while the long source is read, in a new folder; a
    run that ended before a key is tried again with a source twice as long, twice."""
    lines = LINES
    for attempt in range(3):
        folder = make_folder(lines)
        try:
            return (folder,) + run(folder, args, keys)
        except EndedFirst:
            shutil.rmtree(folder)
            if attempt == 2:
                raise
            print(f"  the run ended before its key; again with {2 * lines} lines")
            lines *= 2


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def main():
    first_error = b"Syntax error>>> NOP X    Line 1"
    prompt = b"Abort assembly(Y/N)?"

    folder, status, screen = run_with_keys(["long", "-e", "-w"],
                                           [(first_error, b" "), (prompt, b"n")])
    check(b"Abort assembly(Y/N)?N\r\n" in screen, f"no N after the prompt: {screen[-400:]!r}")
    check(b"   2 Errors detected" in screen, "assembly did not go on to its end")
    check(status == 1, f"status {status}")
    shutil.rmtree(folder)

    folder, status, screen = run_with_keys(["long", "-e", "-w"],
                                           [(first_error, b"x"), (prompt, b"qy")])
    check(b"Abort assembly(Y/N)?Y\r\n****TAVIR aborted*****\r\n" in screen,
          f"no abort message: {screen[-400:]!r}")
    check(b"Errors detected" not in screen, "the run went on after Y")
    check(status == 1, f"status {status}")
    with open(os.path.join(folder, "LONG.ERR"), "rb") as f:
        check(f.read() == b"Syntax error >>>X    Line 1\r\nSyntax error>>> NOP X    Line 1\r\n",
              "error listing does not hold the errors so far")
    names = sorted(os.listdir(folder))
    check(names == ["INSTR.SET", "LONG.ASM", "LONG.ERR", "LONG.WRK"], f"files left: {names}")
    with open(os.path.join(folder, "LONG.WRK"), "rb") as f:
        check(f.read().startswith(b"   1"), "work-file-named listing lacks the first line")
    shutil.rmtree(folder)

    # A fatal I/O error also gives the terminal back. The device that takes no byte
    # (the kernel's full device, 1 7) is made in the test's own folder, which needs
    # root: no test names a real /dev entry as an output.
    if os.geteuid() == 0:
        folder = make_folder()
        full = os.path.join(folder, "full.dev")
        os.mknod(full, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
        status, screen = run(folder, ["long", "-l", full], [])
        check(b"Fatal error 101: Disk write error." in screen, f"no fatal error: {screen[-300:]!r}")
        check(status == 101, f"status {status}")
        check(stat.S_ISCHR(os.lstat(full).st_mode), "the device was replaced")
        shutil.rmtree(folder)
    else:
        print("skip  a fatal I/O error: the test's own full device needs root (mknod)")
    print("pty abort key: ok")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A signal that ends a run of tavir or tavir-dis leaves no file cut short.

At every host file operation of a few runs of the fault-injection builds in turn, a
SIGINT, SIGTERM or SIGHUP arrives (TAVIR_SIGNAL_AT raises it just before the
operation): the process must end by that signal, leave every input as it was, keep
each output that was whole (closed) before it, and remove the temporary listing,
the error listing while it is open, and every output still being written. Then the
real program, paused at the abort prompt on a terminal, gets Ctrl-C, SIGTERM and
SIGHUP, and must also give the terminal its mode back; Ctrl-Z stops it with the
terminal's mode given back, until it goes on in the foreground in its raw mode again;
a run held at the open of a FIFO named as an output still ends at a signal, and the
FIFO stays, while a SIGCONT or SIGTSTP there leaves it waiting; a run that another job
has put in the background changes nothing of the terminal at a signal; and signals sent at random moments of a long run leave only outputs byte
for byte as a whole run writes them.

usage: signals_test.py TAVIR TAVIR_FAULTY TAVIR_DIS_FAULTY
"""

import concurrent.futures
import fcntl
import os
import random
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_sweep import (BAD_LINE, INPUTS, OLD_WORK_FILE, PROGRAM, WITH_DATA,  # noqa: E402
                         files_after, files_in, prepare, read_trace)

TAVIR, FAULTY, DIS_FAULTY = (os.path.abspath(p) for p in sys.argv[1:4])
TIMEOUT = 30
SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]
TEMPORARY = "PROG.TMP"
failures = []


def run(binary, folder, args, env):
    try:
        return subprocess.run([binary] + args, cwd=folder, env={"PATH": "/usr/bin:/bin", **env},
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None


class SignalSweep:
    """One run, traced once, then signalled before each of its operations."""

    def __init__(self, title, binary, args, inputs, old_files=None, env=None):
        self.title, self.binary, self.args = title, binary, args
        self.inputs, self.old_files, self.env = inputs, old_files or {}, env or {}

    def sweep(self, work):
        folder = os.path.join(work, "traced")
        os.mkdir(folder)
        prepare(folder, self.inputs, self.old_files)
        trace = os.path.join(work, "trace")
        done = run(self.binary, folder, self.args, {**self.env, "TAVIR_TRACE_FILE": trace})
        assert done is not None and done.stderr == b"" or self.binary == DIS_FAULTY, done
        self.ops = read_trace(trace)
        # What the whole run leaves: a file it closes and then deletes (a clean run's
        # error listing) is never left by a signal either.
        self.left_at_end = set(files_in(folder)) - set(self.inputs)
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
            list(pool.map(lambda n: self.check(work, n), range(1, len(self.ops) + 1)))
        print(f"{self.title}: a signal before each of {len(self.ops)} operations")

    def fail(self, n, text):
        kind, name, _ = self.ops[n - 1]
        failures.append(f"{self.title}, signal before operation {n} ({kind} {name}): {text}")

    def check(self, work, n):
        number = SIGNALS[n % len(SIGNALS)]
        folder = os.path.join(work, f"run{n}")
        os.mkdir(folder)
        prepare(folder, self.inputs, self.old_files)
        trace = os.path.join(work, f"trace{n}")
        done = run(self.binary, folder, self.args,
                   {**self.env, "TAVIR_SIGNAL_AT": str(n), "TAVIR_SIGNAL": str(int(number)),
                    "TAVIR_TRACE_FILE": trace})
        if done is None:
            return self.fail(n, "hangs")
        if done.returncode != -number:
            return self.fail(n, f"status {done.returncode}, wanted the end by {number.name}")
        if read_trace(trace) != self.ops[:n]:
            return self.fail(n, "the operations before the signal are not the traced run's")
        if self.binary == FAULTY and done.stderr:
            return self.fail(n, f"standard error {done.stderr[:500]!r}")
        left = files_in(folder)
        for name, data in self.inputs.items():
            if left.pop(name, None) != data:
                self.fail(n, f"input {name} changed")
        before = files_after(self.ops[:n - 1], self.old_files)
        wanted = {name: data for name, (data, closed) in before.items()
                  if closed and name != TEMPORARY and
                  (name in self.left_at_end or name in self.old_files)}
        if left != wanted:
            self.fail(n, f"files left {sorted(left)}, wanted {sorted(wanted)}"
                      + "".join(f"\n{name}: {left[name][:200]!r}" for name in left
                                if name in wanted and left[name] != wanted[name]))


DIS_SET = b"NOP 00\r\nJMP $ 04 2\r\nMOV A,# 23 2\r\nRET 83\r\nDB DATA\r\n"
DIS_IMAGE = bytes([0x23, 0x12, 0x04, 0x06, 0x00, 0x83, 0x00, 0x04, 0x00] * 200)

SWEEPS = [
    SignalSweep("tavir, clean run, all switches", FAULTY, ["prog", "-w", "-e", "-l", "-h", "-b"],
                INPUTS, {"PROG.WRK": OLD_WORK_FILE}),
    SignalSweep("tavir, clean run with data, 7 bytes a read or write", FAULTY,
                ["prog", "-w", "-e", "-l", "-h", "-b"], WITH_DATA, {"PROG.WRK": OLD_WORK_FILE},
                {"TAVIR_HOST_CHUNK": "7"}),
    SignalSweep("tavir, run stopped at the error gate", FAULTY, ["prog", "-w", "-e", "-l"],
                {**INPUTS, "PROG.ASM": (PROGRAM + BAD_LINE).encode()}),
    SignalSweep("tavir-dis, 700 bytes a write", DIS_FAULTY,
                ["-s", "SET.SET", "-o", "OUT.ASM", "IMAGE.BIN"],
                {"SET.SET": DIS_SET, "IMAGE.BIN": DIS_IMAGE}, {}, {"TAVIR_HOST_CHUNK": "700"}),
]


# ---- The real program --------------------------------------------------------------

LONG_SOURCE = b"NOP X\r\n" + b"; a comment line\r\n" * 400_000 + b"START NOP\r\n JMP START\r\n"
PROMPT = b"Abort assembly(Y/N)?"
ENDED_FIRST = f"ended before {PROMPT!r}"


def at_the_prompt(scenario, *args):
    """Runs a scenario that types a key while the long source is read. A loaded
    machine may let the run reach its end before the key: that run shows nothing, so
    the scenario is run again (up to three times), and only then is it a failure."""
    for attempt in range(3):
        failed = len(failures)
        try:
            scenario(*args)
        except AssertionError as problem:
            if ENDED_FIRST not in str(problem) or attempt == 2:
                raise
            print(f"  the run ended before the key reached it; again ({attempt + 2} of 3)")
            continue
        if attempt == 2 or not any(ENDED_FIRST in f for f in failures[failed:]):
            return
        print(f"  the run ended before the key reached it; again ({attempt + 2} of 3)")
        del failures[failed:]


def read_until(fd, wanted, seconds=60.0, ended=None):
    """The screen's text up to `wanted`; `ended` tells whether the run has ended, which
    no screen's end shows while the test holds the terminal open."""
    seen = b""
    end = time.monotonic() + seconds
    while wanted not in seen:
        left = end - time.monotonic()
        ready, _, _ = select.select([fd], [], [], max(0.0, min(left, 0.2)))
        if not ready and ended is not None and ended():
            raise AssertionError(f"the run ended before {wanted!r}; saw {seen[-300:]!r}")
        if not ready and left <= 0.2:
            raise AssertionError(f"timed out waiting for {wanted!r}; saw {seen[-300:]!r}")
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            raise AssertionError(f"the screen ended before {wanted!r}; saw {seen[-300:]!r}")
        seen += chunk
    return seen


def on_its_own_terminal(slave):
    """In the child: a session of its own, whose controlling terminal is the pty, so
    that Ctrl-C typed there is a SIGINT."""
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)


def signal_at_the_prompt(how, number):
    """The first phase paused at the abort prompt (the temporary listing and the error
    listing open), then the signal."""
    folder = tempfile.mkdtemp(prefix="tavir-signal-")
    try:
        with open(os.path.join(folder, "INSTR.SET"), "wb") as f:
            f.write(b"NOP 00\r\nJMP $ 04 2\r\n")
        with open(os.path.join(folder, "PROG.ASM"), "wb") as f:
            f.write(LONG_SOURCE)
        master, slave = os.openpty()
        before = termios.tcgetattr(slave)
        proc = subprocess.Popen([TAVIR, "prog", "-w", "-e", "-l"], cwd=folder, stdin=slave,
                                stdout=slave, stderr=slave, env={"PATH": "/usr/bin:/bin"},
                                preexec_fn=lambda: on_its_own_terminal(slave))
        read_until(master, b"Line 1")
        os.write(master, b" ")
        read_until(master, PROMPT, ended=lambda: proc.poll() is not None)
        if how == "key":
            os.write(master, b"\x03")
        else:
            proc.send_signal(number)
        status = proc.wait(timeout=TIMEOUT)
        after = termios.tcgetattr(slave)
        os.close(master)
        os.close(slave)
        what = f"{number.name} ({how}) at the abort prompt"
        failed = len(failures)
        if status != -number:
            failures.append(f"{what}: status {status}")
        if before != after:
            failures.append(f"{what}: the terminal's mode is not restored")
        names = sorted(os.listdir(folder))
        if names != ["INSTR.SET", "PROG.ASM"]:
            failures.append(f"{what}: files left {names}")
        print(f"{what}: {'ok' if len(failures) == failed else 'FAILED'}")
    finally:
        shutil.rmtree(folder)


# The start of both shells below: the run (the command line after the pipes) in a
# process group of its own, in the foreground of the terminal.
JOB_START = r"""
import os, signal, sys
tavir, reports, orders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # the shell takes the terminal back
ready, go = os.pipe()
job = os.fork()
if job == 0:
    os.setpgid(0, 0)
    os.read(ready, 1)
    for number in (signal.SIGTTOU, signal.SIGPIPE, signal.SIGXFSZ):
        signal.signal(number, signal.SIG_DFL)
    os.execv(tavir, [tavir] + sys.argv[4:])
os.setpgid(job, job)
os.tcsetpgrp(0, job)
os.write(go, b"g")
"""
# A shell's job control, as little as it takes: the run in the foreground (so that
# Ctrl-Z stops it); at its stop the shell takes the terminal back and says so, and at
# a word from the test it puts the run in the foreground again and continues it (fg),
# then says how the run ended.
JOB_SHELL = JOB_START + r"""
_, status = os.waitpid(job, os.WUNTRACED)
os.tcsetpgrp(0, os.getpgrp())
os.write(reports, b"%d\n" % (os.WSTOPSIG(status) if os.WIFSTOPPED(status) else -1))
os.read(orders, 1)
os.tcsetpgrp(0, job)
os.killpg(job, signal.SIGCONT)
_, status = os.waitpid(job, 0)
os.write(reports, b"%d\n" % os.waitstatus_to_exitcode(status))
"""
COLOURS_RESET = b"\x1b[0m"
GREY_ON_BLACK = b"\x1b[0m\x1b[37;40m"


def read_report(fd):
    ready, _, _ = select.select([fd], [], [], TIMEOUT)
    if not ready:
        raise AssertionError("the job shell said nothing")
    return int(os.read(fd, 64).split()[0])


def stop_and_go_on_at_the_prompt():
    """Ctrl-Z at the abort prompt: the run stops with the terminal's own mode and
    colours given back; brought to the foreground again, it takes its raw mode and
    colours once more, reads the answer, and gives the mode back at its end."""
    folder = tempfile.mkdtemp(prefix="tavir-signal-")
    what = "Ctrl-Z at the abort prompt, then fg"
    failed = len(failures)
    try:
        with open(os.path.join(folder, "INSTR.SET"), "wb") as f:
            f.write(b"NOP 00\r\nJMP $ 04 2\r\n")
        with open(os.path.join(folder, "PROG.ASM"), "wb") as f:
            f.write(LONG_SOURCE)
        master, slave = os.openpty()
        reports, reports_in = os.pipe()
        orders_out, orders = os.pipe()
        before = termios.tcgetattr(slave)
        shell = subprocess.Popen([sys.executable, "-c", JOB_SHELL, TAVIR, str(reports_in),
                                  str(orders_out), "prog", "-w", "-e", "-l"], cwd=folder,
                                 stdin=slave, stdout=slave,
                                 stderr=slave, env={"PATH": "/usr/bin:/bin"},
                                 pass_fds=(reports_in, orders_out),
                                 preexec_fn=lambda: on_its_own_terminal(slave))
        os.close(reports_in)
        os.close(orders_out)
        try:
            read_until(master, b"Line 1")
            os.write(master, b" ")
            read_until(master, PROMPT, ended=lambda: bool(select.select([reports], [], [], 0)[0]))
            raw = termios.tcgetattr(slave)
            os.write(master, b"\x1a")
            stopped_by = read_report(reports)
            if stopped_by != signal.SIGTSTP:
                failures.append(f"{what}: the run did not stop ({stopped_by})")
            if termios.tcgetattr(slave) != before:
                failures.append(f"{what}: the stopped run leaves the terminal in its raw mode")
            read_until(master, COLOURS_RESET)
            os.write(orders, b"f")
            # The raw mode is set before the colours are written again.
            read_until(master, GREY_ON_BLACK)
            if termios.tcgetattr(slave) != raw:
                failures.append(f"{what}: the run goes on without its raw mode")
            os.write(master, b"Y")
            read_until(master, b"aborted")
            status = read_report(reports)
            if status != 1:
                failures.append(f"{what}: status {status}, wanted the abort's 1")
            if termios.tcgetattr(slave) != before:
                failures.append(f"{what}: the terminal's mode is not restored at the end")
        except AssertionError as problem:
            failures.append(f"{what}: {problem}")
        finally:
            if shell.poll() is None:
                shell.kill()
            shell.wait(timeout=TIMEOUT)
            for fd in (master, slave, reports, orders):
                os.close(fd)
        print(f"{what}: {'ok' if len(failures) == failed else 'FAILED'}")
    finally:
        shutil.rmtree(folder)


def ctrl_z_where_the_system_does_not_stop():
    """A run that leads its own session is a process group that no terminal stop
    stops (an orphaned one): Ctrl-Z gives the terminal back and the run takes it
    again at once, and reads the answer at the prompt without Enter."""
    folder = tempfile.mkdtemp(prefix="tavir-signal-")
    what = "Ctrl-Z at the abort prompt of an orphaned process group"
    failed = len(failures)
    try:
        prepare(folder, {"INSTR.SET": b"NOP 00\r\n", "PROG.ASM": LONG_SOURCE}, {})
        master, slave = os.openpty()
        before = termios.tcgetattr(slave)
        proc = subprocess.Popen([TAVIR, "prog"], cwd=folder, stdin=slave, stdout=slave,
                                stderr=slave, env={"PATH": "/usr/bin:/bin"},
                                preexec_fn=lambda: on_its_own_terminal(slave))
        try:
            read_until(master, b"Line 1")
            os.write(master, b" ")
            read_until(master, PROMPT, ended=lambda: proc.poll() is not None)
            raw = termios.tcgetattr(slave)
            os.write(master, b"\x1a")
            read_until(master, COLOURS_RESET + GREY_ON_BLACK)
            if termios.tcgetattr(slave) != raw:
                failures.append(f"{what}: the run goes on without its raw mode")
            os.write(master, b"Y")
            read_until(master, b"aborted")
            status = proc.wait(timeout=TIMEOUT)
            if status != 1 or termios.tcgetattr(slave) != before:
                failures.append(f"{what}: status {status}, the mode restored: "
                                f"{termios.tcgetattr(slave) == before}")
        except AssertionError as problem:
            failures.append(f"{what}: {problem}")
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.wait(timeout=TIMEOUT)
            os.close(master)
            os.close(slave)
        print(f"{what}: {'ok' if len(failures) == failed else 'FAILED'}")
    finally:
        shutil.rmtree(folder)


def signals_at_random_moments():
    """A long run with every output, signalled after a random delay: whatever the
    moment, each output left is exactly what a whole run writes."""
    folder = tempfile.mkdtemp(prefix="tavir-signal-")
    try:
        args = ["prog", "-w", "-e", "-l", "-h", "-b"]
        source = LONG_SOURCE.replace(b"NOP X\r\n", b"")
        whole_folder = os.path.join(folder, "whole")
        os.mkdir(whole_folder)
        prepare(whole_folder, {"INSTR.SET": b"NOP 00\r\nJMP $ 04 2\r\n", "PROG.ASM": source}, {})
        started = time.monotonic()
        done = run(TAVIR, whole_folder, args, {})
        took = time.monotonic() - started
        assert done.returncode == 0, done
        whole = {k: v for k, v in files_in(whole_folder).items() if k not in ("INSTR.SET",
                                                                               "PROG.ASM")}
        generator = random.Random(25)
        killed = 0
        for i in range(24):
            work = os.path.join(folder, str(i))
            os.mkdir(work)
            prepare(work, {"INSTR.SET": b"NOP 00\r\nJMP $ 04 2\r\n", "PROG.ASM": source}, {})
            number = SIGNALS[i % len(SIGNALS)]
            proc = subprocess.Popen([TAVIR] + args, cwd=work, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, env={"PATH": "/usr/bin:/bin"})
            time.sleep(generator.uniform(0, took))
            proc.send_signal(number)
            status = proc.wait(timeout=TIMEOUT)
            left = {k: v for k, v in files_in(work).items() if k not in ("INSTR.SET", "PROG.ASM")}
            if status == 0:
                continue
            killed += 1
            if status != -number:
                failures.append(f"random moment {i}: status {status}, wanted {number.name}")
            for name, data in left.items():
                if whole.get(name) != data:
                    failures.append(f"random moment {i}: {name} left, not as a whole run "
                                    f"writes it ({len(data)} bytes)")
        print(f"signals at random moments: {killed} of 24 runs ended by the signal")
    finally:
        shutil.rmtree(folder)


def signal_while_an_output_waits_for_a_reader():
    """A FIFO named as an output holds the run at its open until a reader comes; a
    signal still ends the run there, and the FIFO stays."""
    folder = tempfile.mkdtemp(prefix="tavir-signal-")
    try:
        prepare(folder, {"INSTR.SET": b"NOP 00\r\n", "PROG.ASM": b" NOP\r\n"}, {})
        fifo = os.path.join(folder, "WAITS.LAB")
        os.mkfifo(fifo)
        proc = subprocess.Popen([TAVIR, "prog", "-w", "-l", "WAITS.LAB"], cwd=folder,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                env={"PATH": "/usr/bin:/bin"})
        try:
            proc.wait(timeout=1)
            print("an output that waits for a reader: the run did not wait, nothing to test")
            return
        except subprocess.TimeoutExpired:
            pass
        proc.send_signal(signal.SIGINT)
        try:
            status = proc.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            proc.kill()
            failures.append("a FIFO output without a reader: SIGINT does not end the run")
            return
        if status != -signal.SIGINT:
            failures.append(f"a FIFO output without a reader: status {status}")
        names = sorted(os.listdir(folder))
        if names != ["INSTR.SET", "PROG.ASM", "WAITS.LAB"] or not stat.S_ISFIFO(
                os.lstat(fifo).st_mode):
            failures.append(f"a FIFO output without a reader: files left {names}")
        print("an output that waits for a reader: SIGINT ends the run, the FIFO stays")
    finally:
        shutil.rmtree(folder)


def held_at_the_fifo_open(proc):
    """Waits until the run is held at the open of the FIFO it names as an output (the
    kernel's wait for the other end, as /proc shows it); False when the system does
    not say where the run waits, or the run ended first."""
    wchan = f"/proc/{proc.pid}/wchan"
    end = time.monotonic() + TIMEOUT
    while time.monotonic() < end and proc.poll() is None:
        try:
            with open(wchan) as f:
                if f.read().strip() == "wait_for_partner":
                    return True
        except OSError:
            return False
        time.sleep(0.01)
    return False


def drain(fd):
    """What the terminal's other end holds now."""
    seen = b""
    while select.select([fd], [], [], 0)[0]:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    return seen


def read_fifo_until_the_end(fifo, proc):
    """Opens the FIFO's other end (for reading and writing, so that the open never
    waits, whether or not the run still waits for it) and reads what the run writes
    there until the run ends."""
    fd = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
    data = b""
    try:
        while True:
            ended = proc.poll() is not None
            while select.select([fd], [], [], 0 if ended else 0.2)[0]:
                data += os.read(fd, 65536)
            if ended:
                return data
    finally:
        os.close(fd)


def stop_or_continue_while_an_output_waits_for_a_reader():
    """A run held at the open of a FIFO named as an output, on a terminal (so that it
    catches the stop and the going on), gets SIGCONT, or SIGTSTP (which stops no
    orphaned process group): the open waits on, and the label listing is written
    whole into the FIFO once a reader comes."""
    whole_folder = tempfile.mkdtemp(prefix="tavir-signal-")
    try:
        prepare(whole_folder, {"INSTR.SET": b"NOP 00\r\n", "PROG.ASM": b" NOP\r\n"}, {})
        done = run(TAVIR, whole_folder, ["prog", "-w", "-l", "WAITS.LAB"], {})
        assert done.returncode == 0, done
        with open(os.path.join(whole_folder, "WAITS.LAB"), "rb") as f:
            whole_listing = f.read()
    finally:
        shutil.rmtree(whole_folder)
    for number in (signal.SIGCONT, signal.SIGTSTP):
        what = f"{number.name} while an output waits for a reader"
        failed = len(failures)
        folder = tempfile.mkdtemp(prefix="tavir-signal-")
        master, slave = os.openpty()
        try:
            prepare(folder, {"INSTR.SET": b"NOP 00\r\n", "PROG.ASM": b" NOP\r\n"}, {})
            fifo = os.path.join(folder, "WAITS.LAB")
            os.mkfifo(fifo)
            proc = subprocess.Popen([TAVIR, "prog", "-w", "-l", "WAITS.LAB"], cwd=folder,
                                    stdin=slave, stdout=slave, stderr=slave,
                                    env={"PATH": "/usr/bin:/bin"},
                                    preexec_fn=lambda: on_its_own_terminal(slave))
            try:
                if not held_at_the_fifo_open(proc):
                    print(f"{what}: the system does not show the run waiting at the open; "
                          "skipped")
                    continue
                drain(master)
                proc.send_signal(number)
                # The handler's colours show that it ran: only then does the reader come.
                screen = read_until(master, GREY_ON_BLACK, ended=lambda: proc.poll() is not None)
                listing = read_fifo_until_the_end(fifo, proc)
                status = proc.wait(timeout=TIMEOUT)
                screen += drain(master)
                if status != 0 or b"File Error" in screen:
                    failures.append(f"{what}: status {status}, screen {screen[-200:]!r}")
                if listing != whole_listing:
                    failures.append(f"{what}: the label listing is {listing[:200]!r}")
            except AssertionError as problem:
                failures.append(f"{what}: {problem}")
            finally:
                if proc.poll() is None:
                    proc.kill()
                proc.wait(timeout=TIMEOUT)
            print(f"{what}: {'ok' if len(failures) == failed else 'FAILED'}")
        finally:
            os.close(master)
            os.close(slave)
            shutil.rmtree(folder)


# The run in the foreground of its terminal, held at the open of a FIFO named as an
# output that no reader opens; at a word from the test another job (the shell) takes
# the terminal, without stopping the run, and the shell says how the run ended or
# stopped (a stopped run is then killed).
BACKGROUND_SHELL = JOB_START + r"""
os.write(reports, b"%d\n" % job)
os.read(orders, 1)
os.tcsetpgrp(0, os.getpgrp())
os.write(reports, b"0\n")
_, status = os.waitpid(job, os.WUNTRACED)
if os.WIFSTOPPED(status):
    os.write(reports, b"%d\n" % os.WSTOPSIG(status))
    os.kill(job, signal.SIGKILL)
    os.waitpid(job, 0)
else:
    os.write(reports, b"%d\n" % os.waitstatus_to_exitcode(status))
"""


def signal_to_a_run_in_the_background():
    """A run that another job of its terminal has put in the background gets SIGTERM
    (the run ends) or SIGTSTP (it stops): the terminal keeps the mode that the job in
    the foreground set, and the run writes no reset of the colours on its screen."""
    for number, wanted in ((signal.SIGTERM, -signal.SIGTERM), (signal.SIGTSTP, signal.SIGTSTP)):
        what = f"{number.name} to a run in the background"
        failed = len(failures)
        folder = tempfile.mkdtemp(prefix="tavir-signal-")
        master, slave = os.openpty()
        reports, reports_in = os.pipe()
        orders_out, orders = os.pipe()
        try:
            prepare(folder, {"INSTR.SET": b"NOP 00\r\n", "PROG.ASM": b" NOP\r\n"}, {})
            os.mkfifo(os.path.join(folder, "WAITS.LAB"))
            before = termios.tcgetattr(slave)
            shell = subprocess.Popen([sys.executable, "-c", BACKGROUND_SHELL, TAVIR,
                                      str(reports_in), str(orders_out), "prog", "-w", "-l",
                                      "WAITS.LAB"], cwd=folder,
                                     stdin=slave, stdout=slave, stderr=slave,
                                     env={"PATH": "/usr/bin:/bin", "TERM": "xterm"},
                                     pass_fds=(reports_in, orders_out),
                                     preexec_fn=lambda: on_its_own_terminal(slave))
            os.close(reports_in)
            os.close(orders_out)
            try:
                job = read_report(reports)
                screen = b""
                end = time.monotonic() + TIMEOUT
                # The run has taken the terminal when its raw mode is set.
                while termios.tcgetattr(slave)[3] & termios.ICANON:
                    if time.monotonic() > end or shell.poll() is not None:
                        raise AssertionError("the run never set its raw mode")
                    screen += drain(master)
                    time.sleep(0.01)
                os.write(orders, b"t")
                read_report(reports)
                theirs = termios.tcgetattr(slave)
                theirs[3] = before[3] & ~(termios.ICANON | termios.ECHO)  # stty -icanon -echo
                theirs[0] = before[0]
                theirs[6] = list(before[6])
                termios.tcsetattr(slave, termios.TCSANOW, theirs)
                theirs = termios.tcgetattr(slave)
                os.kill(job, number)
                status = read_report(reports)
                shell.wait(timeout=TIMEOUT)
                screen += drain(master)
                if status != wanted:
                    failures.append(f"{what}: status {status}, wanted {wanted}")
                if termios.tcgetattr(slave) != theirs:
                    failures.append(f"{what}: the foreground's mode of the terminal is changed")
                if screen.count(COLOURS_RESET) != screen.count(GREY_ON_BLACK):
                    failures.append(f"{what}: a reset of the colours is written {screen[-80:]!r}")
            except AssertionError as problem:
                failures.append(f"{what}: {problem}")
            finally:
                if shell.poll() is None:
                    shell.kill()
                shell.wait(timeout=TIMEOUT)
            print(f"{what}: {'ok' if len(failures) == failed else 'FAILED'}")
        finally:
            for fd in (master, slave, reports, orders):
                os.close(fd)
            shutil.rmtree(folder)


def main():
    work = tempfile.mkdtemp(prefix="tavir-signals-")
    try:
        for i, sweep in enumerate(SWEEPS):
            os.mkdir(os.path.join(work, str(i)))
            sweep.sweep(os.path.join(work, str(i)))
        at_the_prompt(signal_at_the_prompt, "key", signal.SIGINT)
        at_the_prompt(signal_at_the_prompt, "kill", signal.SIGTERM)
        at_the_prompt(signal_at_the_prompt, "kill", signal.SIGHUP)
        at_the_prompt(stop_and_go_on_at_the_prompt)
        at_the_prompt(ctrl_z_where_the_system_does_not_stop)
        signal_while_an_output_waits_for_a_reader()
        stop_or_continue_while_an_output_waits_for_a_reader()
        signal_to_a_run_in_the_background()
        signals_at_random_moments()
    finally:
        if failures:
            print(f"run folders kept in {work}")
        else:
            shutil.rmtree(work)
    for f in failures[:40]:
        print("FAIL:", f)
    if failures:
        print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

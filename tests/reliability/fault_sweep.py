#!/usr/bin/env python3
"""Every file operation of an assembly failed in turn.

The fault-injection build fails the host's own file primitives (open, create, read,
write, close, delete, rename), below the buffers and the short paths that every
build runs. For each scenario it runs the assembly once with TAVIR_TRACE_FILE, which
gets one line per primitive, then again for every n = 1 .. N with TAVIR_FAIL_AT=n,
traced too. Up to the failure a run does what the clean run did. An operation whose
failure the program tests has its own outcome in the scenario's table, keyed by
(kind, file name); every other failure must give the one line "Fatal error 101: Disk
write error." and exit status 101, leave every file holding exactly what the run's
own writes put there, and close the error listing and the listing on the way out,
so that what was written to them reaches the file; of the outputs it leaves the
error listing (a report) and those that were whole before the failure, and removes
the temporary listing and every output still being written. One scenario lets each read and
write take only a few bytes, so that failures fall inside lines and the buffers end
anywhere, its inputs ending at a Ctrl-Z. No run may crash, hang or print on standard error (where the sanitizers
report).

usage: fault_sweep.py TAVIR_FAULTY
"""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

FAULTY = os.path.abspath(sys.argv[1])
TIMEOUT = 30

BANNER = "TAVIR  8749H EPROM Assembler  v1.3  1/12/92  by Veldrun"
COMPLETE = "Assembly complete -- no errors detected."
WRITE_FAILED = "File Error: Disk write error."
FATAL = "Fatal error 101: Disk write error."

INSTR_SET = (
    "; a small instruction set for the fault sweep\r\n"
    "NOP 00\r\nMOV A,R0 F8 1\r\nMOV A,# 23 2\r\nADD A,# 03 2\r\nJNZ $ 96 2\r\n"
    "JMP $ 04 2\r\nCALL $ 14 2\r\nRET 83\r\n"
)
PROGRAM = (
    "; the fault sweep's program\r\n"
    "CONST MAX 1F\r\n"
    "START MOV A,#MAX ; load the limit\r\n"
    "LOOP  ADD A,#01\r\n"
    "      JNZ LOOP\r\n"
    "      CALL SUBR\r\n"
    "      JMP START\r\n"
    "INCLUDE sub.inc\r\n"
    "      NOP\r\n"
)
INCLUDED = "; the subroutine\r\nSUBR  MOV A,R0\r\n      RET\r\n"
OLD_WORK_FILE = b"a work file of an earlier run\r\n"
BAD_LINE = "      FOO BAR BAZ\r\n"

INPUTS = {"INSTR.SET": INSTR_SET.encode(), "PROG.ASM": PROGRAM.encode(),
          "SUB.INC": INCLUDED.encode()}
# The same program with a table and a text before the include, and a set that
# declares the data statement: its work file has continuation lines.
WITH_DATA = {"INSTR.SET": (INSTR_SET + "DB DATA\r\n").encode(),
             "PROG.ASM": PROGRAM.replace(
                 "INCLUDE sub.inc\r\n",
                 "TABLE DB 3F,MAX,START,LATER ; a table\r\n"
                 "      DB \"Text; \"\"kept\"\" as written\",0D,0A,0\r\n"
                 "LATER DB 04,LATER,14,TABLE\r\n"
                 "INCLUDE sub.inc\r\n").encode(),
             "SUB.INC": INCLUDED.encode()}

# Outputs that the program closes on every way out (the label listing and the binary
# image are open only while nothing but their own operations runs); the object file
# and the hex dump are closed only at a normal end, so after a fatal error what was
# buffered for them is lost.
KEPT_WHOLE = {"PROG.ERR", "PROG.TMP", "PROG.WRK", "PROG.LAB", "PROG.BIN"}
# After a fatal error the error listing, a report, stays whatever it holds; the
# temporary listing never does; any other output stays only if it was whole (closed)
# before the failure.
REPORTS = {"PROG.ERR"}
TEMPORARY = {"PROG.TMP"}


def run(binary, folder, args, extra_env):
    env = {"PATH": "/usr/bin:/bin", **extra_env}
    try:
        done = subprocess.run([binary] + args, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None
    return done


def files_in(folder):
    found = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            found[name] = f.read()
    return found


def prepare(folder, inputs, old_files):
    for name, data in {**inputs, **old_files}.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def read_trace(path):
    """(kind, name, bytes) for each operation; the name without its folder."""
    ops = []
    with open(path) as f:
        for line in f:
            kind, name, data = (line.rstrip("\n").split(" ") + ["", ""])[:3]
            name = bytes.fromhex(name).decode("latin-1")
            ops.append((kind, ">".join(os.path.basename(part) for part in name.split(">")),
                        bytes.fromhex(data)))
    return ops


def files_after(ops, old_files, skip=None):
    """What the outputs hold after `ops`, but for the one at index `skip`, which
    failed: name -> (bytes, closed). Names are the program's upper-case ones, which
    the run folder keeps."""
    state = {name: (data, True) for name, data in old_files.items()}
    for i, (kind, name, data) in enumerate(ops):
        if i == skip:
            continue
        if kind == "create":
            state[name] = (b"", False)
        elif kind == "write":
            state[name] = (state[name][0] + data, False)
        elif kind == "close" and name in state:
            state[name] = (state[name][0], True)
        elif kind == "delete":
            state.pop(name, None)
        elif kind == "rename":
            source, target = name.split(">")
            if target not in state:
                state[target] = state.pop(source)
    return state


class Sweep:
    def __init__(self, title, args, inputs, old_files, tested, chunk=None):
        self.title, self.args, self.inputs, self.old_files = title, args, inputs, old_files
        self.tested = tested
        self.env = {"TAVIR_HOST_CHUNK": str(chunk)} if chunk else {}
        self.failures = []

    def fail(self, n, what, detail=""):
        self.failures.append(f"{self.title}, operation {n} {what}\n{detail}")

    def start(self, work):
        """The traced run and the fault build's count of operations."""
        folder = os.path.join(work, "traced")
        os.mkdir(folder)
        prepare(folder, self.inputs, self.old_files)
        trace = os.path.join(work, "trace")
        done = run(FAULTY, folder, self.args, {**self.env, "TAVIR_TRACE_FILE": trace})
        assert done is not None and done.stderr == b"", done
        self.clean_screen = done.stdout.decode("latin-1").split("\n")[:-1]
        self.clean_status = done.returncode
        self.clean_files = {k: v for k, v in files_in(folder).items() if k not in self.inputs}
        self.ops = read_trace(trace)
        self.named = [(kind, name) for kind, name, _ in self.ops]
        model = files_after(self.ops, self.old_files)
        assert {k: v[0] for k, v in model.items()} == self.clean_files, \
            f"{self.title}: the trace does not account for the files left"

        folder = os.path.join(work, "counted")
        os.mkdir(folder)
        prepare(folder, self.inputs, self.old_files)
        count_file = os.path.join(work, "count")
        done = run(FAULTY, folder, self.args, {**self.env, "TAVIR_OP_COUNT_FILE": count_file})
        assert done.stdout.decode("latin-1").split("\n")[:-1] == self.clean_screen
        with open(count_file) as f:
            count = int(f.read())
        assert count == len(self.ops), f"{self.title}: {count} operations, traced {len(self.ops)}"
        return count

    def check(self, work, n, code=101):
        folder = os.path.join(work, f"run{n}-{code}")
        os.mkdir(folder)
        prepare(folder, self.inputs, self.old_files)
        trace = os.path.join(work, f"trace{n}-{code}")
        done = run(FAULTY, folder, self.args, {**self.env, "TAVIR_FAIL_AT": str(n),
                                               "TAVIR_FAIL_CODE": str(code),
                                               "TAVIR_TRACE_FILE": trace})
        operation = self.named[n - 1]
        what = f"({operation[0]} {operation[1]})"
        if done is None:
            return self.fail(n, what, "hangs")
        if done.returncode < 0 or done.stderr:
            return self.fail(n, what, f"status {done.returncode}\n{done.stderr.decode('latin-1')}")
        ops = read_trace(trace)
        if ops[:n] != self.ops[:n]:
            return self.fail(n, what, "the operations up to the failure are not the clean run's")
        screen = done.stdout.decode("latin-1").split("\n")[:-1]
        left = files_in(folder)
        for name, data in self.inputs.items():
            if left.pop(name, None) != data:
                self.fail(n, what, f"input {name} changed")
        if operation in self.tested:
            self.check_tested(n, what, self.tested[operation], done.returncode, screen, left)
        else:
            self.check_fatal(n, what, code, done.returncode, screen, left, ops)

    def check_tested(self, n, what, outcome, status, screen, left):
        want_screen, want_status, want_files = outcome(self, n)
        if screen != want_screen:
            self.fail(n, what, f"screen {screen}\nwanted {want_screen}")
        if status != want_status:
            self.fail(n, what, f"status {status}, wanted {want_status}")
        for name in sorted(set(left) | set(want_files)):
            want = want_files.get(name)
            if name not in left or (want is not None and want is not ... and left[name] != want):
                self.fail(n, what, f"file {name}: {left.get(name)!r}\nwanted {want!r}")
            elif want is None:
                self.fail(n, what, f"unexpected file {name}")

    def check_fatal(self, n, what, code, status, screen, left, ops):
        text = {101: "Disk write error.", 150: "Disk is write-protected"}.get(code, "")
        fatal = f"Fatal error {code}: {text or f'Unknown error: {code:5}'}"
        # The report is a line of its own, after the clean run's lines so far (the
        # last of them may have been cut short by the failure).
        before = [line for line in self.clean_screen if line != COMPLETE] + [""]
        shown = screen[:-1]
        if not screen or screen[-1] != fatal or shown[:-1] != before[:len(shown) - 1] or (
                shown and not before[len(shown) - 1].startswith(shown[-1])):
            self.fail(n, what, f"screen {screen}, wanted a part of {before[:-1]} and {fatal!r}"
                      + ("\nPROGRAM FAULT: the fatal report is not a line of its own"
                         if screen and screen[-1].endswith(fatal) else ""))
        if status != code:
            self.fail(n, what, f"status {status}, wanted {code}")
        model = files_after(ops, self.old_files, skip=n - 1)
        whole = {name for name, (_, closed) in files_after(self.ops[:n - 1], self.old_files).items()
                 if name in REPORTS or (closed and name not in TEMPORARY)}
        for name in sorted(set(left) - whole):
            self.fail(n, what, f"file {name} left behind, not whole: {left[name]!r}")
        for name in sorted(whole - set(left)):
            self.fail(n, what, f"file {name}, whole before the failure, removed")
        for name in sorted(set(left) | set(model)):
            if name not in model:
                self.fail(n, what, f"unexpected file {name}")
            elif name not in left:
                self.fail(n, what, f"file {name} lost")
            elif left[name] != model[name][0]:
                self.fail(n, what, f"file {name}: {left[name]!r}\nwritten {model[name][0]!r}")
            elif name in KEPT_WHOLE and not model[name][1] and name != self.named[n - 1][1]:
                self.fail(n, what, f"PROGRAM FAULT: {name} left open, what was written to it "
                          "may be lost")


def clean_with(sweep, screen_at, lines, status=None, drop=(), add=None):
    """The clean run's outcome with `lines` shown before screen line `screen_at`,
    the files `drop` missing and `add` added or changed."""
    screen = sweep.clean_screen[:screen_at] + lines + sweep.clean_screen[screen_at:]
    files = {k: v for k, v in sweep.clean_files.items() if k not in drop}
    files.update(add or {})
    return screen, sweep.clean_status if status is None else status, files


def written_to(sweep, name, before=None):
    """Everything the clean run wrote to the file, or its first `before` operations."""
    return b"".join(data for kind, named, data in sweep.ops[:before]
                    if kind == "write" and named == name)


# Both runs alike up to the first line: the temporary listing, the source, INSTR.SET.
BEFORE_THE_FIRST_LINE = {
    ("create", "PROG.TMP"): lambda s, n: ([BANNER, WRITE_FAILED], 1, {}),
    ("open", "PROG.ASM"): lambda s, n: (
        [BANNER, WRITE_FAILED], 1, {"PROG.ERR": b"", "PROG.WRK": b""}),
    ("open", "INSTR.SET"): lambda s, n: (
        [BANNER, WRITE_FAILED, "Instruction set file INSTR.SET not found."], 1,
        {"PROG.ERR": b"", "PROG.WRK": b""}),
}

# The clean run with every switch: banner, "", completion message.
CLEAN_TESTED = {
    **BEFORE_THE_FIRST_LINE,
    # The old work file cannot be deleted: the code ends the run through the abort;
    # the rename of the (empty) temporary listing onto the old work file is refused,
    # so the temporary listing is removed.
    ("delete", "PROG.WRK"): lambda s, n: (
        [BANNER, WRITE_FAILED], 1, {"PROG.WRK": OLD_WORK_FILE}),
    ("create", "PROG.ERR"): lambda s, n: clean_with(s, 1, [WRITE_FAILED]),
    # The run goes on without the subroutine, whose label is then never defined.
    ("open", "SUB.INC"): lambda s, n: (
        [BANNER, "Warning -- Error opening include file: SUB.INC", 'Unresolved label:"SUBR"',
         "", "   1 Errors detected", "Compiler cannot continue"], 1,
        {"PROG.ERR": b'Unresolved label:"SUBR"\r\n', "PROG.LAB": ..., "PROG.WRK": ...}),
    ("create", "PROG.LAB"): lambda s, n: clean_with(s, 1, [WRITE_FAILED], drop={"PROG.LAB"}),
    # Without a work file the temporary listing is removed all the same.
    ("open", "PROG.TMP"): lambda s, n: clean_with(
        s, 2, [WRITE_FAILED, "Work file error"], drop={"PROG.WRK"}),
    ("create", "PROG.WRK"): lambda s, n: clean_with(
        s, 2, [WRITE_FAILED, "Work file error."], drop={"PROG.WRK"}),
    ("create", "PROG.HEX"): lambda s, n: clean_with(
        s, 2, [WRITE_FAILED, "Error opening ASCII HEX file for output: PROG.HEX"],
        drop={"PROG.HEX"}),
    ("create", "PROG.BIN"): lambda s, n: clean_with(
        s, 2, [WRITE_FAILED, "Error writing binary file to output: PROG.BIN"],
        drop={"PROG.BIN"}),
    # A short block write is reported, not counted; the image that fell short is
    # removed.
    ("write", "PROG.BIN"): lambda s, n: clean_with(
        s, 2, ["Error writing binary file to output: PROG.BIN"], drop={"PROG.BIN"}),
}

GATE_ERRORS_AT_9 = ["Syntax error >>> BAR   BAZ    Line 9",
                    "Syntax error>>>       FOO BAR BAZ    Line 9"]

# A run that stops at the error gate: banner, the error, "", count, closing line.
GATE_TESTED = {
    **BEFORE_THE_FIRST_LINE,
    ("create", "PROG.ERR"): lambda s, n: clean_with(s, 1, [WRITE_FAILED], drop={"PROG.ERR"}),
    # Without the include file's two numbered lines the bad line is line 9.
    ("open", "SUB.INC"): lambda s, n: (
        [BANNER, "Warning -- Error opening include file: SUB.INC"] + GATE_ERRORS_AT_9
        + ['Unresolved label:"SUBR"', "", "   3 Errors detected", "Compiler cannot continue"],
        1, {"PROG.ERR": "".join(line + "\r\n" for line in GATE_ERRORS_AT_9 +
                                ['Unresolved label:"SUBR"']).encode(),
            "PROG.LAB": ..., "PROG.WRK": ...}),
    ("create", "PROG.LAB"): lambda s, n: clean_with(s, 3, [WRITE_FAILED], drop={"PROG.LAB"}),
    # A failed rename is not reported: the temporary listing is removed.
    ("rename", "PROG.TMP>PROG.WRK"): lambda s, n: clean_with(
        s, len(s.clean_screen), [], drop={"PROG.WRK"}),
}

SWEEPS = [
    Sweep("clean run, all switches", ["prog", "-w", "-e", "-l", "-h", "-b"], INPUTS,
          {"PROG.WRK": OLD_WORK_FILE}, CLEAN_TESTED),
    Sweep("clean run with data, all switches", ["prog", "-w", "-e", "-l", "-h", "-b"],
          WITH_DATA, {"PROG.WRK": OLD_WORK_FILE}, CLEAN_TESTED),
    # The first program, its files ended by a Ctrl-Z with bytes after it.
    Sweep("clean run, all switches, 7 bytes a read or write", ["prog", "-w", "-e", "-l", "-h", "-b"],
          {**INPUTS, "PROG.ASM": (PROGRAM + "\x1a" + BAD_LINE).encode(),
           "SUB.INC": (INCLUDED + "\x1a").encode()},
          {"PROG.WRK": OLD_WORK_FILE}, CLEAN_TESTED, chunk=7),
    Sweep("run stopped at the error gate", ["prog", "-w", "-e", "-l"],
          {**INPUTS, "PROG.ASM": (PROGRAM + BAD_LINE).encode()}, {}, GATE_TESTED),
]


def main():
    work = tempfile.mkdtemp(prefix="tavir-faults-")
    total = 0
    try:
        for i, sweep in enumerate(SWEEPS):
            sweep_work = os.path.join(work, str(i))
            os.mkdir(sweep_work)
            count = sweep.start(sweep_work)
            total += count
            if sweep.env:  # short reads and writes, and a Ctrl-Z, change nothing written
                assert (sweep.clean_screen, sweep.clean_files) == \
                    (SWEEPS[0].clean_screen, SWEEPS[0].clean_files), sweep.title
            seen = {op for op in sweep.named}
            for op in sweep.tested:
                assert op in seen, f"{sweep.title}: no operation {op} in the run"
            jobs = [(n, 101) for n in range(1, count + 1)]
            # The code of an untested failure is its exit status, whatever it is.
            first_fatal = next(n for n in range(1, count + 1)
                               if sweep.named[n - 1] not in sweep.tested)
            jobs += [(first_fatal, 150), (first_fatal, 200)]
            with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
                list(pool.map(lambda job: sweep.check(sweep_work, *job), jobs))
            print(f"{sweep.title}: {count} operations, {len(sweep.tested)} of them tested")
        failures = [f for s in SWEEPS for f in s.failures]
        for f in failures[:40]:
            print("FAIL:", f)
        if failures:
            print(f"{len(failures)} failures; run folders kept in {work}")
            return 1
        shutil.rmtree(work)
        print(f"fault sweep: {total} runs, all as expected")
        return 0
    except BaseException:
        print(f"run folders kept in {work}")
        raise


if __name__ == "__main__":
    sys.exit(main())

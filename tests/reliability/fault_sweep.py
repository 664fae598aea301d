#!/usr/bin/env python3
"""Every file operation of an assembly failed in turn.

For each scenario the fault-injection build runs the assembly once with
TAVIR_TRACE_FILE, which gets one line per file operation, then again for every
n = 1 .. N with TAVIR_FAIL_AT=n. An operation whose failure the program tests has its own
outcome in the scenario's table, keyed by (kind, file name); every other failure
must give the one line "Fatal error 101: Disk write error.", exit status 101, leave
the error listing (a report) holding exactly what was written to it before, every
output that was already closed as it was, and no output that was not yet whole: no
temporary listing, and no work file, label listing, object file, hex dump or image
still being written. No run may crash, hang or print on standard error (where the
sanitizers report).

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

# The error listing is a report: it keeps what was written to it on every way out.
REPORTS = {"PROG.ERR"}
# The temporary listing is never left behind, whether it was closed or not.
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
    ops = []
    with open(path) as f:
        for line in f:
            kind, slot, data = (line.rstrip("\n").split(" ") + [""])[:3]
            ops.append((kind, int(slot), bytes.fromhex(data)))
    return ops


def named_operations(ops):
    """(kind, name) for each operation, the name found through the slot."""
    names, named = {}, []
    for kind, slot, data in ops:
        if kind in ("open", "create"):
            names[slot] = data.decode("latin-1")
            named.append((kind, names[slot]))
        elif kind in ("delete", "rename"):
            named.append((kind, data.decode("latin-1")))
        else:
            named.append((kind, names.get(slot, "?")))
    return named


def files_after(ops, named, old_files, count):
    """What the outputs hold after the first `count` operations: name -> (bytes,
    closed). Names are the program's upper-case ones, which the run folder keeps."""
    state = {name: (data, True) for name, data in old_files.items()}
    for (kind, _slot, data), (_, name) in zip(ops[:count], named[:count]):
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
    def __init__(self, title, args, inputs, old_files, tested):
        self.title, self.args, self.inputs, self.old_files = title, args, inputs, old_files
        self.tested = tested
        self.failures = []

    def fail(self, n, what, detail=""):
        self.failures.append(f"{self.title}, operation {n} {what}\n{detail}")

    def start(self, work):
        """The traced run and the fault build's count of operations."""
        folder = os.path.join(work, "traced")
        os.mkdir(folder)
        prepare(folder, self.inputs, self.old_files)
        trace = os.path.join(work, "trace")
        done = run(FAULTY, folder, self.args, {"TAVIR_TRACE_FILE": trace})
        assert done is not None and done.stderr == b"", done
        self.clean_screen = done.stdout.decode("latin-1").split("\n")[:-1]
        self.clean_status = done.returncode
        self.clean_files = {k: v for k, v in files_in(folder).items() if k not in self.inputs}
        self.ops = read_trace(trace)
        self.named = named_operations(self.ops)
        model = files_after(self.ops, self.named, self.old_files, len(self.ops))
        assert {k: v[0] for k, v in model.items()} == self.clean_files, \
            f"{self.title}: the trace does not account for the files left"

        folder = os.path.join(work, "counted")
        os.mkdir(folder)
        prepare(folder, self.inputs, self.old_files)
        count_file = os.path.join(work, "count")
        done = run(FAULTY, folder, self.args, {"TAVIR_OP_COUNT_FILE": count_file})
        assert done.stdout.decode("latin-1").split("\n")[:-1] == self.clean_screen
        with open(count_file) as f:
            count = int(f.read())
        assert count == len(self.ops), f"{self.title}: {count} operations, traced {len(self.ops)}"
        return count

    def check(self, work, n, code=101):
        folder = os.path.join(work, f"run{n}-{code}")
        os.mkdir(folder)
        prepare(folder, self.inputs, self.old_files)
        done = run(FAULTY, folder, self.args,
                   {"TAVIR_FAIL_AT": str(n), "TAVIR_FAIL_CODE": str(code)})
        operation = self.named[n - 1]
        what = f"({operation[0]} {operation[1]})"
        if done is None:
            return self.fail(n, what, "hangs")
        if done.returncode < 0 or done.stderr:
            return self.fail(n, what, f"status {done.returncode}\n{done.stderr.decode('latin-1')}")
        screen = done.stdout.decode("latin-1").split("\n")[:-1]
        left = files_in(folder)
        for name, data in self.inputs.items():
            if left.pop(name, None) != data:
                self.fail(n, what, f"input {name} changed")
        if operation in self.tested:
            self.check_tested(n, what, self.tested[operation], done.returncode, screen, left)
        else:
            self.check_fatal(n, what, code, done.returncode, screen, left)

    def check_tested(self, n, what, outcome, status, screen, left):
        want_screen, want_status, want_files = outcome(self)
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

    def check_fatal(self, n, what, code, status, screen, left):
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
        model = files_after(self.ops, self.named, self.old_files, n - 1)
        # What must be left: the reports, and every output that was whole (closed)
        # before the failure; an output still being written, and the temporary
        # listing, are removed.
        kept = {name: want for name, (want, closed) in model.items()
                if name in REPORTS or (closed and name not in TEMPORARY)}
        for name in sorted(set(left) | set(model)):
            if name not in kept and name in left:
                self.fail(n, what, f"file {name} left behind: {left[name]!r}"
                          + ("" if name in model else " (never written)"))
            elif name in kept and name not in left:
                self.fail(n, what, f"file {name} lost")
            elif name in kept and left[name] != kept[name]:
                self.fail(n, what, f"file {name}: {left[name]!r}\nwanted {kept[name]!r}")


def clean_with(sweep, screen_at, lines, status=None, drop=(), add=None):
    """The clean run's outcome with `lines` shown before screen line `screen_at`,
    the files `drop` missing and `add` added or changed."""
    screen = sweep.clean_screen[:screen_at] + lines + sweep.clean_screen[screen_at:]
    files = {k: v for k, v in sweep.clean_files.items() if k not in drop}
    files.update(add or {})
    return screen, sweep.clean_status if status is None else status, files


def listing_written(sweep):
    """Everything the first phase wrote to the temporary listing."""
    return b"".join(data for (kind, _, data), (_, name) in zip(sweep.ops, sweep.named)
                    if kind == "write" and name == "PROG.TMP")


# Both runs alike up to the first line: the temporary listing, the source, INSTR.SET.
BEFORE_THE_FIRST_LINE = {
    ("create", "PROG.TMP"): lambda s: ([BANNER, WRITE_FAILED], 1, {}),
    ("open", "PROG.ASM"): lambda s: (
        [BANNER, WRITE_FAILED], 1, {"PROG.ERR": b"", "PROG.WRK": b""}),
    ("open", "INSTR.SET"): lambda s: (
        [BANNER, WRITE_FAILED, "Instruction set file INSTR.SET not found."], 1,
        {"PROG.ERR": b"", "PROG.WRK": b""}),
}

# The clean run with every switch: banner, "", completion message.
CLEAN_TESTED = {
    **BEFORE_THE_FIRST_LINE,
    # The old work file cannot be deleted: the code ends the run through the abort;
    # the rename of the (empty) temporary listing onto the old work file is refused,
    # so the temporary listing is removed.
    ("delete", "PROG.WRK"): lambda s: (
        [BANNER, WRITE_FAILED], 1, {"PROG.WRK": OLD_WORK_FILE}),
    ("create", "PROG.ERR"): lambda s: clean_with(s, 1, [WRITE_FAILED]),
    # The run goes on without the subroutine, whose label is then never defined.
    ("open", "SUB.INC"): lambda s: (
        [BANNER, "Warning -- Error opening include file: SUB.INC", 'Unresolved label:"SUBR"',
         "", "   1 Errors detected", "Compiler cannot continue"], 1,
        {"PROG.ERR": b'Unresolved label:"SUBR"\r\n', "PROG.LAB": ..., "PROG.WRK": ...}),
    ("create", "PROG.LAB"): lambda s: clean_with(s, 1, [WRITE_FAILED], drop={"PROG.LAB"}),
    # Without a work file the temporary listing is removed all the same.
    ("open", "PROG.TMP"): lambda s: clean_with(
        s, 2, [WRITE_FAILED, "Work file error"], drop={"PROG.WRK"}),
    ("create", "PROG.WRK"): lambda s: clean_with(
        s, 2, [WRITE_FAILED, "Work file error."], drop={"PROG.WRK"}),
    ("create", "PROG.HEX"): lambda s: clean_with(
        s, 2, [WRITE_FAILED, "Error opening ASCII HEX file for output: PROG.HEX"],
        drop={"PROG.HEX"}),
    ("create", "PROG.BIN"): lambda s: clean_with(
        s, 2, [WRITE_FAILED, "Error writing binary file to output: PROG.BIN"],
        drop={"PROG.BIN"}),
    # A short block write is reported, not counted; the image that fell short is
    # removed.
    ("write", "PROG.BIN"): lambda s: clean_with(
        s, 2, ["Error writing binary file to output: PROG.BIN"], drop={"PROG.BIN"}),
}

GATE_ERRORS_AT_9 = ["Syntax error >>> BAR   BAZ    Line 9",
                    "Syntax error>>>       FOO BAR BAZ    Line 9"]

# A run that stops at the error gate: banner, the error, "", count, closing line.
GATE_TESTED = {
    **BEFORE_THE_FIRST_LINE,
    ("create", "PROG.ERR"): lambda s: clean_with(s, 1, [WRITE_FAILED], drop={"PROG.ERR"}),
    # Without the include file's two numbered lines the bad line is line 9.
    ("open", "SUB.INC"): lambda s: (
        [BANNER, "Warning -- Error opening include file: SUB.INC"] + GATE_ERRORS_AT_9
        + ['Unresolved label:"SUBR"', "", "   3 Errors detected", "Compiler cannot continue"],
        1, {"PROG.ERR": "".join(line + "\r\n" for line in GATE_ERRORS_AT_9 +
                                ['Unresolved label:"SUBR"']).encode(),
            "PROG.LAB": ..., "PROG.WRK": ...}),
    ("create", "PROG.LAB"): lambda s: clean_with(s, 3, [WRITE_FAILED], drop={"PROG.LAB"}),
    # A failed rename is not reported: the temporary listing is removed.
    ("rename", "PROG.TMP>PROG.WRK"): lambda s: clean_with(
        s, len(s.clean_screen), [], drop={"PROG.WRK"}),
}

SWEEPS = [
    Sweep("clean run, all switches", ["prog", "-w", "-e", "-l", "-h", "-b"], INPUTS,
          {"PROG.WRK": OLD_WORK_FILE}, CLEAN_TESTED),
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

#!/usr/bin/env python3
"""No output reaches an input, and nothing but a plain file is removed.

    python3 tests/reliability/output_targets_test.py TAVIR TAVIR_DIS INSTR_SET

Every output of tavir (-w -e -l -h, each with a name of its own; and the work file,
error listing, label listing, hex dump, binary image and object file under their
default names) and tavir-dis's -o are pointed, with a clean and with a bad source, at:

- each input (the source, its include file, INSTR.SET; tavir-dis's image and set)
  through a hard link, a symbolic link, another letter case, "./" and "../": the run
  refuses the output ("File access denied") and every input keeps its bytes;
- the run's own temporary listing: a label listing named like it is refused, and an
  include of it is refused;
- a device (made with mknod in the test's folder, as root only), a FIFO that a
  thread reads, and a symbolic link to an unrelated file: each is written through and
  is still there, of its kind, after the run.

Every file is made in the test's own temporary folder; no real device is named.
"""

import concurrent.futures
import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import threading

TAVIR, DIS, INSTR_SET = (os.path.abspath(a) for a in sys.argv[1:4])
TIMEOUT = 30

CLEAN = b" INCLUDE I.INC\r\n NOP\r\n"
BAD = CLEAN + b" FOO BAR\r\n"
INCLUDED = b"; the include\r\n NOP\r\n"
IMAGE = b"\x00\x00\x83"  # NOP NOP RET
STALE_LISTING = b"a temporary listing of an earlier run\r\n"

# How a name reaches the target: (what, makes the name in the run folder -> name).
# Each takes the run folder and the target's name there.
SPELLINGS = [
    ("hard link", lambda run, target: (os.link(f"{run}/{target}", f"{run}/hard.lnk"), "hard.lnk")[1]),
    ("symbolic link", lambda run, target: (os.symlink(target, f"{run}/sym.lnk"), "sym.lnk")[1]),
    ("another case", lambda run, target: target.lower()),
    ("./", lambda run, target: "./" + target),
    ("../", lambda run, target: "../run/" + target),
]
LINKS = SPELLINGS[:2]

# A switch and its optional name, or an output under its default name: the name is
# then made as a link beside the source. `bad` says whether the output is created in a
# run that stops at the error gate.
NAMED = [("-w", True), ("-e", True), ("-l", True), ("-h", False)]
DEFAULT = [("-w", "PROG.WRK", True), ("-e", "PROG.ERR", True), ("-l", "PROG.LAB", True),
           ("-h", "PROG.HEX", False), ("-b", "PROG.BIN", False), (None, "PROG.OBJ", False)]


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def node(path):
    """What the entry itself is: its kind, and its link's text or its file's number."""
    info = os.lstat(path)
    if stat.S_ISLNK(info.st_mode):
        return ("link", os.readlink(path))
    return (stat.S_IFMT(info.st_mode), info.st_ino, info.st_rdev)


class FifoReader:
    """Reads the FIFO to its end, as often as a writer opens it, until stopped."""

    def __init__(self, path):
        self.path, self.stopping = path, False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stopping:
            with open(self.path, "rb") as f:
                while f.read(65536):
                    pass

    def stop(self):
        self.stopping = True
        try:  # wakes the reader if it waits for a writer
            os.close(os.open(self.path, os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass
        self.thread.join(5)


class Case:
    def __init__(self, title, program, args, make, inputs, refused=None, shown=None,
                 kept_nodes=()):
        self.title, self.program, self.args, self.make = title, program, args, make
        self.inputs, self.refused, self.shown, self.kept_nodes = inputs, refused, shown, kept_nodes


def prepare(folder, source):
    run = os.path.join(folder, "run")
    os.mkdir(run)
    for name, data in {"PROG.ASM": source, "I.INC": INCLUDED, "IMG.BIN": IMAGE}.items():
        with open(os.path.join(run, name), "wb") as f:
            f.write(data)
    shutil.copy(INSTR_SET, os.path.join(run, "INSTR.SET"))
    return run


def check(case, root):
    folder = tempfile.mkdtemp(dir=root)
    run = prepare(folder, case.source)
    made = case.make(run)
    args = [a if a != "@NAME@" else made for a in case.args]
    inputs = {name: digest(os.path.join(run, name)) for name in case.inputs}
    nodes = {name: node(os.path.join(run, name)) for name in case.kept_nodes}
    readers = [FifoReader(os.path.join(run, name)) for name in case.kept_nodes
               if stat.S_ISFIFO(os.lstat(os.path.join(run, name)).st_mode)]
    try:
        done = subprocess.run([case.program] + args, cwd=run, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=TIMEOUT,
                              env={"PATH": "/usr/bin:/bin"})
    except subprocess.TimeoutExpired:
        return [f"{case.title}: hangs"]
    finally:
        for reader in readers:
            reader.stop()
    problems = []
    said = (done.stdout + done.stderr).decode("latin-1")
    if done.returncode < 0:
        problems.append(f"status {done.returncode}")
    if case.program == TAVIR and done.stderr:
        problems.append("standard error: " + done.stderr.decode("latin-1"))
    for name, before in inputs.items():
        if not os.path.exists(os.path.join(run, name)) or digest(os.path.join(run, name)) != before:
            problems.append(f"input {name} changed")
    for name, before in nodes.items():
        path = os.path.join(run, name)
        if not os.path.lexists(path) or node(path) != before:
            problems.append(f"{name} is no longer what it was")
    if case.refused is not None and (("File access denied" in said) != case.refused):
        problems.append("refused" if not case.refused else "not refused")
    if case.shown is not None and case.shown not in said:
        problems.append(f"no {case.shown!r}")
    shutil.rmtree(folder, ignore_errors=True)
    return [f"{case.title}: {p}\n{said}" for p in problems]


def tavir_case(title, source, args, make, refused=None, shown=None, kept_nodes=()):
    case = Case(title, TAVIR, ["PROG"] + args, make, ["PROG.ASM", "I.INC", "INSTR.SET"],
                refused, shown, kept_nodes)
    case.source = source
    return case


def protected_cases():
    cases = []
    for source, kind in ((CLEAN, "clean"), (BAD, "bad")):
        for target in ("PROG.ASM", "I.INC", "INSTR.SET"):
            for switch, created_when_bad in NAMED:
                for what, spell in SPELLINGS:
                    cases.append(tavir_case(
                        f"{switch} NAME, {what} to {target}, {kind} source", source,
                        [switch, "@NAME@"], lambda run, t=target, s=spell: s(run, t),
                        refused=kind == "clean" or created_when_bad))
            for switch, default, created_when_bad in DEFAULT:
                for what, _ in LINKS:
                    hard = what == "hard link"
                    cases.append(tavir_case(
                        f"{default} a {what} to {target}, {kind} source", source,
                        [switch] if switch else [],
                        lambda run, t=target, d=default, h=hard:
                            os.link(f"{run}/{t}", f"{run}/{d}") if h else os.symlink(t, f"{run}/{d}"),
                        refused=kind == "clean" or created_when_bad))
        # The temporary listing is the run's own: the label listing may not reach it,
        # and the work file holds the listing, not the label listing.
        for what, spell in SPELLINGS:
            def stale_listing(run, s=spell):
                with open(f"{run}/PROG.TMP", "wb") as f:
                    f.write(STALE_LISTING)
                return s(run, "PROG.TMP")
            cases.append(tavir_case(
                f"-l NAME, {what} to the temporary listing, {kind} source", source,
                ["-w", "-l", "@NAME@"], stale_listing, refused=True,
                shown="File Error: File access denied"))
        for stale in (False, True):
            def listing_of_an_earlier_run(run, stale=stale):
                if stale:
                    with open(f"{run}/PROG.TMP", "wb") as f:
                        f.write(STALE_LISTING)
            cases.append(tavir_case(
                f"an include of the temporary listing, {'one' if stale else 'none'} there "
                f"before, {kind} source", source.replace(b"I.INC", b"prog.tmp"), ["-w"],
                listing_of_an_earlier_run, refused=False,
                shown="Warning -- Error opening include file: PROG.TMP"))
    # An empty include is an include all the same: the old work file's removal may
    # not take it.
    def empty_include(run):
        open(f"{run}/I.INC", "wb").close()
        return "i.inc"
    cases.append(tavir_case("-w NAME, another case to an empty include", CLEAN,
                            ["-w", "@NAME@"], empty_include, refused=True,
                            kept_nodes=["I.INC"]))
    # Any file named INSTR.SET, not only the one read, through a link of another name,
    # whether it exists or not.
    for exists in (True, False):
        def link_to_another_set(run, exists=exists):
            os.mkdir(f"{run}/other")
            if exists:
                shutil.copy(INSTR_SET, f"{run}/other/instr.set")
            os.symlink("other/instr.set", f"{run}/sym.lnk")
            return "sym.lnk"
        cases.append(tavir_case(f"-l a link to another INSTR.SET{'' if exists else ' not there'}",
                                CLEAN, ["-l", "@NAME@"], link_to_another_set, refused=True,
                                kept_nodes=["sym.lnk"]))
    # tavir-dis: the image and the set.
    for target in ("IMG.BIN", "INSTR.SET"):
        for what, spell in SPELLINGS:
            case = Case(f"tavir-dis -o NAME, {what} to {target}", DIS,
                        ["-o", "@NAME@", "IMG.BIN"], lambda run, t=target, s=spell: s(run, t),
                        ["IMG.BIN", "INSTR.SET"], refused=True)
            case.source = CLEAN
            cases.append(case)
    return cases


def make_node(run, kind, name):
    path = f"{run}/{name}"
    if kind == "device":
        os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))  # a null device of our own
    elif kind == "FIFO":
        os.mkfifo(path)
    else:
        with open(f"{run}/outside.txt", "wb") as f:
            f.write(b"an unrelated file\r\n")
        os.symlink("outside.txt", path)
    return name


def kind_cases():
    kinds = ["FIFO", "symbolic link"]
    if os.geteuid() == 0:
        kinds.insert(0, "device")
    else:
        print("skipped: the device rows (mknod needs root)")
    cases = []
    for source, kind in ((CLEAN, "clean"), (BAD, "bad")):
        for made in kinds:
            for switch, _ in NAMED:
                name = "OUT.LST"
                cases.append(tavir_case(f"{switch} a {made}, {kind} source", source,
                                        [switch, name], lambda run, m=made, n=name: make_node(run, m, n),
                                        kept_nodes=[name]))
            for switch, default, _ in DEFAULT:
                cases.append(tavir_case(f"{default} a {made}, {kind} source", source,
                                        [switch] if switch else [],
                                        lambda run, m=made, d=default: make_node(run, m, d),
                                        kept_nodes=[default]))
        # The temporary listing is read back and removed: it must be a plain file of
        # the run's own, and anything else of its name is refused and left.
        cases.append(tavir_case(f"PROG.TMP a {made}, {kind} source", source, ["-w"],
                                lambda run, m=made: make_node(run, m, "PROG.TMP"),
                                refused=True, kept_nodes=["PROG.TMP"]))
    for made in kinds:
        case = Case(f"tavir-dis -o a {made}", DIS, ["-o", "OUT.ASM", "IMG.BIN"],
                    lambda run, m=made: make_node(run, m, "OUT.ASM"), ["IMG.BIN", "INSTR.SET"],
                    refused=False, kept_nodes=["OUT.ASM"])
        case.source = CLEAN
        cases.append(case)
    return cases


def main():
    root = tempfile.mkdtemp(prefix="tavir-targets-")
    try:
        cases = protected_cases() + kind_cases()
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
            failures = [p for problems in pool.map(lambda c: check(c, root), cases)
                        for p in problems]
        for failure in failures[:30]:
            print("FAIL:", failure)
        print(f"{len(cases)} runs, {len(failures)} failures")
        return 1 if failures else 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Bad input that is too big to keep in the repository, or that needs the run's own
set-up (an unprivileged user, a full disk): each case states its outcome.

usage: bad_input_test.py TAVIR
"""

import itertools
import os
import pwd
import random
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

TAVIR = os.path.abspath(sys.argv[1])
TIMEOUT = 120

BANNER = "TAVIR  8749H EPROM Assembler  v1.3  1/12/92  by Veldrun"
COMPLETE = "Assembly complete -- no errors detected."
GATE = "Compiler cannot continue"
ACCESS_DENIED = "File Error: File access denied"
DISK_FULL = "Fatal error 101: Disk write error."

failures = []
skipped = []


def lines(*texts):
    return "".join(t + "\r\n" for t in texts).encode("latin-1")


class Run:
    def __init__(self, folder, done):
        self.folder = folder
        self.status = done.returncode
        self.screen = done.stdout.decode("latin-1").split("\n")[:-1]
        self.errors = done.stderr.decode("latin-1")

    def file(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()


def assemble(folder, files, args, user=None, modes=None, file_size_limit=None,
             at_limit=signal.SIG_DFL):
    """Writes `files` into `folder`, runs the program there and checks that it did
    not crash, hang or report on standard error, nor change an input."""
    for name, data in files.items():
        path = os.path.join(folder, name)
        if os.path.islink(path) or os.path.exists(path):
            continue
        with open(path, "wb") as f:
            f.write(data)
    for name, mode in (modes or {}).items():
        os.chmod(os.path.join(folder, name), mode)
    command = [TAVIR] + args
    if user is not None:
        for name in files:
            os.chmod(os.path.join(folder, name), (modes or {}).get(name, 0o644))
        who = pwd.getpwnam(user)
        command = ["setpriv", f"--reuid={who.pw_uid}", f"--regid={who.pw_gid}",
                   "--clear-groups"] + command
    try:
        done = subprocess.run(command, cwd=folder, env={"PATH": "/usr/bin:/bin"},
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT,
                              preexec_fn=None if file_size_limit is None
                              else lambda: limit_file_size(file_size_limit, at_limit))
    except subprocess.TimeoutExpired:
        raise AssertionError(f"{args}: no end within {TIMEOUT} s")
    run = Run(folder, done)
    assert run.status >= 0, f"{args}: ended by signal {-run.status}"
    assert run.errors == "", f"{args}: standard error: {run.errors[:2000]}"
    for name, data in files.items():
        if not os.path.islink(os.path.join(folder, name)):
            with open(os.path.join(folder, name), "rb") as f:
                assert f.read() == data, f"{args}: input {name} changed"
    return run


def limit_file_size(size, at_limit):
    """In the child: no file grows past `size` bytes. With SIGXFSZ at its usual action,
    as a shell leaves it, the program itself must take a write past the limit for a
    full disk's, and not be killed; ignored, the write fails as on a full disk."""
    signal.signal(signal.SIGXFSZ, at_limit)
    resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))


def case(function):
    """Runs one case in a fresh folder; a failed assertion is recorded."""
    folder = tempfile.mkdtemp(prefix="tavir-bad-")
    try:
        function(folder)
        print(f"ok    {function.__name__}")
    except AssertionError as problem:
        failures.append(f"{function.__name__}: {problem}")
        print(f"FAIL  {function.__name__}: {problem}")
    finally:
        for root, dirs, _ in os.walk(folder):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        shutil.rmtree(folder)
    return function


def expect_screen(run, wanted):
    assert run.screen == wanted, f"screen {run.screen[:40]}\nwanted {wanted}"


# ---- Sizes ---------------------------------------------------------------------------

@case
def random_bytes(folder):
    # Every byte value, CR, LF and Ctrl-Z included, with all outputs asked for: the run
    # ends at the error gate, every error with its line.
    for seed in range(1, 6):
        generator = random.Random(seed)
        source = bytes(generator.randrange(256) for _ in range(20000))
        sub = os.path.join(folder, str(seed))
        os.mkdir(sub)
        run = assemble(sub, {"PROG.ASM": source}, ["prog", "-w", "-e", "-l", "-h", "-b"])
        assert run.status == 1, f"seed {seed}: status {run.status}"
        assert run.screen[0] == BANNER and run.screen[-1] == GATE, f"seed {seed}: {run.screen[-3:]}"
        count = int(run.screen[-2].split()[0])
        reports = run.file("PROG.ERR").split(b"\r\n")[:-1]
        assert count == len(reports) > 0, f"seed {seed}: {count} errors, {len(reports)} reported"


def peak_memory_of_children():
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss  # kilobytes


@case
def ten_megabyte_line(folder):
    # The line keeps its first 255 characters; reading is streamed, so the run needs
    # no more memory than one with a short line. (The children's peak counts this
    # script's own memory before the program starts: the line is written in pieces.)
    assemble(folder, {"SMALL.ASM": lines("A" * 300, " NOP")}, ["small"])
    small = peak_memory_of_children()
    with open(os.path.join(folder, "PROG.ASM"), "wb") as f:
        for _ in range(10):
            f.write(b"A" * 1_000_000)
        f.write(lines("", " NOP"))
    run = assemble(folder, {}, ["prog", "-w"])
    assert os.path.getsize(os.path.join(folder, "PROG.ASM")) == 10_000_008
    expect_screen(run, [BANNER, "Syntax error >>>        Line 1",
                        "Syntax error>>> " + "A" * 239 + "    Line 1",
                        "", "   2 Errors detected", GATE])
    listing = run.file("PROG.WRK").split(b"\r\n")
    assert listing[0] == b"   1       0000" + b" " * 14 + b"A" * 30 + b" " * 16, listing[0][:80]
    assert listing[1].startswith(b"   2       0000  00"), listing[1]
    grown = peak_memory_of_children() - small
    assert grown < 4096, f"a 10 MB line took {grown} KB more memory than a short one"


@case
def one_million_lines(folder):
    # More than 65535 errors and line numbers past 65535: neither counter wraps.
    overflow = ["ORG 123"] * 65537
    quiet = (["ORG 0", "; a comment", ""] * 400_000)[:1_000_000 - 1 - len(overflow)]
    source = overflow + quiet
    numbered = len(overflow) + quiet.count("ORG 0")
    source.append(" NOP X")
    run = assemble(folder, {"PROG.ASM": lines(*source)}, ["prog"])
    last = numbered + 1
    assert len(source) == 1_000_000
    assert run.screen[1] == "Hex Constant Overflow >>> 123    Line 1", run.screen[1]
    assert run.screen[65537] == "Hex Constant Overflow >>> 123    Line 65537", run.screen[65537]
    assert run.screen[-5:] == [f"Syntax error >>>X    Line {last}",
                               f"Syntax error>>>  NOP X    Line {last}",
                               "", "65539 Errors detected", GATE], run.screen[-5:]
    assert run.status == 1, run.status


@case
def code_image_overflow(folder):
    # 2097 code bytes: the 2097th is reported once, with its line, and nothing after it
    # is stored; the error gate stops the run.
    source = [" NOP"] * 2096 + [" NOP", " MOV A,#01", "LATE NOP", " JMP LATE"]
    run = assemble(folder, {"PROG.ASM": lines(*source)}, ["prog", "-l"])
    expect_screen(run, [BANNER, "Program too large for code image    Line 2097",
                        "", "   1 Errors detected", GATE])
    assert run.status == 1
    label_listing = run.file("PROG.LAB").split(b"\r\n")[:-1]
    assert len(label_listing) == 2096 + 1 and label_listing[2095] == b"2096 00", label_listing[-2:]
    assert label_listing[-1] == b"Label: LATE  Position:2096", label_listing[-1]
    assert not os.path.exists(os.path.join(folder, "PROG.OBJ"))


def object_bytes(text):
    """The bytes of an Intel HEX file by address, with every checksum checked."""
    image = {}
    for record in text.decode("ascii").split("\r\n")[:-1]:
        data = bytes.fromhex(record[1:])
        assert sum(data) % 256 == 0, f"checksum of {record}"
        if data[3] == 0:
            address = data[1] * 256 + data[2]
            for i, b in enumerate(data[4:-1]):
                image[address + i] = b
    return image


@case
def jump_and_call_to_every_page(folder):
    # A JMP and a CALL to a label in each page 0 to 8; page 8 lies past the 2048
    # bytes that the page bits reach and wraps to page 0, as the chip does.
    pages = range(9)
    targets = {p: p * 256 + p + (40 if p == 0 else 0) for p in pages}
    code, location = {}, 0
    for p in pages:
        code[location] = f" JMP PAGE{p}"
        code[location + 2] = f" CALL PAGE{p}"
        location += 4
    for p in pages:
        code[targets[p]] = f"PAGE{p} NOP"
    source, at = [], 0
    while at <= max(targets.values()):
        line = code.get(at, " NOP")
        source.append(line)
        at += 2 if "JMP" in line or "CALL" in line else 1
    run = assemble(folder, {"PROG.ASM": lines(*source)}, ["prog", "-w"])
    expect_screen(run, [BANNER, "", COMPLETE])
    image = object_bytes(run.file("PROG.OBJ"))
    for p in pages:
        jump, call = image[4 * p], image[4 * p + 2]
        low = targets[p] % 256
        assert (jump, image[4 * p + 1]) == ((p % 8) * 32 + 0x04, low), f"JMP P{p}: {jump:02X}"
        assert (call, image[4 * p + 3]) == ((p % 8) * 32 + 0x14, low), f"CALL P{p}: {call:02X}"
    # The work file keeps the first phase's opcodes.
    listing = run.file("PROG.WRK").split(b"\r\n")
    assert listing[2][17:21] == b"0401" and listing[3][17:21] == b"1401", listing[2:4]


# ---- Unprivileged runs ---------------------------------------------------------------

def unprivileged_user():
    """A user for whom permissions count: None when this process is one already,
    else "nobody" through setpriv; False when that is impossible."""
    if os.geteuid() != 0:
        return None
    if shutil.which("setpriv") is None:
        return False
    try:
        who = pwd.getpwnam("nobody")
    except KeyError:
        return False
    probe = subprocess.run(["setpriv", f"--reuid={who.pw_uid}", f"--regid={who.pw_gid}",
                            "--clear-groups", "true"], capture_output=True)
    if probe.returncode != 0:
        return False
    return "nobody"


USER = unprivileged_user()


def as_user(function):
    if USER is False:
        skipped.append(function.__name__)
        print(f"skip  {function.__name__}: no unprivileged user")
        return function

    def wrapped(folder):
        os.chmod(folder, 0o777)
        function(folder)

    wrapped.__name__ = function.__name__
    return case(wrapped)


def user_run(folder, files, args, modes=None):
    return assemble(folder, files, args, user=USER, modes=modes)


@as_user
def unreadable_include(folder):
    run = user_run(folder, {"PROG.ASM": lines(" NOP", " INCLUDE sub.inc", " RET"),
                            "SUB.INC": lines(" NOP")}, ["prog", "-w"], modes={"SUB.INC": 0})
    expect_screen(run, [BANNER, "Warning -- Error opening include file: SUB.INC", "", COMPLETE])
    assert run.status == 0
    assert b"Including" not in run.file("PROG.WRK")


@as_user
def unreadable_source(folder):
    run = user_run(folder, {"PROG.ASM": lines(" NOP")}, ["prog", "-e"], modes={"PROG.ASM": 0})
    expect_screen(run, [BANNER, ACCESS_DENIED])
    assert run.status == 1 and run.file("PROG.ERR") == b""


@as_user
def read_only_folder_for_the_temporary_listing(folder):
    os.mkdir(os.path.join(folder, "ro"))
    run = user_run(folder, {"ro/PROG.ASM": lines(" NOP")}, ["ro/prog", "-w"],
                   modes={"ro": 0o555})
    expect_screen(run, [BANNER, ACCESS_DENIED])
    assert run.status == 1 and sorted(os.listdir(os.path.join(folder, "ro"))) == ["PROG.ASM"]


@as_user
def read_only_folder_for_every_other_output(folder):
    # The error listing, label listing, hex dump and binary image are given up with
    # their messages; the object file cannot be, and ends the run.
    os.mkdir(os.path.join(folder, "ro"))
    run = user_run(folder, {"ro/PROG.ASM": lines(" NOP")}, ["ro/prog", "-e", "-l", "-h", "-b"],
                   modes={"ro": 0o555})
    expect_screen(run, [BANNER, ACCESS_DENIED, ACCESS_DENIED, "", ACCESS_DENIED,
                        "Error opening ASCII HEX file for output: RO/PROG.HEX",
                        "Fatal error 5: File access denied"])
    assert run.status == 5 and sorted(os.listdir(os.path.join(folder, "ro"))) == ["PROG.ASM"]


# ---- A full disk ---------------------------------------------------------------------

def full_disk(function):
    if os.geteuid() != 0:
        skipped.append(function.__name__)
        print(f"skip  {function.__name__}: the test's own full device needs root (mknod)")
        return function
    return case(function)


def full_device(folder):
    """A device that takes no byte (the kernel's full device, 1 7), made in the test's
    own folder: no test names a real /dev entry as an output."""
    path = os.path.join(folder, "full.dev")
    if not os.path.lexists(path):
        os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
    return path


def on_full_disk(folder, name):
    os.symlink(full_device(folder), os.path.join(folder, name))


def device_and_link_kept(folder, name=None):
    """An output that could not be written whole is removed only when it is a plain
    file: the device, and a link to it, stay."""
    device = full_device(folder)
    assert stat.S_ISCHR(os.lstat(device).st_mode), "the full device was removed"
    if name:
        assert os.path.realpath(os.path.join(folder, name)) == device, f"{name} removed"


# The temporary listing is read back and removed, so the run takes only a plain file
# of its own for it: a link of its name, to a device here, is refused and stays.
@full_disk
def full_disk_for_the_listing(folder):
    on_full_disk(folder, "PROG.TMP")
    run = assemble(folder, {"PROG.ASM": lines(" NOP")}, ["prog", "-w"])
    expect_screen(run, [BANNER, "File Error: File access denied"])
    assert run.status == 1
    device_and_link_kept(folder, "PROG.TMP")


@full_disk
def full_disk_for_the_label_listing(folder):
    run = assemble(folder, {"PROG.ASM": lines(" NOP")}, ["prog", "-l", full_device(folder)])
    expect_screen(run, [BANNER, DISK_FULL])
    assert run.status == 101
    device_and_link_kept(folder)


@full_disk
def full_disk_for_the_error_listing(folder):
    run = assemble(folder, {"PROG.ASM": lines(" BAD")}, ["prog", "-e", full_device(folder)])
    expect_screen(run, [BANNER, "Syntax error >>>        Line 1", "Syntax error>>>  BAD    Line 1",
                        "", "   2 Errors detected", GATE, DISK_FULL])
    assert run.status == 101


@full_disk
def full_disk_for_the_object_file(folder):
    on_full_disk(folder, "PROG.OBJ")
    run = assemble(folder, {"PROG.ASM": lines(" NOP")}, ["prog", "-h", full_device(folder)])
    expect_screen(run, [BANNER, "", DISK_FULL])
    assert run.status == 101
    device_and_link_kept(folder, "PROG.OBJ")


@full_disk
def full_disk_for_the_binary_image(folder):
    # A short block write is reported and the run goes on.
    on_full_disk(folder, "PROG.BIN")
    run = assemble(folder, {"PROG.ASM": lines(" NOP")}, ["prog", "-b"])
    expect_screen(run, [BANNER, "", "Error writing binary file to output: PROG.BIN", COMPLETE])
    assert run.status == 0 and os.path.realpath(os.path.join(folder, "PROG.BIN")) == full_device(folder)


# A disk that fills up while an output is written (every file may grow to the limit,
# as on a disk with that much room): the output that could not be written whole is
# removed, and so is the temporary listing.
FILLED_DISKS = [
    # (the output that fills the disk, parameters, code bytes, limit, files left)
    ("object file", ["prog"], 2000, 4096, []),
    ("hex dump", ["prog", "-h"], 2000, 4096, []),
    ("temporary listing", ["prog", "-w"], 2000, 4096, []),
    ("label listing", ["prog", "-l"], 2000, 4096, []),
]


@case
def filled_disk_leaves_no_partial_output(folder):
    for (what, args, code_bytes, limit, left), at_limit in itertools.product(
            FILLED_DISKS, (signal.SIG_DFL, signal.SIG_IGN)):
        work = os.path.join(folder, what.replace(" ", "-") + str(int(at_limit)))
        os.mkdir(work)
        source = {"PROG.ASM": lines(*[" NOP"] * code_bytes)}
        run = assemble(work, source, args, file_size_limit=limit, at_limit=at_limit)
        assert run.status == 101 and run.screen[-1] == DISK_FULL, \
            f"{what}, SIGXFSZ {at_limit!r}: status {run.status}, {run.screen[-2:]}"
        names = sorted(set(os.listdir(work)) - set(source))
        assert names == left, f"{what}: files left {names}, wanted {left}"


@case
def filled_disk_for_the_image(folder):
    # A short image is reported and removed; the object file written before it stays.
    run = assemble(folder, {"PROG.ASM": lines(" NOP")}, ["prog", "-b"], file_size_limit=1024)
    expect_screen(run, [BANNER, "", "Error writing binary file to output: PROG.BIN", COMPLETE])
    assert run.status == 0 and sorted(os.listdir(folder)) == ["PROG.ASM", "PROG.OBJ"], \
        sorted(os.listdir(folder))


print(f"{len(failures)} failed, {len(skipped)} skipped")
sys.exit(1 if failures else 0)

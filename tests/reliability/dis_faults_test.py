#!/usr/bin/env python3
"""tavir-dis on failing files: every host file operation of a run failed in turn (the
fault-injection build, each write taking at most 700 bytes), and a filled disk (a
file size limit) under the real program. The failure is reported in one line on
standard error with its own exit status, no input changes, and no source cut short
is left behind.

usage: dis_faults_test.py TAVIR_DIS TAVIR_DIS_FAULTY
"""

import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_sweep import files_in, prepare, read_trace  # noqa: E402

DIS, DIS_FAULTY = (os.path.abspath(p) for p in sys.argv[1:3])
TIMEOUT = 30
SET = b"NOP 00\r\nJMP $ 04 2\r\nMOV A,# 23 2\r\nRET 83\r\nDB DATA\r\n"
IMAGE = bytes([0x23, 0x12, 0x04, 0x06, 0x00, 0x83, 0x00, 0x04, 0x00] * 200)
INPUTS = {"SET.SET": SET, "IMAGE.BIN": IMAGE}
ARGS = ["-s", "SET.SET", "-o", "OUT.ASM", "IMAGE.BIN"]
CHUNK = {"TAVIR_HOST_CHUNK": "700"}
# The file of the failed operation: its report and exit status.
OUTCOMES = {
    "IMAGE.BIN": ("tavir-dis: cannot read image IMAGE.BIN: Disk write error.\n", 2),
    "SET.SET": ("tavir-dis: cannot read instruction set SET.SET: Disk write error.\n", 3),
    "OUT.ASM": ("tavir-dis: cannot write OUT.ASM: Disk write error.\n", 4),
}
failures = []


def run(binary, folder, env, preexec_fn=None):
    return subprocess.run([binary] + ARGS, cwd=folder, env={"PATH": "/usr/bin:/bin", **env},
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT,
                          preexec_fn=preexec_fn)


def check_failed_run(what, folder, done, report, status):
    if done.stderr.decode("latin-1") != report or done.returncode != status:
        failures.append(f"{what}: status {done.returncode}, {done.stderr!r}")
    left = files_in(folder)
    for name, data in INPUTS.items():
        if left.pop(name, None) != data:
            failures.append(f"{what}: input {name} changed")
    if left:
        failures.append(f"{what}: files left {sorted(left)}")


def every_operation_failed(work):
    folder = os.path.join(work, "traced")
    os.mkdir(folder)
    prepare(folder, INPUTS, {})
    done = run(DIS_FAULTY, folder, {**CHUNK, "TAVIR_TRACE_FILE": os.path.join(work, "trace")})
    assert done.returncode == 0 and done.stderr == b"", done
    whole = files_in(folder)["OUT.ASM"]
    ops = read_trace(os.path.join(work, "trace"))
    writes = sum(1 for kind, name, _ in ops if kind == "write" and name == "OUT.ASM")
    assert writes > 1 and len(whole) > 4096, "the source must take several writes"
    for n, (kind, name, _) in enumerate(ops, 1):
        folder = os.path.join(work, str(n))
        os.mkdir(folder)
        prepare(folder, INPUTS, {})
        done = run(DIS_FAULTY, folder, {**CHUNK, "TAVIR_FAIL_AT": str(n)})
        check_failed_run(f"failed operation {n} ({kind} {name})", folder, done, *OUTCOMES[name])
    print(f"tavir-dis: each of {len(ops)} operations failed in turn, {writes} writes of the source")


def limit_file_size(size, at_limit):
    """In the child: no file grows past `size` bytes. With SIGXFSZ at its usual action,
    as a shell leaves it, the write past the limit must fail as on a full disk, as it
    does with the signal ignored."""
    signal.signal(signal.SIGXFSZ, at_limit)
    resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))


def filled_disk(work):
    for at_limit in (signal.SIG_DFL, signal.SIG_IGN):
        folder = os.path.join(work, f"filled{int(at_limit)}")
        os.mkdir(folder)
        prepare(folder, INPUTS, {})
        done = run(DIS, folder, {}, preexec_fn=lambda: limit_file_size(4096, at_limit))
        check_failed_run(f"filled disk, SIGXFSZ {at_limit!r}", folder, done,
                         *OUTCOMES["OUT.ASM"])
    print("tavir-dis: a filled disk leaves no source cut short")


def main():
    work = tempfile.mkdtemp(prefix="tavir-dis-faults-")
    try:
        every_operation_failed(work)
        filled_disk(work)
    finally:
        shutil.rmtree(work)
    for f in failures[:40]:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

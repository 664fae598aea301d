#!/usr/bin/env python3
"""The instruction set that a run protects is the set it reads.

Each run of the fault-injection builds stops itself (TAVIR_SIGNAL_AT with SIGSTOP)
just before a host file operation that falls between the moment the set is found and
the moment its lines would be read, or its output written; while it is stopped, the
names change: another INSTR.SET appears in the current folder, ahead of the one on
the search path, or another file is renamed over the set named on the command line.
The run then goes on. tavir must assemble with the set it found first (the other set
has no entries, so every line would be an error), and tavir-dis must keep refusing
an output that is a hard link to the set it read.

usage: set_found_once_test.py TAVIR_FAULTY TAVIR_DIS_FAULTY
"""

import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_sweep import COMPLETE, read_trace  # noqa: E402

FAULTY, DIS_FAULTY = (os.path.abspath(p) for p in sys.argv[1:3])
TIMEOUT = 30
SET = b"NOP 00\r\nMOV A,# 23 2\r\nRET 83\r\nDB DATA\r\n"
OTHER_SET = b"; a set of no entries\r\n"
PROGRAM = b"START NOP\r\n      MOV A,#12\r\n      RET\r\n"
IMAGE = bytes([0x00, 0x23, 0x12, 0x83])
failures = []


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def replace_with_other_set(name):
    def change(folder):
        write(os.path.join(folder, "NEW.SET"), OTHER_SET)
        os.replace(os.path.join(folder, "NEW.SET"), os.path.join(folder, name))
    return change


def other_set_in_current_folder(folder):
    write(os.path.join(folder, "INSTR.SET"), OTHER_SET)


def stopped_run(binary, folder, args, env, at, change):
    """The run, stopped before operation `at`, `change` made, then gone on."""
    run = subprocess.Popen([binary] + args, cwd=folder, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env={**env, "TAVIR_SIGNAL_AT": str(at),
                                "TAVIR_SIGNAL": str(int(signal.SIGSTOP))})
    _, status = os.waitpid(run.pid, os.WUNTRACED)
    if not os.WIFSTOPPED(status):
        run.returncode = os.waitstatus_to_exitcode(status)
        return None
    change(folder)
    os.kill(run.pid, signal.SIGCONT)
    out, err = run.communicate(timeout=TIMEOUT)
    return run.returncode, out.decode("latin-1"), err.decode("latin-1")


def stop_before(binary, make, args, env, operation):
    """The number of the first operation of `operation` (kind, file) in a traced run
    of its own folder."""
    folder = make("traced")
    trace = folder + ".trace"
    subprocess.run([binary] + args, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                   env={**env, "TAVIR_TRACE_FILE": trace}, timeout=TIMEOUT)
    ops = [(kind, name) for kind, name, _ in read_trace(trace)]
    return ops.index(operation) + 1


def assembler_case(work, title, args, set_name, change):
    """A run with the set on the search path (`set_name` None) or in its own folder."""
    path_folder = os.path.join(work, "path")
    os.makedirs(path_folder, exist_ok=True)
    write(os.path.join(path_folder, "INSTR.SET"), SET)
    env = {"PATH": f"{path_folder}:/usr/bin:/bin"}

    def make(which):
        folder = os.path.join(work, title.replace(" ", "-") + "-" + which)
        os.mkdir(folder)
        write(os.path.join(folder, "PROG.ASM"), PROGRAM)
        if set_name:
            write(os.path.join(folder, set_name), SET)
        return folder

    # The first output the command line creates: after the search, before the load.
    at = stop_before(FAULTY, make, args, env, ("create", "PROG.ERR"))
    done = stopped_run(FAULTY, make("stopped"), args, env, at, change)
    if done is None:
        return failures.append(f"{title}: the run did not stop at operation {at}")
    status, out, err = done
    if status != 0 or out.splitlines()[-1:] != [COMPLETE] or err:
        failures.append(f"{title}: status {status}, screen {out!r}, stderr {err!r}")


def disassembler_case(work):
    title = "tavir-dis, the set renamed over after it is read"
    args = ["-s", "S.SET", "-o", "OUT.ASM", "IMAGE.BIN"]
    env = {"PATH": "/usr/bin:/bin"}

    def make(which):
        folder = os.path.join(work, "dis-" + which)
        os.mkdir(folder)
        write(os.path.join(folder, "S.SET"), SET)
        write(os.path.join(folder, "IMAGE.BIN"), IMAGE)
        os.link(os.path.join(folder, "S.SET"), os.path.join(folder, "OUT.ASM"))
        return folder

    # The set is read whole when it is closed; the output is created after it.
    at = stop_before(DIS_FAULTY, make, args, env, ("close", "S.SET"))
    folder = make("stopped")
    done = stopped_run(DIS_FAULTY, folder, args, env, at, replace_with_other_set("S.SET"))
    if done is None:
        return failures.append(f"{title}: the run did not stop at operation {at}")
    status, _, err = done
    if status != 4 or "OUT.ASM: File access denied" not in err:
        failures.append(f"{title}: status {status}, stderr {err!r}")
    if read(os.path.join(folder, "OUT.ASM")) != SET:
        failures.append(f"{title}: the set it read was overwritten")


def main():
    with tempfile.TemporaryDirectory(prefix="tavir-set-once-") as work:
        assembler_case(work, "INSTR.SET made in the current folder", ["prog", "-e"], None,
                       other_set_in_current_folder)
        assembler_case(work, "the named set renamed over", ["--instruction-set=S.SET", "prog",
                                                            "-e"], "S.SET",
                       replace_with_other_set("S.SET"))
        disassembler_case(work)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("the set read is the set found: 3 runs")
    return 0


if __name__ == "__main__":
    sys.exit(main())

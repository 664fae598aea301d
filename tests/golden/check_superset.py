#!/usr/bin/env python3
"""The extended language is a superset: every golden source that assembles without an
error and has no ORG, and every example program, gives the same bytes at the same
locations with --extended.

Without --extended the object file also holds the zeros that fill its last record (and
a record of zeros past code that ends on a record boundary); with it, the stored bytes
alone. So the bytes of the extended run must be exactly those of the other run, and
what only the other run holds must be zeros past the last stored byte.

usage: check_superset.py TAVIR CASES EXAMPLES
"""
import os
import shutil
import subprocess
import sys
import tempfile

CLEAN = "Assembly complete -- no errors detected."
CONTROL = {"args", "env", "alone", "not-on-windows", "only-on-windows", "expected"}


def read_hex(path):
    """The location -> byte map of an Intel HEX file's data records."""
    image = {}
    with open(path, "rb") as f:
        for line in f.read().decode("latin-1").split("\r\n"):
            if not line.startswith(":") or line[7:9] != "00":
                continue
            count, address = int(line[1:3], 16), int(line[3:7], 16)
            for i in range(count):
                image[address + i] = int(line[9 + 2 * i:11 + 2 * i], 16)
    return image


def has_org(folder):
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if name in CONTROL or not os.path.isfile(path) or name.upper() == "INSTR.SET":
            continue
        with open(path, "rb") as f:
            for raw in f.read().decode("latin-1").splitlines():
                fields = raw.split(";")[0].split()
                if fields and fields[0].upper() == "ORG":
                    return True
    return False


def run(tavir, inputs, args, option):
    """The object file of one run in a fresh copy of the inputs, or None."""
    with tempfile.TemporaryDirectory() as work:
        for name in inputs:
            shutil.copy(os.path.join(name[0], name[1]), os.path.join(work, name[1]))
        line = args + ([option] if option else [])
        done = subprocess.run([tavir] + line, cwd=work, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        screen = done.stdout.decode("latin-1")
        objects = [n for n in os.listdir(work) if n.upper().endswith(".OBJ")]
        if CLEAN not in screen or len(objects) != 1:
            return None, screen
        return read_hex(os.path.join(work, objects[0])), screen


def compare(label, legacy, extended):
    """The differences, as lines; empty when the extended bytes are the same."""
    problems = []
    last = max(extended) if extended else -1
    for location, value in sorted(extended.items()):
        if legacy.get(location) != value:
            problems.append(f"{label}: {location:04X} is {value:02X}, not {legacy.get(location)}")
    for location, value in sorted(legacy.items()):
        if location not in extended and (value != 0 or location <= last):
            problems.append(f"{label}: {location:04X} ({value:02X}) is missing")
    return problems[:5]


def cases(folder):
    for name in sorted(os.listdir(folder)):
        case = os.path.join(folder, name)
        files = set(os.listdir(case))
        if files & {"env", "alone", "only-on-windows"}:
            continue
        with open(os.path.join(case, "args")) as f:
            args = [("" if a == '""' else a) for a in f.read().split()]
        if any("@DIR@" in a for a in args) or has_org(case):
            continue
        with open(os.path.join(case, "expected", "screen"), "rb") as f:
            if CLEAN not in f.read().decode("latin-1"):
                continue
        inputs = [(case, n) for n in files - CONTROL if os.path.isfile(os.path.join(case, n))]
        yield name, inputs, args


def examples(folder, root):
    for name in sorted(os.listdir(folder)):
        if name.upper().endswith(".ASM"):
            yield name, [(folder, name), (root, "INSTR.SET")], [name]


def main():
    tavir, cases_folder, examples_folder = sys.argv[1:4]
    root = os.path.dirname(os.path.abspath(examples_folder))
    checked, problems = 0, []
    for label, inputs, args in list(cases(cases_folder)) + list(examples(examples_folder, root)):
        legacy, _ = run(tavir, inputs, args, None)
        if legacy is None:
            continue
        extended, screen = run(tavir, inputs, args, "--extended")
        checked += 1
        if extended is not None:
            problems += compare(label, legacy, extended)
        elif run(tavir, inputs, args, "--strict")[0] is None:
            print(f"{label}: refused with --extended, as with --strict")
        else:
            problems.append(f"{label}: not clean with --extended:\n{screen}")
    for line in problems:
        print(line)
    print(f"{checked} clean sources without ORG compared")
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Real programs written by others for the MCS-48 family rebuild byte for byte: each is
assembled with its own instruction set, and its binary image and its object file must
hold exactly the bytes of the reference image beside it (NAME.REF, the image its own
repository or its own assembler gives), and nothing after them.

The programs are not kept in this repository (their code is their authors'): they lie
in a folder of their own, named when the build is configured (TAVIR_REAL_PROGRAMS),
as NAME.ASM converted for TAVIR beside NAME.REF; NAME.SET beside them, when there is
one, holds the instruction set to assemble it with (by default the project's INSTR.SET).

usage: check_real_programs.py TAVIR PROJECT_SOURCE_DIR PROGRAM_FOLDER"""

import os
import shutil
import subprocess
import sys
import tempfile

from intelhex import IntelHex

IMAGE_SIZE = 2096

def first_difference(want, got):
    for i in range(max(len(want), len(got))):
        a = want[i] if i < len(want) else None
        b = got[i] if i < len(got) else None
        if a != b:
            show = lambda v: "nothing" if v is None else f"{v:02X}"
            return f"at {i:04X} the reference has {show(a)}, TAVIR {show(b)}"
    return None


def check(tavir, examples, name, instruction_set):
    reference = open(os.path.join(examples, name + ".REF"), "rb").read()
    with tempfile.TemporaryDirectory(prefix="tavir-real-") as work:
        shutil.copy(os.path.join(examples, name + ".ASM"), work)
        shutil.copy(instruction_set, os.path.join(work, "INSTR.SET"))
        run = subprocess.run([tavir, name, "-b"], cwd=work, capture_output=True, text=True,
                             env={"PATH": "/usr/bin:/bin"}, stdin=subprocess.DEVNULL)
        if run.returncode != 0 or "no errors detected" not in run.stdout:
            return f"status {run.returncode}:\n{run.stdout}{run.stderr}"
        image = open(os.path.join(work, name + ".BIN"), "rb").read()
        if len(image) != IMAGE_SIZE:
            return f"the image has {len(image)} bytes"
        # The image: the reference's bytes, then an empty rest.
        wanted = reference + bytes(IMAGE_SIZE - len(reference))
        difference = first_difference(wanted, image)
        if difference:
            return "binary image: " + difference
        # The object file: from location 0, the same bytes; its last record may run on
        # with empty cells.
        hexfile = IntelHex(os.path.join(work, name + ".OBJ"))
        if hexfile.minaddr() != 0:
            return f"the object file starts at {hexfile.minaddr():04X}"
        data = bytes(hexfile.tobinarray(start=0, end=hexfile.maxaddr()))
        difference = first_difference(wanted[:len(data)], data)
        if difference or len(data) < len(reference):
            return "object file: " + (difference or f"ends at {len(data):04X}")
    return None


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    tavir, source_dir, examples = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    names = sorted(entry[:-4] for entry in os.listdir(examples)
                   if entry.endswith(".ASM") and os.path.isfile(os.path.join(examples, entry[:-4] + ".REF")))
    if not names:
        print(f"no NAME.ASM with its NAME.REF in {examples}")
        return 1
    failures = checked = 0
    for name in names:
        instruction_set = os.path.join(examples, name + ".SET")
        if not os.path.isfile(instruction_set):
            instruction_set = os.path.join(source_dir, "INSTR.SET")
        checked += 1
        problem = check(tavir, examples, name, instruction_set)
        shown = os.path.basename(instruction_set)
        if problem:
            failures += 1
            print(f"FAIL {name} ({shown}): {problem}")
        else:
            print(f"ok   {name} ({shown}): byte for byte")
    print(f"{checked - failures} of {checked} real programs rebuilt byte for byte")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

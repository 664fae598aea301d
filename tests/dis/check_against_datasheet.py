#!/usr/bin/env python3
"""tavir-dis decodes every opcode as the data sheet's opcode map reads it.

    check_against_datasheet.py TAVIR_DIS --variant nmos|cmos|upi41 SET

An image holds every opcode at eight times its value, with a second byte 00 and NOPs
after it (so that every JMP, CALL and conditional jump of page 0 lands on an
instruction and every label has its place). Read with --linear and the set, each
opcode must come out as the map's instruction, with the map's length, and each opcode
that the map leaves undefined as a data line. The map is the one typed in from the
data sheet (tests/instrset), not the set.
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "instrset"))
import datasheet_opcodes as sheet  # noqa: E402


def decoded_lines(source):
    """{location: (mnemonic, operand, byte count)} of the source's code lines."""
    lines = {}
    for line in source.decode("latin-1").split("\r\n"):
        code, _, comment = line.partition(";")
        words = comment.split()
        if not code.strip() or not words:
            continue
        fields = code.split()
        if not code[0].isspace():
            fields = fields[1:]  # the label
        location = int(words[0], 16)
        if fields[0] == "DB":
            lines[location] = ("DB", "", 0)
        else:
            operand = fields[1] if len(fields) > 1 else ""
            lines[location] = (fields[0], operand, len(words) - 1)
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dis")
    parser.add_argument("set")
    parser.add_argument("--variant", default="nmos")
    args = parser.parse_args()
    sheet.select(args.variant)
    image = bytearray(2048)
    for opcode in range(256):
        image[8 * opcode] = opcode
    with tempfile.TemporaryDirectory(prefix="tavir-dis-sheet-") as folder:
        path = os.path.join(folder, "ALL.BIN")
        with open(path, "wb") as f:
            f.write(image)
        run = subprocess.run([args.dis, "--linear", "-s", args.set, path], capture_output=True)
    if run.returncode != 0:
        print(run.stderr.decode(errors="replace"))
        return 1
    lines = decoded_lines(run.stdout)
    faults = []
    for opcode in range(256):
        got = lines.get(8 * opcode)
        if sheet.cell(opcode) is None:
            if not got or got[0] != "DB":
                faults.append(f"{opcode:02X}: undefined, but decoded as {got}")
            continue
        mnemonic, pattern, _text, _length = sheet.file_form(opcode)
        length = sheet.instruction_length(opcode)
        fits = got and got[0] == mnemonic and got[2] == length and (
            pattern == "$" or got[1] == pattern or
            (pattern.endswith("#") and got[1].startswith(pattern)))
        if not fits:
            faults.append(f"{opcode:02X}: {sheet.cell(opcode)}, but decoded as {got}")
    for fault in faults:
        print(fault)
    print(f"{args.variant}: {256 - len(faults)} of 256 opcodes as the data sheet reads them")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

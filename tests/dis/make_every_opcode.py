#!/usr/bin/env python3
"""Writes EVERYOP.ASM: a program of 2096 bytes, the whole code image, that uses every
opcode of an instruction set and every other byte value as data.

    make_every_opcode.py INSTR.SET > tests/dis/EVERYOP.ASM

Each 256-byte page begins with a label and runs through the set's entries in turn
(immediates with ever other bytes, conditional jumps and DJNZ to the page's label),
then CALLs and a JMP to every page, so that all sixteen JMP and CALL opcodes occur,
then the bytes that are no opcode as data. The last 48 bytes, in the second 2K half,
jump back.
"""

import os
import sys

sys.dont_write_bytecode = True  # leave no cache files in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import set_lines  # noqa: E402

PAGE = 256
SIZE = 2096


def entries(text):
    """(mnemonic, pattern, opcode, length) of each instruction that a source can write."""
    return [(e.mnemonic, e.pattern, e.opcode, int(e.length) if e.length else 1)
            for e in set_lines.instructions(text)]


def data_mnemonic(text):
    return next(e.mnemonic for e, kind in set_lines.declarations(text)
                if kind == set_lines.DATA_STATEMENT)


def main():
    with open(sys.argv[1], "rb") as file:
        text = file.read()
    table = entries(text)
    data_statement = data_mnemonic(text)
    opcodes = {int(e[2], 16) for e in table if e[0] not in ("JMP", "CALL")}
    opcodes |= {0x04 | p << 5 for p in range(8)} | {0x14 | p << 5 for p in range(8)}
    undefined = [b for b in range(256) if b not in opcodes]
    plain = [e for e in table if e[0] not in ("JMP", "CALL")]
    lines = [
        "; EVERYOP.ASM -- every opcode of the 8749H in one program of 2096 bytes,",
        "; the whole code image; the bytes that are no opcode stand in data lines.",
        "; Made by tests/dis/make_every_opcode.py; the disassembler's round trip",
        "; rebuilds its image with every instruction set.",
    ]
    location = 0
    step = 0
    for page in range(9):
        end = min((page + 1) * PAGE, SIZE)
        tail = 8 * 2 * 2 + 2 if page < 8 else 2
        label = f"PAGE{page}"
        first = True
        while True:
            mnemonic, pattern, _opcode, length = plain[step % len(plain)]
            if location + length > end - tail - (len(undefined) if page < 8 else 0):
                break
            step += 1
            if pattern == "":
                text = mnemonic
            elif pattern == "$":
                text = f"{mnemonic} {label}" if page < 8 else f"{mnemonic} {step % 256:02X}"
            elif pattern.endswith("#"):
                operand = label if mnemonic == "DJNZ" and page < 8 else f"{step * 37 % 256:02X}"
                text = f"{mnemonic} {pattern}{operand}"
            else:
                text = f"{mnemonic} {pattern}"
            lines.append(f"{label if first else '':8}{text}")
            first = False
            location += length
        if page < 8:
            for target in range(8):
                lines.append(f"        CALL PAGE{target}")
                lines.append(f"        JMP PAGE{target}")
                location += 4
            lines.append(f"        JMP PAGE{(page + 1) % 8}")
            location += 2
            data = undefined[:]
            while location + len(data) < end:
                data.append((location + len(data)) * 7 % 256)
            for i in range(0, len(data), 16):
                lines.append(f"        {data_statement} " + ",".join(f"{b:02X}" for b in data[i:i + 16]))
            location += len(data)
        else:
            while location < end - 2:
                lines.append("        NOP")
                location += 1
            lines.append("        JMP PAGE0")
            location += 2
    assert location == SIZE, location
    sys.stdout.write("".join(line + "\r\n" for line in lines))


if __name__ == "__main__":
    main()

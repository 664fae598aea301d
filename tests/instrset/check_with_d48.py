#!/usr/bin/env python3
"""Cross-checks INSTR.SET and the assembler against the d48 disassembler.

    python3 tests/instrset/check_with_d48.py TAVIR [--variant V] [--instr-set FILE] [--keep DIR]
    python3 tests/instrset/check_with_d48.py --self-test [--variant V] [--instr-set FILE] [--keep DIR]

--variant picks the data sheet and d48's reading: nmos (the 8049/8749H,
the default), cmos, or upi41, which d48 reads with its option -1 (8041
code).

A program that uses every entry of INSTR.SET once, with a sample operand,
is generated as PROG.ASM.  With TAVIR (the path of the assembler) it is
assembled by `tavir PROG -b` in a temporary folder beside a copy of
INSTR.SET; with --self-test the binary image is built here instead, from
the data sheet's opcode map, so that the harness can be trusted on its own.
d48 (Debian package d52) then disassembles PROG.BIN, and every instruction
is checked: mnemonic, operands and length as d48 reads them against the
statement, and the bytes against the data sheet.

Before that, d48's reading of all 256 opcodes is compared with the data
sheet's map.  Where the two disagree the data sheet wins and a note says so;
only the disagreements listed in `known_d48_difference` are accepted, any
other one fails, because it means that either the map here or d48 has to be
looked at again.

Exit status 0 when every check passes, 1 otherwise.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # leave no cache files in the source tree
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import datasheet_opcodes as sheet  # noqa: E402
import set_lines  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
BINARY_IMAGE_SIZE = 2096
MAX_SHOWN = 30
BOUNDARY = 0xFF  # a conditional jump is placed here, its address byte in page 1


# ---------------------------------------------------------------- readings
# A reading is (mnemonic, operand form in the data sheet's words, value):
# ("ADD", "A,#data", 0x3F), ("JNZ", "addr", 0x012), ("NOP", "", None).

def sheet_reading(image, address):
    """What the data sheet makes of the bytes at address: (reading, length),
    or (None, 1) for an undefined opcode."""
    opcode = image[address]
    text = sheet.cell(opcode)
    if text is None:
        return None, 1
    mnemonic, form = sheet.split_cell(text)
    length = sheet.instruction_length(opcode)
    if length == 1:
        return (mnemonic, form, None), 1
    byte = image[address + 1]
    if "#data" in form:
        return (mnemonic, form, byte), 2
    if mnemonic in sheet.PAGED_MNEMONICS:
        return (mnemonic, form, (opcode >> 5) << 8 | byte), 2
    # conditional jumps and DJNZ stay in the page of their address byte
    return (mnemonic, form, ((address + 1) & 0xF00) | byte), 2


def d48_reading(code):
    """The code part of a d48 line ('\\tadd\\ta,#0x3f\\t\\t') as a reading,
    or None where d48 shows no instruction (an undefined opcode): an empty
    line, a leftover label, or, for 8041 code, a data byte ('db0x80')."""
    code = re.sub(r"^X[0-9a-f]{4}:", "", code)
    words = code.split()
    if not words or re.fullmatch(r"X[0-9a-f]{4}|db(0x[0-9a-f]+)?", words[0]):
        return None
    mnemonic = words[0].upper()
    operands = words[1] if len(words) > 1 else ""
    value = None
    found = re.search(r"#0x([0-9a-f]+)", operands)
    if found:
        value = int(found.group(1), 16)
        operands = operands[:found.start()] + "#data" + operands[found.end():]
    found = re.search(r"\bX([0-9a-f]{4})\b", operands)
    if found:
        value = int(found.group(1), 16)
        operands = operands[:found.start()] + "addr" + operands[found.end():]
    return mnemonic, operands.upper().replace("#DATA", "#data").replace("ADDR", "addr"), value


def show(reading):
    if reading is None:
        return "(undefined)"
    mnemonic, form, value = reading
    text = (mnemonic + " " + form).strip()
    if value is None:
        return text
    return text.replace("#data", "#%02X" % value).replace("addr", "%03X" % value)


def known_d48_difference(address, image, d48, d48_length, datasheet, length):
    """Why d48 reads these bytes otherwise than the data sheet, when that is a
    known and checked difference; None otherwise."""
    opcode = image[address]
    if (opcode == 0x01 and sheet.VARIANT == "nmos" and d48 == ("IDL", "", None)
            and datasheet is None and d48_length == length):
        return ("d48 reads 01 as IDL, an instruction of the CMOS parts; the "
                "8049/8749H data sheet leaves 01 undefined")
    if (opcode in (0x88, 0x98) and sheet.VARIANT == "upi41" and d48 is None
            and datasheet is None and d48_length == 2):
        return ("in 8041 code d48 shows %02X, %s BUS,#data on the 8048, as two bytes of "
                "data, the 8048's length; the UPI-41A data sheet leaves it undefined"
                % (opcode, "ORL" if opcode == 0x88 else "ANL"))
    if (d48 is not None and datasheet is not None and (address & 0xFF) == 0xFF
            and d48_length == length
            and d48[:2] == datasheet[:2] and d48[2] == (address & 0xF00) | image[address + 1]):
        return ("d48 puts the target of the jump at %04X in the page of its opcode (%03X); "
                "the data sheet puts it in the page of the address byte (%03X)"
                % (address, d48[2], datasheet[2]))
    return None


# ---------------------------------------------------------------- d48

def run_d48(folder, name, image, end):
    """Disassembles image[0:end] as code; {address: (reading, bytes)}."""
    with open(os.path.join(folder, name + ".BIN"), "wb") as file:
        file.write(bytes(image))
    # without a control file d48 skips runs of 00 bytes
    with open(os.path.join(folder, name + ".ctl"), "w") as file:
        file.write("c 0000-%04x\n" % (end - 1))
    result = subprocess.run(["d48"] + sheet.D48_OPTIONS + ["-d", "-n", name + ".BIN"], cwd=folder,
                            stdin=subprocess.DEVNULL, capture_output=True, text=True)
    listing = os.path.join(folder, name + ".d48")
    if result.returncode != 0 or not os.path.exists(listing):
        raise RuntimeError("d48 failed: " + result.stdout + result.stderr)
    lines = {}
    with open(listing, encoding="latin-1") as file:
        for line in file:
            found = re.search(r";\s([0-9a-f]{4}) - ([0-9a-f]{2}(?: [0-9a-f]{2})*)\t", line)
            if found:
                address = int(found.group(1), 16)
                lines[address] = (d48_reading(line[:found.start()]),
                                  [int(b, 16) for b in found.group(2).split()])
    return lines


def compare(address, image, d48_line, expected, problems, notes, source=""):
    """One instruction: d48 against what is expected (the statement, or the
    data sheet's own reading), with the data sheet as the judge."""
    datasheet, length = sheet_reading(image, address)
    if d48_line is None:
        problems.append("%04X: d48 shows no instruction starting here%s" % (address, source))
        return
    d48, d48_bytes = d48_line
    if d48_bytes != list(image[address:address + len(d48_bytes)]):
        problems.append("%04X: d48 shows bytes %s that are not in the image" % (address, d48_bytes))
    if datasheet != expected:
        problems.append("%04X: the bytes %s are %s by the data sheet, expected %s%s"
                        % (address, " ".join("%02X" % b for b in image[address:address + length]),
                           show(datasheet), show(expected), source))
    if (d48, len(d48_bytes)) == (datasheet, length):
        return
    reason = known_d48_difference(address, image, d48, len(d48_bytes), datasheet, length)
    if reason:
        sizes = ["", ""] if len(d48_bytes) == length else [
            " (%d bytes)" % len(d48_bytes), " (%d byte%s)" % (length, "s"[:length - 1])]
        notes.append("%04X: d48 reads %s%s, the data sheet %s%s: the data sheet wins (%s)"
                     % (address, show(d48), sizes[0], show(datasheet), sizes[1], reason))
    else:
        problems.append("%04X: d48 reads %s (%d bytes), the data sheet %s (%d bytes), and this "
                        "is no known d48 difference" % (address, show(d48), len(d48_bytes),
                                                        show(datasheet), length))


def check_map_with_d48(folder):
    """d48 and the data sheet over all 256 opcodes, each with an operand byte
    where it takes one.  An undefined opcode is followed by a NOP, which d48
    may take as its second byte (see known_d48_difference) without losing
    the opcode after it."""
    image, starts = bytearray(), []
    for opcode in range(256):
        starts.append(len(image))
        image.append(opcode)
        if sheet.cell(opcode) is None:
            image.append(0x00)
        elif sheet.instruction_length(opcode) == 2:
            image.append(0x5A)
    lines = run_d48(folder, "MAP", image, len(image))
    problems, notes = [], []
    for address in starts:
        compare(address, image, lines.get(address), sheet_reading(image, address)[0],
                problems, notes)
    return problems, notes


# ---------------------------------------------------------------- program

class Statement:
    def __init__(self, entry):
        self.line, self.mnemonic, self.pattern, self.opcode, length = entry[:5]
        self.length = 2 if length == "2" else 1
        self.address = 0
        self.label = ""
        self.operand = None   # immediate value or jump target

    def is_jump(self):
        return self.pattern == "$" or (self.mnemonic == "DJNZ" and self.pattern.endswith("#"))

    def form(self):
        """The operand form in the data sheet's words."""
        if self.pattern == "$":
            return "addr"
        if self.mnemonic == "DJNZ":
            return self.pattern[:-1] + "addr"
        return self.pattern.replace("#", "#data")

    def reading(self):
        return self.mnemonic, self.form(), self.operand

    def source(self, labels):
        if self.pattern == "":
            operand = ""
        elif self.pattern == "$":
            operand = labels[self.operand]
        elif self.is_jump():
            operand = self.pattern + labels[self.operand]
        elif self.pattern.endswith("#"):
            operand = self.pattern + "%02X" % self.operand
        else:
            operand = self.pattern
        text = "%-8s %-6s %-14s" % (self.label, self.mnemonic, operand)
        return text + "; INSTR.SET line %d" % self.line


def lay_out(entries):
    """The entries in file order, except that one conditional jump is kept
    back for location FF, so that its address byte lies in the next page."""
    pending = [Statement(e) for e in entries]
    held = next((s for s in pending if s.pattern == "$"
                 and s.mnemonic not in sheet.PAGED_MNEMONICS), None)
    if held:
        pending.remove(held)
    placed, address = [], 0
    while pending or held:
        if held and (address == BOUNDARY or not pending):
            statement, held = held, None
        else:
            if held and address == BOUNDARY - 1 and pending[0].length == 2:
                short = next((s for s in pending if s.length == 1), None)
                if short:
                    pending.remove(short)
                    pending.insert(0, short)
            statement = pending.pop(0)
        statement.address = address
        placed.append(statement)
        address += statement.length
    return placed, address


def choose_operands(placed):
    """Sample operands: immediates differ from each other and from 00, 04 and
    14; a conditional jump or DJNZ jumps to itself, or, at location FF, to the
    next statement (its target must share the page of the address byte);
    JMP and CALL go to page 1, so that the page bits must be folded in.
    Returns {address: label}."""
    labels = {}
    by_address = {s.address: s for s in placed}
    last = placed[-1]
    value = 0x11
    for statement in placed:
        if statement.mnemonic == "JMP":
            statement.operand = last.address
        elif statement.mnemonic == "CALL":
            statement.operand = (by_address.get(0x101) or last).address
        elif statement.is_jump():
            statement.operand = statement.address
            if (statement.address & 0xFF) == 0xFF:
                statement.operand = statement.address + 2
        elif statement.pattern.endswith("#"):
            statement.operand = value
            value = (value + 0x25) % 256
            while value in (0x00, 0x04, 0x14):
                value += 1
        if statement.is_jump():
            labels[statement.operand] = "LAB%03X" % statement.operand
    for statement in placed:
        statement.label = labels.get(statement.address, "")
    return labels


def program_text(placed, labels):
    lines = ["; Every entry of INSTR.SET once, with a sample operand.",
             "; Generated by check_with_d48.py."]
    lines += [s.source(labels).rstrip() for s in placed]
    return "\r\n".join(lines) + "\r\n"


def datasheet_image(placed):
    """The binary image as the data sheet gives it: the opcode of each
    statement's mnemonic and form, the page bits in JMP and CALL."""
    opcodes = {}
    for opcode in sheet.defined_opcodes():
        mnemonic, form = sheet.split_cell(sheet.cell(opcode))
        opcodes.setdefault((mnemonic, form), []).append(opcode)
    image = bytearray(BINARY_IMAGE_SIZE)
    problems = []
    for s in placed:
        choices = opcodes.get((s.mnemonic, s.form()))
        if not choices:
            problems.append("INSTR.SET line %d: %s %s is no instruction of the data sheet"
                            % (s.line, s.mnemonic, s.pattern))
            continue
        opcode = choices[0]
        if s.mnemonic in sheet.PAGED_MNEMONICS:
            opcode = choices[s.operand >> 8]
        image[s.address] = opcode
        if s.length == 2:
            image[s.address + 1] = s.operand & 0xFF
    return image, problems


def assemble_with_tavir(tavir, folder, instr_set):
    shutil.copy(instr_set, os.path.join(folder, "INSTR.SET"))
    try:
        result = subprocess.run([tavir, "PROG", "-b"], cwd=folder, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=120)
    except (OSError, subprocess.TimeoutExpired) as failure:
        return None, ["tavir did not run: %s" % failure]
    output = result.stdout.decode("latin-1") + result.stderr.decode("latin-1")
    problems = []
    if "Assembly complete -- no errors detected." not in output:
        problems.append("tavir did not assemble PROG.ASM cleanly:\n" + output)
    path = os.path.join(folder, "PROG.BIN")
    if not os.path.exists(path):
        return None, problems + ["tavir wrote no PROG.BIN"]
    with open(path, "rb") as file:
        image = bytearray(file.read())
    if len(image) != BINARY_IMAGE_SIZE:
        problems.append("PROG.BIN has %d bytes, not %d" % (len(image), BINARY_IMAGE_SIZE))
        image += bytearray(max(0, BINARY_IMAGE_SIZE - len(image)))
    return image, problems


def check_program(placed, end, image, reference, folder):
    problems, notes = [], []
    lines = run_d48(folder, "PROG", image, end)
    for s in placed:
        source = " (INSTR.SET line %d)" % s.line
        compare(s.address, image, lines.get(s.address), s.reading(), problems, notes, source)
        if lines.get(s.address) and len(lines[s.address][1]) != s.length:
            problems.append("%04X: length %d, d48 reads an instruction of %d byte(s)%s"
                            % (s.address, s.length, len(lines[s.address][1]), source))
    if image != reference:
        wrong = [a for a in range(BINARY_IMAGE_SIZE) if image[a] != reference[a]]
        problems.append("the image differs from the data sheet's at %s"
                        % ", ".join("%04X" % a for a in wrong[:16]))
    return problems, notes


# ---------------------------------------------------------------- main

def main(argv):
    parser = argparse.ArgumentParser(description="Cross-check INSTR.SET with d48.")
    parser.add_argument("tavir", nargs="?", help="path of the tavir executable")
    parser.add_argument("--self-test", action="store_true",
                        help="build PROG.BIN from the data sheet instead of running tavir")
    parser.add_argument("--variant", choices=sorted(sheet.VARIANTS), default="nmos",
                        help="the data sheet and d48 reading to check against (default nmos)")
    parser.add_argument("--instr-set", default=os.path.join(ROOT, "INSTR.SET"))
    parser.add_argument("--keep", help="work in this folder and keep its files")
    args = parser.parse_args(argv[1:])
    if bool(args.tavir) == args.self_test:
        parser.error("give either the tavir path or --self-test")
    sheet.select(args.variant)
    if shutil.which("d48") is None:
        print("d48 not found (apt-get install d52)")
        return 1

    with open(args.instr_set, encoding="ascii", newline="") as file:
        entries = set_lines.instructions(file.read())
    placed, end = lay_out(entries)
    labels = choose_operands(placed)
    reference, table_problems = datasheet_image(placed)

    folder = args.keep or tempfile.mkdtemp(prefix="tavir_d48_")
    os.makedirs(folder, exist_ok=True)
    try:
        with open(os.path.join(folder, "PROG.ASM"), "w", newline="") as file:
            file.write(program_text(placed, labels))
        results = []
        map_problems, map_notes = check_map_with_d48(folder)
        results.append(("d48 and the data sheet agree on the opcode map",
                        map_problems, map_notes))
        results.append(("every entry is an instruction of the data sheet", table_problems, []))
        if args.self_test:
            image, run_problems = bytearray(reference), []
        else:
            image, run_problems = assemble_with_tavir(os.path.abspath(args.tavir), folder,
                                                      args.instr_set)
            results.append(("tavir assembles PROG.ASM", run_problems, []))
        if image is not None:
            problems, notes = check_program(placed, end, image, reference, folder)
            results.append(("%d statements (%d bytes) read back by d48" % (len(placed), end),
                            problems, notes))
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)

    failed = 0
    for name, problems, notes in results:
        print("%s: %s" % ("FAIL" if problems else "ok", name))
        for note in notes:
            print("    note: " + note)
        for problem in problems[:MAX_SHOWN]:
            print("    " + problem)
        if len(problems) > MAX_SHOWN:
            print("    ... and %d more" % (len(problems) - MAX_SHOWN))
        failed += 1 if problems else 0
    print("d48: %d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

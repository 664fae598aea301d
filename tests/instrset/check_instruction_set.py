#!/usr/bin/env python3
"""Checks INSTR.SET against the data sheet's opcode map.

    python3 tests/instrset/check_instruction_set.py INSTR.SET
    python3 tests/instrset/check_instruction_set.py --variant upi41 sets/UPI41.SET
    python3 tests/instrset/check_instruction_set.py --same-entries-as INSTR.SET sets/NMOS48.SET

--variant picks the data sheet: nmos (the 8049/8749H, the default), cmos or
upi41 (see datasheet_opcodes.py).  --same-entries-as also requires the file
to hold exactly the entries of another one, in the same order.

Exit status 0 when every check passes, 1 otherwise.

How the 230 defined opcodes map to entries: JMP and CALL each have eight
opcodes in the map (04 24 44 ... E4 and 14 34 54 ... F4) because address
bits 8 to 10 of the target sit in the top three opcode bits.  The assembler
writes 04 and 14 itself and the object writer folds the page bits in, so
each is one entry.  The other 230 - 16 = 214 opcodes are one entry each,
which gives 214 + 2 = 216 entries.  The 26 undefined opcodes have none.  Guard lines (a pattern in
lower case, see check_forgotten_operand) are no instruction and are skipped
by every check of the forms.
The other maps count the same way: a set has its defined opcodes - 16 + 2
entries.

The file is read the way the loader reads it, by the tools' one reader of
set lines (tests/support/set_lines.py): blanks (space, tab) separate fields,
";" starts a comment, five fields at most, 30 characters a field, and a line
of two fields is mnemonic and opcode. A line that declares a kind (its second
field a word of instrset/declared_words.def) is no instruction.
"""

import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # leave no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import datasheet_opcodes as sheet  # noqa: E402
import set_lines  # noqa: E402

MAX_ENTRIES = 250


def expected_entry_count():
    return sheet.DEFINED_COUNT - 16 + 2


def as_tuple(entry):
    return (entry.line, entry.mnemonic, entry.pattern, entry.opcode, entry.length, entry.count)


def read_all_entries(text):
    """[(line number, mnemonic, pattern, opcode, length, field count)] of
    every instruction line that the loader takes (the lines that declare a
    kind apart), fields kept whole: a longer one is reported."""
    return [as_tuple(e) for e in set_lines.instruction_lines(text, cut=False)]


def read_entries(text):
    """The instruction entries: every entry but the guard lines."""
    return [e for e in read_all_entries(text) if not set_lines.is_guard_pattern(e[2])]


def guard_entries(text):
    return [e for e in read_all_entries(text) if set_lines.is_guard_pattern(e[2])]


def expected_entries():
    """{(mnemonic, pattern): (opcode, length)} from the data sheet."""
    expected = {}
    for opcode in sheet.defined_opcodes():
        mnemonic, pattern, code, length = sheet.file_form(opcode)
        expected[(mnemonic, pattern)] = (code, length)
    return expected


def check_table():
    """The hand-typed map itself: its count of defined codes (230 and 26
    undefined on the 8049), the cells where it differs from the 8049's map,
    and the JMP/CALL cells where the page bits put them."""
    problems = []
    defined = sheet.DEFINED_COUNT
    if len(sheet.defined_opcodes()) != defined or len(sheet.undefined_opcodes()) != 256 - defined:
        problems.append("the opcode map has %d defined and %d undefined codes, not %d and %d"
                        % (len(sheet.defined_opcodes()), len(sheet.undefined_opcodes()),
                           defined, 256 - defined))
    for opcode in range(256):
        nmos = sheet.NMOS_MAP[opcode >> 4][opcode & 0x0F]
        wanted = sheet.CHANGES.get(opcode, nmos)
        if sheet.cell(opcode) != wanted:
            problems.append("%02X is %s in the map; the 8049's %s and the changes give %s"
                            % (opcode, sheet.cell(opcode), nmos, wanted))
    for mnemonic, base in sheet.PAGED_MNEMONICS.items():
        cells = [op for op in sheet.defined_opcodes()
                 if sheet.split_cell(sheet.cell(op))[0] == mnemonic]
        if cells != [page * 32 + base for page in range(8)]:
            problems.append("%s is not at %02X plus page x 20 in the map" % (mnemonic, base))
    if len(expected_entries()) != expected_entry_count():
        problems.append("the map gives %d entries, not %d"
                        % (len(expected_entries()), expected_entry_count()))
    return problems


def check_format(text, entries):
    """What the loader needs to read the file as intended."""
    problems = []
    for number, line in enumerate(set_lines.text_lines(text, cut=False), 1):
        if len(line) > set_lines.MAX_LINE:
            problems.append("line %d is longer than %d characters" % (number, set_lines.MAX_LINE))
        for field in set_lines.split_fields(line, cut=False):
            if len(field) > set_lines.FIELD_LENGTH:
                problems.append("line %d: field %s is longer than %d characters"
                                % (number, field, set_lines.FIELD_LENGTH))
    taken = len(set_lines.all_entries(text))
    if taken > MAX_ENTRIES:
        problems.append("%d entries; the loader keeps %d" % (taken, MAX_ENTRIES))
    for number, mnemonic, pattern, opcode, length, count in entries:
        where = "line %d (%s %s)" % (number, mnemonic, pattern)
        if re.search(r"[a-z]", mnemonic + pattern):
            problems.append(where + ": lower case never matches an upper-cased statement")
        if not re.fullmatch(r"[0-9A-F]{2}", opcode):
            problems.append(where + ": opcode %r is not two upper-case hex digits" % opcode)
        if count > 4:
            problems.append(where + ": a fifth field is never read")
        if pattern == "" and count != 2:
            problems.append(where + ": an instruction without operand is a two-field line")
        if pattern != "" and length not in ("1", "2"):
            problems.append(where + ": a form with an operand needs length 1 or 2")
        if pattern.endswith("#") and length != "2":
            problems.append(where + ": an immediate form has length 2")
        if pattern == "$" and length != "2":
            problems.append(where + ": a \"$\" form has length 2")
    return problems


def check_against_map(entries):
    """Every defined form once, with the data sheet's opcode and length, and
    nothing else."""
    problems = []
    expected = expected_entries()
    seen = {}
    for number, mnemonic, pattern, opcode, length, _ in entries:
        key = (mnemonic, pattern)
        where = "line %d (%s %s)" % (number, mnemonic, pattern)
        if key in seen:
            problems.append(where + ": repeats line %d" % seen[key])
            continue
        seen[key] = number
        if key not in expected:
            problems.append(where + ": no such form on " + sheet.PARTS)
        elif expected[key] != (opcode, length):
            problems.append(where + ": opcode %s length %r, the data sheet gives %s length %r"
                            % (opcode, length, expected[key][0], expected[key][1]))
    for key in sorted(set(expected) - set(seen)):
        problems.append("missing: %s %s %s" % (key[0], key[1], expected[key][0]))
    return problems


def check_opcodes(entries):
    """No undefined opcode, and no opcode given to two forms."""
    problems = []
    undefined = {"%02X" % op for op in sheet.undefined_opcodes()}
    owner = {}
    for number, mnemonic, pattern, opcode, _, _ in entries:
        if opcode in undefined:
            problems.append("line %d (%s %s): %s is undefined on %s"
                            % (number, mnemonic, pattern, opcode, sheet.PARTS))
        if opcode in owner:
            problems.append("line %d (%s %s): opcode %s already on line %d"
                            % (number, mnemonic, pattern, opcode, owner[opcode]))
        owner.setdefault(opcode, number)
    return problems


def check_lookup_order(entries):
    """The loader takes the first match in file order: a "$" entry hides
    every later entry of its mnemonic, and a mnemonic written without
    operand takes its first entry, which must be an immediate form where the
    mnemonic has one (so that a forgotten operand is an error)."""
    problems = []
    wildcard = {}
    first = {}
    for number, mnemonic, pattern, _, _, _ in entries:
        if mnemonic in wildcard:
            problems.append("line %d (%s %s) is hidden by the \"$\" entry on line %d"
                            % (number, mnemonic, pattern, wildcard[mnemonic]))
        if pattern == "$":
            wildcard.setdefault(mnemonic, number)
        first.setdefault(mnemonic, (number, pattern))
        if pattern.endswith("#") and not first[mnemonic][1].endswith("#"):
            problems.append("line %d (%s %s): an immediate form, but the first %s entry is "
                            "line %d (%s %s)" % (number, mnemonic, pattern, mnemonic,
                                                 first[mnemonic][0], mnemonic, first[mnemonic][1]))
            first[mnemonic] = (number, pattern)  # report each mnemonic once
    return problems


def check_forgotten_operand(text):
    """A mnemonic that has no form without operand is refused when written
    alone: its first line is a two-byte form, an immediate or "$" form or a
    guard line "MNEMONIC none OPCODE 2" (one per mnemonic, standing first,
    with the opcode of one of its real forms)."""
    problems = []
    real = read_entries(text)
    bare = {e[1] for e in real if e[2] == ""}
    opcodes = {}
    for e in real:
        opcodes.setdefault(e[1], set()).add(e[3])
    first = {}
    for entry in read_all_entries(text):
        first.setdefault(entry[1], entry)
    for number, mnemonic, pattern, opcode, length, count in guard_entries(text):
        where = "line %d (%s %s)" % (number, mnemonic, pattern)
        if (pattern, length, count) != ("none", "2", 4):
            problems.append(where + ": a guard line reads MNEMONIC none OPCODE 2")
        if first[mnemonic][0] != number:
            problems.append(where + ": a guard line stands before every other line of "
                            + mnemonic)
        if mnemonic not in opcodes or mnemonic in bare:
            problems.append(where + ": a guard line for a mnemonic without forms, or with "
                            "a form without operand")
        elif opcode not in opcodes[mnemonic]:
            problems.append(where + ": opcode %s is none of %s's" % (opcode, mnemonic))
    for mnemonic, (number, _, pattern, _, length, _) in first.items():
        if mnemonic not in bare and length != "2":
            problems.append("line %d (%s %s): %s alone would assemble as this form; a guard "
                            "line must come first" % (number, mnemonic, pattern, mnemonic))
    return problems


def check_declarations(text):
    """DB is the data statement, and each mnemonic is declared by one line alone."""
    declared = [(e.line, e.mnemonic, kind) for e, kind in set_lines.declarations(text)]
    mnemonics = [m for _, m, _ in declared]
    problems = ["line %d declares %s again" % (n, m) for n, m, _ in declared
                if mnemonics.count(m) > 1]
    if [k for _, m, k in declared if m == "DB"] != [set_lines.DATA_STATEMENT]:
        problems.append("DB is not declared the data statement by one line: %s" % declared)
    return problems


def comment_text(text):
    """The file's comments, as one text with single blanks."""
    comments = [line.split(";", 1)[1] for line in set_lines.text_lines(text, cut=False)
                if ";" in line]
    return " ".join(" ".join(comments).split())


def check_stated_counts(text):
    """The counts that the file's header states are the file's own."""
    comments = comment_text(text)
    problems = []
    undefined = re.search(r"The (\d+) opcodes that the [^()]*? leaves? undefined \(([0-9A-F ]+)\)",
                          comments)
    sheet_undefined = ["%02X" % op for op in sheet.undefined_opcodes()]
    if not undefined:
        problems.append("the header names no undefined opcodes")
    elif (int(undefined.group(1)), undefined.group(2).split()) != (len(sheet_undefined),
                                                                    sheet_undefined):
        problems.append("the header's undefined opcodes are %s %s, the data sheet's %d %s"
                        % (undefined.group(1), undefined.group(2), len(sheet_undefined),
                           " ".join(sheet_undefined)))
    stated = re.search(r"(\d+) defined opcodes: (\d+) lines for the opcodes other than JMP and "
                       r"CALL, plus one line for JMP and one for CALL, (\d+) lines; with the "
                       r"(\d+) guard lines and the data line DB, (\d+) lines in all", comments)
    if not stated:
        return problems + ["the header states no count of lines in all"]
    instructions = read_entries(text)
    counted = (sheet.DEFINED_COUNT,
               len([e for e in instructions if e[1] not in sheet.PAGED_MNEMONICS]),
               len(instructions), len(guard_entries(text)), len(set_lines.all_entries(text)))
    names = ("defined opcodes", "lines for the other opcodes", "instruction lines",
             "guard lines", "lines in all")
    for name, says, has in zip(names, map(int, stated.groups()), counted):
        if says != has:
            problems.append("the header states %d %s, the file has %d" % (says, name, has))
    return problems


def check_text(text):
    """All file checks: [(name, problems)]."""
    entries = read_entries(text)
    return [
        ("format the loader reads", check_format(text, entries)),
        ("every defined form once, as the data sheet gives it", check_against_map(entries)),
        ("no undefined or repeated opcode", check_opcodes(entries)),
        ("lookup order", check_lookup_order(entries)),
        ("a forgotten operand is refused", check_forgotten_operand(text)),
        ("the data statement DB declared once, by a line of its own", check_declarations(text)),
        ("the counts that the header states", check_stated_counts(text)),
        ("%d entries" % expected_entry_count(),
         [] if len(entries) == expected_entry_count()
         else ["%d entries, not %d" % (len(entries), expected_entry_count())]),
    ]


def with_opcode(text, line_number, new_opcode):
    """The file with the opcode field of one entry line replaced."""
    lines = text.split("\n")
    line = lines[line_number - 1]
    code, semicolon, comment = line.partition(";")
    fields = re.split(r"([ \t]+)", code)
    words = [i for i, f in enumerate(fields) if f and not f.isspace()]
    at = words[1] if len(words) == 2 else words[2]
    fields[at] = new_opcode
    lines[line_number - 1] = "".join(fields) + semicolon + comment
    return "\n".join(lines)


def check_mutations(text):
    """A changed opcode must not go unnoticed: each entry's opcode is set to
    its neighbour value, to an undefined code and to another entry's opcode,
    and the file checks must fail every time."""
    entries = read_entries(text)
    opcodes = [e[3] for e in entries]
    undefined = "%02X" % sheet.undefined_opcodes()[0]
    missed = []
    for index, (number, mnemonic, pattern, opcode, _, _) in enumerate(entries):
        if not re.fullmatch(r"[0-9A-F]{2}", opcode):
            continue
        neighbour = "%02X" % ((int(opcode, 16) + 1) % 256)
        other = opcodes[(index + 1) % len(opcodes)]
        for replacement in {neighbour, undefined, other} - {opcode}:
            mutated = with_opcode(text, number, replacement)
            if not any(problems for _, problems in check_text(mutated)):
                missed.append("line %d (%s %s): opcode %s -> %s not detected"
                              % (number, mnemonic, pattern, opcode, replacement))
    return missed


def check_same_entries(entries, other_name):
    """The same entries as the other file, line for line (comments and
    layout may differ)."""
    with open(other_name, encoding="ascii", newline="") as file:
        others = read_all_entries(file.read())
    problems = []
    for mine, theirs in zip(entries, others):
        if mine[1:5] != theirs[1:5]:
            problems.append("line %d (%s) differs from %s line %d (%s)"
                            % (mine[0], " ".join(mine[1:5]).strip(), other_name, theirs[0],
                               " ".join(theirs[1:5]).strip()))
    if len(entries) != len(others):
        problems.append("%d entries, %s has %d" % (len(entries), other_name, len(others)))
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description="Check INSTR.SET against the data sheet.")
    parser.add_argument("instr_set", help="the instruction set file")
    parser.add_argument("--variant", choices=sorted(sheet.VARIANTS), default="nmos",
                        help="the data sheet to check against (default nmos)")
    parser.add_argument("--same-entries-as", metavar="FILE",
                        help="also require exactly the entries of this file")
    args = parser.parse_args(argv[1:])
    sheet.select(args.variant)
    with open(args.instr_set, encoding="ascii", newline="") as file:
        text = file.read()
    results = [("the data sheet table", check_table())] + check_text(text)
    results.append(("a changed opcode is detected", check_mutations(text)))
    if args.same_entries_as:
        results.append(("the entries of " + os.path.basename(args.same_entries_as),
                        check_same_entries(read_all_entries(text), args.same_entries_as)))
    failed = 0
    for name, problems in results:
        print("%s: %s" % ("FAIL" if problems else "ok", name))
        for problem in problems:
            print("    " + problem)
        failed += 1 if problems else 0
    print("instrset: %d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

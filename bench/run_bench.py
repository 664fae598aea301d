#!/usr/bin/env python3
"""Whole-process benchmark of tavir.

    python3 bench/run_bench.py BUILD_FOLDER [--rounds-scale F] [--no-callgrind] [--keep]
                               [--profile N]

BUILD_FOLDER is a build configured with -DTAVIR_BENCH=ON (Release). The inputs are
generated in a temporary folder. Every case is run many times, each round taking in
turn the floors and tavir itself, all with standard output on /dev/null:
  empty  an empty C++ program (the cost of starting a process)
  cat    `cat` of the case's source (the cost of reading the bytes)
  files  the case's file work alone: the same reads, and files of the same sizes
         created, written, reread and deleted as tavir does (bench/file_work.cpp)
The table gives the median and the spread (25th to 75th percentile) of the wall
time, the ratios of tavir's median to the floors' medians, and tavir's peak memory
(ru_maxrss, from wait4 in bench/process_timer.cpp).

Cases:
  a  the largest program the code image holds: 2096 bytes, 100 symbols, an
     INSTR.SET of 250 entries, all five switches (-w -e -l -h -b)
  b  one million comment and blank lines, with -W
  c  30,000 lines that each draw a syntax error, with -E
  d  the extended language (--extended): 10,000 names and 100,000 lines, with -w -l;
     its instructions per line from runs of 50,000 and 100,000 lines, and its peak
     memory at both (it must not grow with the lines)

With valgrind installed, instruction counts are measured with callgrind as well
(they do not depend on the machine's load): case (a) whole, beside the empty
program and with --extended, and cases (b), (c) and (d) per line, from two runs of different lengths (so
that the start and the end of a run cancel out); (b) also without -W. With
--profile N the N functions of case (a) with the most instructions of their own are
listed as well (callgrind_annotate; a build with -g names their files).
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

CODE_IMAGE_SIZE = 2096
MAX_INSTRUCTIONS = 250
SOURCE_ROOT = Path(__file__).resolve().parent.parent
sys.dont_write_bytecode = True  # leave no cache files in the source tree
sys.path.insert(0, str(SOURCE_ROOT / "tests" / "support"))
import set_lines  # noqa: E402
COMPLETE = b"Assembly complete -- no errors detected."


# ---- INSTR.SET ---------------------------------------------------------------------

def full_instruction_set():
    """The project's INSTR.SET, padded with mnemonics of their own to 250 entries, and
    the instructions that a source can write (read by the tools' one set reader)."""
    lines = (SOURCE_ROOT / "INSTR.SET").read_text().splitlines()
    text = "\r\n".join(lines) + "\r\n"
    for i in range(len(set_lines.all_entries(text)), MAX_INSTRUCTIONS):
        lines.append(f"PAD{i:03d} A,R{i % 8} 00 1")
    full = "\r\n".join(lines) + "\r\n"
    # The cases hold no data and use the project's own entries alone: the set's
    # declared mnemonics (its data statement) and its guard lines (a pattern in lower
    # case, such as "INC none 17 2", which refuses a forgotten operand) are no
    # instruction to use.
    instructions = [(e.mnemonic, e.pattern, e.opcode, e.length)
                    for e in set_lines.instructions(text)]
    return full, instructions


# ---- case (a): a full program ------------------------------------------------------

def full_program(entries):
    """2096 bytes of code, 20 constants and 80 labels, every entry of the set used.

    Statements are planned first (so that every location is known), then conditional
    jumps are pointed at a label on the page of their operand byte, as the chip
    requires; JMP and CALL go anywhere. No cell other than a CALL opcode holds 14, and
    no CALL stands at 2046 or 2047, so the run is free of errors."""
    constants = [(f"K{i:02d}", (i * 37 + 5) % 256) for i in range(20)]
    constants = [(n, v if v != 0x14 else 0x15) for n, v in constants]
    labels = [f"L{i:02d}" for i in range(80)]
    plan = []  # (entry, location, length)
    location = 0
    index = 0
    while location < CODE_IMAGE_SIZE:
        entry = entries[index % len(entries)]
        index += 1
        mnemonic, pattern, _, length = entry
        size = 2 if (pattern.endswith("#") or pattern == "$" or length == "2") else 1
        if location + size > CODE_IMAGE_SIZE:
            continue
        if mnemonic == "CALL" and location in (2045, 2046, 2047):
            continue
        plan.append((entry, location, size))
        location += size
    step = len(plan) // len(labels)
    label_at = {}  # plan position -> label
    for i, name in enumerate(labels):
        label_at[i * step + step // 2] = name
    label_location = {label_at[p]: plan[p][1] for p in label_at}
    by_page = {}
    for name, loc in label_location.items():
        by_page.setdefault(loc // 256, []).append(name)

    def page_label(operand_location, fallback):
        names = by_page.get(operand_location // 256)
        return names[operand_location % len(names)] if names else fallback

    out = ["; the largest program: every cell of the code image in use", "        ORG     00", ""]
    for name, value in constants:
        out.append(f"CONST   {name}     {value:02X}          ; a constant")
    for p, (entry, loc, size) in enumerate(plan):
        mnemonic, pattern, _, _ = entry
        if pattern == "$":
            if mnemonic in ("JMP", "CALL"):
                operand = labels[(p * 7) % len(labels)]
            else:
                operand = page_label(loc + 1, "3F")
        elif pattern.endswith("#"):
            if mnemonic == "DJNZ":
                immediate = page_label(loc + 1, "01")
            else:
                kind = p % 4
                immediate = ("3F", constants[p % 20][0],
                             f"{constants[p % 20][0]}+05", f"{constants[(p + 3) % 20][0]}-01")[kind]
            operand = pattern + immediate
        else:
            operand = pattern
        label = label_at.get(p, "")
        comment = "   ; step %d" % p if p % 3 == 0 else ""
        out.append(f"{label:<8}{mnemonic:<8}{operand:<16}{comment}".rstrip())
        if p % 50 == 49:
            out.append("; ---- next block")
            out.append("")
    return "\r\n".join(out) + "\r\n"


# ---- case (b): comment and blank lines ----------------------------------------------

def comment_lines(count):
    forms = ["; a comment line of the kind that explains the code below, number %d",
             "",
             "        ; indented comment %d",
             "\t; %d after a tab",
             "   "]
    return "".join((forms[i % len(forms)] % i if "%d" in forms[i % len(forms)]
                    else forms[i % len(forms)]) + "\r\n" for i in range(count))


# ---- case (c): syntax errors -------------------------------------------------------

def error_lines(count):
    forms = ["        MOV     A,R9            ; no such register",
             "        ADD     B,#12",
             "        JNZ",
             "        ANL     P3,#0F",
             "        XCH     A,@R2"]
    return "".join(forms[i % len(forms)] + "\r\n" for i in range(count))


# ---- case (d): the extended language, many names and many lines -----------------------

EXTENDED_NAMES = 10_000


def extended_lines(count):
    """A source of the extended language of `count` lines and 10,000 names: 5,000
    constants, each from the one before it (the first from a label further down, so
    that they all wait for the second phase), 5,000 labels, 1,000 instructions that
    name them, and for the rest of the lines ORG $ (an expression that stores nothing)
    between comments."""
    half = EXTENDED_NAMES // 2
    lines = ["C_0 EQU L_0 + 1"]
    lines += [f"C_{i} EQU C_{i - 1} + 1" for i in range(1, half)]
    forms = ["        mov     a, #LOW(C_{0} + L_{1})",
             "        jmp     L_{1}",
             "        djnz    r0, $",
             "        add     a, #(C_{0} >> 2) & 0x7F"]
    for i in range(1000):
        lines.append(forms[i % len(forms)].format(i * 5 % half, i * 7 % half))
    lines += [f"L_{i}:" for i in range(half)]
    filler = ["        ORG     $", "; a comment between the statements"]
    lines += [filler[i % 2] for i in range(count - len(lines))]
    return "".join(line + "\r\n" for line in lines)


# ---- running -----------------------------------------------------------------------

def run_rounds(timer, rounds, commands, cwd):
    """Runs the commands in turn, `rounds` times; per command a list of (ms, KB, status)."""
    argv = [str(timer), str(rounds)]
    for i, command in enumerate(commands):
        if i:
            argv.append("--")
        argv.extend(command)
    out = subprocess.run(argv, cwd=cwd, check=True, capture_output=True, text=True).stdout
    results = [[] for _ in commands]
    for line in out.splitlines():
        c, _, ns, kb, status = map(int, line.split())
        results[c].append((ns / 1e6, kb, status))
    return results


def quartiles(values):
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], statistics.median(values), q[2]


def callgrind_instructions(command, cwd, profile=0):
    """The run's instruction count; with `profile`, also the top entries of its
    profile (self cost), as lines of text."""
    out_file = Path(cwd) / "callgrind.out"
    result = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}"]
                            + command, cwd=cwd, capture_output=True, text=True,
                            stdin=subprocess.DEVNULL)
    match = re.search(r"Collected : (\d+)", result.stderr)
    top = []
    if profile and out_file.exists() and shutil.which("callgrind_annotate"):
        text = subprocess.run(["callgrind_annotate", str(out_file)], capture_output=True,
                              text=True).stdout
        entries = [l for l in text.splitlines() if re.match(r"\s*[\d,]+ \(\s*[\d.]+%\)\s+\S", l)
                   and "PROGRAM TOTALS" not in l]
        top = [shorten_entry(l) for l in entries[:profile]]
    out_file.unlink(missing_ok=True)
    count = int(match.group(1)) if match else None
    return (count, top) if profile else count


def shorten_entry(line):
    """'  1,234 ( 5.6%)  file:function(args) [binary]' as '1,234  5.6%  function'."""
    count, percent, rest = re.match(r"\s*([\d,]+) \(\s*([\d.]+)%\)\s+(.*)", line).groups()
    rest = re.sub(r" \[.*\]$", "", rest)
    rest = re.sub(r"^(\?\?\?|/[^:]*):", "", rest)  # the file
    rest = rest.replace("(anonymous namespace)::", "")
    name = rest.split("(", 1)[0].split()
    rest = name[-1] if name else rest
    return f"{count:>11}  {percent:>5}%  {rest}"


def per_line_instructions(tavir, folder, name, instruction_set, make_source, args, lines):
    """Instructions per source line: the difference of two runs, `lines` and twice as
    many lines long, over `lines`."""
    counts = []
    for n in (lines, 2 * lines):
        case = prepare_case(folder, f"{name}-{n}", instruction_set, make_source(n))
        counts.append(callgrind_instructions([str(tavir), "PROG.ASM"] + args, case))
    if None in counts:
        return None
    return (counts[1] - counts[0]) / lines


def prepare_case(folder, name, instruction_set, source):
    case = Path(folder) / name
    case.mkdir()
    (case / "INSTR.SET").write_text(instruction_set, newline="")
    (case / "PROG.ASM").write_text(source, newline="")
    return case


def file_steps(case, args):
    """The file work of the run that check_case just made, for tavir_file_work."""
    size = {p.name: p.stat().st_size for p in case.iterdir()}
    steps = ["rPROG.ASM", "rINSTR.SET"]
    error_deleted = "-e" in [a.lower() for a in args] and "PROG.ERR" not in size
    if "PROG.WRK" in size:
        steps += ["dFLOOR.WRK", f"wFLOOR.TMP={size['PROG.WRK']}"]
    if error_deleted:
        steps.append("wFLOOR.ERR=0")
    for name in ("PROG.ERR", "PROG.LAB"):
        if name in size:
            steps.append(f"wFLOOR.{name[5:]}={size[name]}")
    if "PROG.WRK" in size:
        steps += ["rFLOOR.TMP", f"wFLOOR.WRK={size['PROG.WRK']}", "dFLOOR.TMP"]
    for name in ("PROG.HEX", "PROG.OBJ", "PROG.BIN"):
        if name in size:
            steps.append(f"wFLOOR.{name[5:]}={size[name]}")
    if error_deleted:
        steps.append("dFLOOR.ERR")
    return steps


def check_case(case, tavir, args, expect_complete):
    result = subprocess.run([str(tavir), "PROG.ASM"] + args, cwd=case, capture_output=True,
                            stdin=subprocess.DEVNULL)
    if (COMPLETE in result.stdout) != expect_complete:
        sys.exit(f"case {case.name}: unexpected result\n" + result.stdout.decode()[-2000:])
    return result.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", type=Path)
    parser.add_argument("--rounds-scale", type=float, default=1.0)
    parser.add_argument("--no-callgrind", action="store_true")
    parser.add_argument("--keep", action="store_true", help="keep the generated inputs")
    parser.add_argument("--profile", type=int, default=0, metavar="N",
                        help="list the N functions of case a with the most instructions")
    options = parser.parse_args()
    build = options.build.resolve()
    tavir = build / "tavir"
    empty = build / "bench" / "tavir_empty"
    timer = build / "bench" / "tavir_process_timer"
    file_work = build / "bench" / "tavir_file_work"
    for program in (tavir, empty, timer, file_work):
        if not program.exists():
            sys.exit(f"{program} not found: configure with -DTAVIR_BENCH=ON and build")

    folder = tempfile.mkdtemp(prefix="tavir_bench_")
    try:
        full_set, entries = full_instruction_set()
        plain_set = (SOURCE_ROOT / "INSTR.SET").read_text()
        cases = [
            ("a", "2096 bytes, 100 symbols, -w -e -l -h -b", full_set,
             full_program(entries), ["-w", "-e", "-l", "-h", "-b"], True, 400),
            ("b", "1,000,000 comment/blank lines, -W", plain_set,
             comment_lines(1_000_000), ["-W"], True, 30),
            ("c", "30,000 syntax errors, -E", plain_set,
             error_lines(30_000), ["-E"], False, 60),
            ("d", "--extended: 10,000 names, 100,000 lines, -w -l", plain_set,
             extended_lines(100_000), ["--extended", "-w", "-l"], True, 10),
        ]
        rows = []
        callgrind = None
        extended_a = None
        profile = []
        for name, title, instruction_set, source, args, complete, rounds in cases:
            case = prepare_case(folder, name, instruction_set, source)
            check_case(case, tavir, args, complete)
            if name == "a":
                obj = (case / "PROG.OBJ").read_text()
                data_bytes = sum(int(l[1:3], 16) for l in obj.splitlines())
                if data_bytes < CODE_IMAGE_SIZE:
                    sys.exit(f"case a: the object file holds only {data_bytes} bytes")
            rounds = max(5, int(rounds * options.rounds_scale))
            commands = [[str(empty)], ["cat", "PROG.ASM"],
                        [str(file_work)] + file_steps(case, args),
                        [str(tavir), "PROG.ASM"] + args]
            runs = run_rounds(timer, rounds, commands, case)
            rows.append((name, title, len(source), rounds, runs))
            if name == "a" and not options.no_callgrind and shutil.which("valgrind"):
                own = callgrind_instructions(commands[3], case, options.profile)
                if options.profile:
                    own, profile = own
                callgrind = (own, callgrind_instructions(commands[0], case))
                extended_a = callgrind_instructions(commands[3] + ["--extended"], case)
        per_line = {}
        if not options.no_callgrind and shutil.which("valgrind"):
            per_line["b -W"] = per_line_instructions(tavir, folder, "b-lines", plain_set,
                                                     comment_lines, ["-W"], 20_000)
            per_line["b"] = per_line_instructions(tavir, folder, "b-plain", plain_set,
                                                  comment_lines, [], 20_000)
            per_line["c -E"] = per_line_instructions(tavir, folder, "c-lines", plain_set,
                                                     error_lines, ["-E"], 2_000)
            per_line["d"] = per_line_instructions(tavir, folder, "d-lines", plain_set,
                                                  extended_lines, ["--extended", "-w", "-l"],
                                                  50_000)
        print_table(rows, callgrind, per_line)
        if callgrind:
            own, floor = callgrind
            print(f"\ncallgrind, case a: tavir {own:,} instructions, empty program "
                  f"{floor:,} ({own / floor:.2f}x, {own - floor:,} more)")
        if callgrind and extended_a:
            print(f"callgrind, case a --extended: {extended_a:,} instructions "
                  f"({extended_a / callgrind[0]:.2f}x case a)")
        for what, count in per_line.items():
            if count is not None:
                print(f"callgrind, case {what}: {count:,.0f} instructions a line")
        print_extended_memory(tavir, folder, plain_set)
        if profile:
            print(f"\ncase a, the {len(profile)} functions with the most instructions of their own:")
            print("\n".join(profile))
        if options.keep:
            print(f"\ninputs kept in {folder}")
    finally:
        if not options.keep:
            shutil.rmtree(folder, ignore_errors=True)


def print_extended_memory(tavir, folder, instruction_set):
    """Case (d)'s peak memory at 50,000 and at 100,000 lines, which must not grow."""
    timer = tavir.parent / "bench" / "tavir_process_timer"
    peaks = []
    for n in (50_000, 100_000):
        case = prepare_case(folder, f"d-memory-{n}", instruction_set, extended_lines(n))
        check_case(case, tavir, ["--extended", "-w", "-l"], True)
        runs = run_rounds(timer, 3, [[str(tavir), "PROG.ASM", "--extended", "-w", "-l"]], case)
        peaks.append(max(kb for _, kb, _ in runs[0]))
    print(f"case d, peak memory: {peaks[0]} KB at 50,000 lines, {peaks[1]} KB at 100,000")


def paired_ratio(runs, floor):
    """The median over the rounds of tavir's time over the floor's time in the same
    round: the two ran side by side, so the machine's ups and downs mostly cancel."""
    return statistics.median(t / f for (t, _, _), (f, _, _) in zip(runs[3], runs[floor]))


def instruction_column(name, callgrind, per_line):
    if name == "a" and callgrind:
        return f"{callgrind[0] / 1e6:.2f} M"
    if name == "b" and per_line.get("b -W") is not None:
        plain = per_line.get("b")
        return f"{per_line['b -W']:.0f}/l" + (f" ({plain:.0f})" if plain is not None else "")
    if name == "c" and per_line.get("c -E") is not None:
        return f"{per_line['c -E']:.0f}/l"
    if name == "d" and per_line.get("d") is not None:
        return f"{per_line['d']:.0f}/l"
    return "-"


def print_table(rows, callgrind=None, per_line=None):
    per_line = per_line or {}
    print(f"{'case':<4} {'input':>10} {'runs':>5}  {'empty':>7} {'cat':>7} {'files':>7}  "
          f"{'tavir (p25-p75)':>24}  {'/empty':>6} {'/cat':>6} {'/files':>6} {'paired':>6}  "
          f"{'peak KB':>7}  {'instructions':>14}")
    for name, title, size, rounds, runs in rows:
        empty, cat, files = (statistics.median(t for t, _, _ in r) for r in runs[:3])
        low, mid, high = quartiles([t for t, _, _ in runs[3]])
        peak = max(kb for _, kb, _ in runs[3])
        print(f"{name:<4} {size:>10,} {rounds:>5}  {empty:>7.3f} {cat:>7.3f} {files:>7.3f}  "
              f"{mid:>8.3f} ({low:.3f}-{high:.3f})  {mid / empty:>6.2f} {mid / cat:>6.2f} "
              f"{mid / files:>6.2f} {paired_ratio(runs, 2):>6.2f}  {peak:>7}  "
              f"{instruction_column(name, callgrind, per_line):>14}")
    print("\n  times in ms, medians; /files: over the file-work floor, paired: the median "
          "of the same ratio round by round;\n  peak memory of tavir (the empty program: "
          f"{max(kb for _, kb, _ in rows[0][4][0])} KB); instructions: callgrind, case a "
          "whole, b, c and d per line\n  (b without -W in brackets)")
    for name, title, *_ in rows:
        print(f"  {name}: {title}")


if __name__ == "__main__":
    main()

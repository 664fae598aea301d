#!/usr/bin/env python3
"""The README's tables of messages and tavir(1)'s list of them name the same messages.

    check_message_tables.py README.md man/tavir.1

The README gives each message in its sections "Messages" and "Traps", in backquotes in
the first column of a table (the Traps table in its second); tavir(1) gives each as
the tag of a paragraph (.TP or .TQ) under DIAGNOSTICS, its fixed text in bold and the
parts that vary (a name, a line number) in italics. A message of one matches one of
the other when its text equals the manual's bold parts with any text for each
italic part. Every message of each must match one of the other's.
Exit status 0 when they agree, 1 otherwise (each message without a partner named).
"""

import re
import shlex
import sys


def section(lines, start, stop):
    """The lines after the first one that matches `start`, up to one that matches `stop`."""
    out, inside = [], False
    for line in lines:
        if inside and re.match(stop, line):
            break
        if inside:
            out.append(line)
        elif re.match(start, line):
            inside = True
    return out


def readme_messages(text):
    lines = text.splitlines()
    found = []
    for title, column in (("## Messages", 0), ("## Traps", 1)):
        rows = [line for line in section(lines, re.escape(title) + "$", r"## ")
                if line.startswith("|")]
        for row, after in zip(rows, rows[1:] + [""]):
            if row.startswith("|---") or after.startswith("|---"):
                continue  # a table's head
            cells = [c.strip() for c in row.strip().strip("|").split("|")]
            # The messages of the cell: its quoted texts, not those of an aside in
            # brackets after a blank (a call such as LOW() stays), nor an option
            # (--gnu-errors: FILE:LINE:).
            cell = re.sub(r"\s\([^)]*\)", "", cells[column])
            if not cell.startswith("`--"):
                found += re.findall(r"`([^`]+)`", cell)
    return found


def unescape(text):
    text = text.replace("\\(dq", '"').replace("\\-", "-").replace("\\&", "")
    return text.replace("\\c", "")


def macro_parts(line):
    """A tag line as [(text, varies)]: the bold (or roman) parts fixed, the italic vary."""
    name, _, rest = line.partition(" ")
    words = shlex.split(rest.replace("\\(dq", "\x00"), posix=True)
    words = [unescape(w.replace("\x00", "\\(dq")) for w in words]
    fonts = {".B": "B", ".I": "I", ".BI": "BI", ".IB": "IB", ".BR": "BR", ".RB": "RB",
             ".IR": "IR", ".RI": "RI"}[name]
    if len(fonts) == 1:
        return [(" ".join(words), fonts == "I")]
    return [(w, fonts[i % 2] == "I") for i, w in enumerate(words)]


def manual_messages(text):
    """Each tag under DIAGNOSTICS, with a line that ends in \\c joined to the next."""
    lines = section(text.splitlines(), r"\.SH DIAGNOSTICS", r"\.SH ")
    found = []
    for i, line in enumerate(lines):
        if line not in (".TP", ".TQ"):
            continue
        parts = []
        for tag in lines[i + 1:]:
            parts += macro_parts(tag)
            if not tag.endswith("\\c"):
                break
        found.append(parts)
    return found


def shown(parts):
    return "".join(text if not varies else "<" + text + ">" for text, varies in parts)


def pattern(parts):
    return re.compile("".join(".+" if varies else re.escape(text) for text, varies in parts))


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        readme = readme_messages(f.read())
    with open(sys.argv[2], encoding="utf-8") as f:
        manual = manual_messages(f.read())
    patterns = [pattern(parts) for parts in manual]
    faults = [f"README: {m!r} is not in tavir(1)" for m in readme
              if not any(p.fullmatch(m) for p in patterns)]
    faults += [f"tavir(1): {shown(parts)!r} is not in the README" for parts, p in
               zip(manual, patterns) if not any(p.fullmatch(m) for m in readme)]
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"the README and tavir(1) name the same {len(manual)} messages")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The program's folders include only downwards, and no file includes itself round
a circle.

    python3 tests/layers/check_layers.py SOURCE_ROOT

Each folder of the program is a layer; a file may include from its own layer and
from the layers it lists below (cmdline/ and instrset/ stand side by side: neither
includes the other). Within the layers, a header and its source file are one unit,
and no unit may reach itself through the includes of the units it includes. Exit
status 0 when every include keeps to that, 1 otherwise (each offending line, and
each circle, named).
"""

import os
import re
import sys

# Bottom first: each layer may include from itself and from the layers it lists.
ALLOWED = {
    "platform": {"platform"},
    "base": {"base", "platform"},
    "cmdline": {"cmdline", "base", "platform"},
    "instrset": {"instrset", "base", "platform"},
    "statements": {"statements", "cmdline", "instrset", "base", "platform"},
    "output": {"output", "statements", "cmdline", "instrset", "base", "platform"},
    "run": {"run", "output", "statements", "cmdline", "instrset", "base", "platform"},
    # The disassembler: a top layer beside the driver, on the instruction set's layers.
    "dis": {"dis", "output", "statements", "cmdline", "instrset", "base", "platform"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    return path.split("/", 1)[0]


def unit_of(path):
    """A header and its source file are one unit: the path without its extension."""
    return os.path.splitext(path)[0]


def circles(includes):
    """The sets of units that reach one another through their includes (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for other in sorted(includes.get(unit, ())):
            if other not in index:
                visit(other)
                low[unit] = min(low[unit], low[other])
            elif other in on_stack:
                low[unit] = min(low[unit], index[other])
        if low[unit] == index[unit]:
            members = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                members.append(other)
                if other == unit:
                    break
            if len(members) > 1:
                found.append(sorted(members))

    for unit in sorted(includes):
        if unit not in index:
            visit(unit)
    return found


def check(root):
    faults = []
    includes = {}
    for layer in ALLOWED:
        for folder, _dirs, files in os.walk(os.path.join(root, layer)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                shown = os.path.relpath(path, root)
                with open(path, encoding="latin-1") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = layer_of(match.group(1))
                        unit, other = unit_of(shown), unit_of(match.group(1))
                        if unit != other:
                            includes.setdefault(unit, set()).add(other)
                        if target not in ALLOWED:
                            faults.append(f"{shown}:{number}: includes {match.group(1)}, "
                                          "which is in no layer")
                        elif target not in ALLOWED[layer]:
                            faults.append(f"{shown}:{number}: {layer}/ includes "
                                          f"{match.group(1)} from {target}/")
    for members in circles(includes):
        faults.append("these include one another in a circle: " + ", ".join(members))
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("every include keeps to the layers, and none goes round a circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The program's folders include only downwards.

    python3 tests/layers/check_layers.py SOURCE_ROOT

Each folder of the program is a layer; a file may include from its own layer and
from the layers below it, never from one above or beside it. Exit status 0 when
every include of every file keeps to that, 1 otherwise (each offending line named).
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


def check(root):
    faults = []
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
                        if target not in ALLOWED:
                            faults.append(f"{shown}:{number}: includes {match.group(1)}, "
                                          "which is in no layer")
                        elif target not in ALLOWED[layer]:
                            faults.append(f"{shown}:{number}: {layer}/ includes "
                                          f"{match.group(1)} from {target}/")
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
    print("every include keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())

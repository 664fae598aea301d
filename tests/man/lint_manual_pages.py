#!/usr/bin/env python3
"""Renders manual pages with one formatter and fails on any message it gives.

    lint_manual_pages.py groff|mandoc PAGE...

groff: "groff -man -Tutf8 -ww -z" (every warning on, no output; the utf8 device is
the one that Debian's groff-base always has). mandoc: "mandoc -T lint -W warning".
A page passes when the formatter exits with 0 and writes nothing at all.
"""

import subprocess
import sys

COMMANDS = {
    "groff": ["groff", "-man", "-Tutf8", "-ww", "-z"],
    "mandoc": ["mandoc", "-T", "lint", "-W", "warning"],
}


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in COMMANDS:
        print(__doc__)
        return 2
    failures = 0
    for page in sys.argv[2:]:
        run = subprocess.run(COMMANDS[sys.argv[1]] + [page], capture_output=True, text=True)
        messages = (run.stdout + run.stderr).strip()
        if run.returncode != 0 or messages:
            failures += 1
            print(f"FAIL {page} (status {run.returncode}):\n{messages}")
        else:
            print(f"ok   {page}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

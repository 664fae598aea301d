#!/usr/bin/env python3
"""Runs a test that needs tools the machine may lack.

    needs_tool.py [--strict] [--program NAME PACKAGE]... [--module NAME PACKAGE]...
                  -- COMMAND [ARGUMENT]...

Every --program must be found on PATH and every --module must be importable by this
interpreter (the one that runs the Python tests). When all are there, COMMAND runs and
its status is the test's. When one is missing, the line
"skipped: d48 not found (Debian package d52)" names it and its package and the status
is 77, which CTest reports as skipped; with --strict the line starts with "missing:"
and the status is 1, a failure, so that a machine meant to run everything does.
"""

import importlib
import shutil
import subprocess
import sys

SKIP_STATUS = 77


def module_found(name):
    try:
        module = importlib.import_module(name)
    except ImportError:
        return False
    # An empty folder of that name imports as a namespace package that holds nothing.
    return getattr(module, "__file__", None) is not None


def parse(arguments):
    strict = False
    needs = []  # (kind, name, package)
    i = 0
    while i < len(arguments) and arguments[i] != "--":
        word = arguments[i]
        if word == "--strict":
            strict = True
            i += 1
        elif word in ("--program", "--module") and i + 2 < len(arguments):
            needs.append((word[2:], arguments[i + 1], arguments[i + 2]))
            i += 3
        else:
            raise SystemExit(f"needs_tool.py: unexpected argument {word!r}")
    command = arguments[i + 1:]
    if not command:
        raise SystemExit("needs_tool.py: no command after --")
    return strict, needs, command


def main():
    strict, needs, command = parse(sys.argv[1:])
    missing = []
    for kind, name, package in needs:
        found = shutil.which(name) if kind == "program" else module_found(name)
        if not found:
            what = name if kind == "program" else f"Python module {name}"
            missing.append(f"{what} not found (Debian package {package})")
    if missing:
        print(("missing: " if strict else "skipped: ") + "; ".join(missing))
        if strict:
            print("(TAVIR_REQUIRE_ALL_TOOLS is on: every tool must be installed)")
            return 1
        return SKIP_STATUS
    sys.stdout.flush()
    status = subprocess.run(command).returncode
    # The test's own 77 is a failure, not a skip.
    return 1 if status == SKIP_STATUS else status


if __name__ == "__main__":
    sys.exit(main())

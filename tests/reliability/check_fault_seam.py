#!/usr/bin/env python3
"""The fault-injection build differs from the program only in the host primitives.

    python3 tests/reliability/check_fault_seam.py SOURCE_ROOT

TAVIR_FAULT_INJECTION may be tested only where the host's file primitives are
(platform/<host>/host_files.cpp) and in the counting and tracing they call
(platform/common/fault_injection.*), so that the fault sweep runs the very code
above them that every build runs. Exit status 0 when no other production file
names it, 1 otherwise (each offending line named).
"""

import os
import sys

FOLDERS = ["platform", "base", "cmdline", "instrset", "statements", "output", "run"]
ALLOWED = {"platform/posix/host_files.cpp", "platform/windows/host_files.cpp",
           "platform/common/fault_injection.h", "platform/common/fault_injection.cpp"}


def main():
    root = sys.argv[1]
    offences = []
    for folder in FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                path = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
                if path in ALLOWED:
                    continue
                with open(os.path.join(root, path), encoding="latin-1") as f:
                    for number, line in enumerate(f, 1):
                        if "TAVIR_FAULT_INJECTION" in line:
                            offences.append(f"{path}:{number}: {line.strip()}")
    for offence in offences:
        print(offence)
    print(f"{len(offences)} production lines outside the host primitives test the "
          "fault-injection build" if offences else "only the host primitives fail on request")
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())

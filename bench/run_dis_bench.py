#!/usr/bin/env python3
"""Whole-process benchmark of tavir-dis beside tavir on the same 2 KB program.

    python3 bench/run_dis_bench.py BUILD_FOLDER [--rounds N]

BUILD_FOLDER is a build configured with -DTAVIR_BENCH=ON (Release). The program is
tests/dis/EVERYOP.ASM, 2096 bytes that use every opcode, assembled once with -b. Each
round runs in turn, with standard output on /dev/null:
  empty          an empty C++ program (the cost of starting a process)
  tavir          tavir EVERYOP -b: the assembly of the program
  dis            tavir-dis -o P.ASM EVERYOP.BIN: its image traced back to a source
  dis --linear   the same, every byte decoded
  dis jumps      a 2096-byte image of JMPs and CALLs to every page, --linear: the
                 most labels to choose and place
The table gives the median and the spread (25th to 75th percentile) of the wall time
and each median's ratio to tavir's.
"""

import argparse
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

from run_bench import quartiles, run_rounds

SOURCE_ROOT = Path(__file__).resolve().parent.parent


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=300)
    args = parser.parse_args()
    build = Path(args.build).resolve()
    tavir, dis = build / "tavir", build / "tavir-dis"
    timer, empty = build / "bench" / "tavir_process_timer", build / "bench" / "tavir_empty"
    for program in (tavir, dis, timer, empty):
        if not program.exists():
            sys.exit(f"run_dis_bench.py: {program} is missing (configure with -DTAVIR_BENCH=ON)")
    with tempfile.TemporaryDirectory(prefix="tavir-dis-bench-") as folder:
        work = Path(folder)
        shutil.copy(SOURCE_ROOT / "INSTR.SET", work / "INSTR.SET")
        shutil.copy(SOURCE_ROOT / "tests" / "dis" / "EVERYOP.ASM", work / "EVERYOP.ASM")
        subprocess.run([tavir, "EVERYOP", "-b"], cwd=work, check=True, capture_output=True)
        rng = random.Random(1)
        jumps = bytearray()
        while len(jumps) < 2096:
            jumps += bytes([rng.choice([0x04, 0x14]) | rng.randrange(8) << 5, rng.randrange(256)])
        (work / "JUMPS.BIN").write_bytes(bytes(jumps[:2096]))
        cases = [
            ("empty", [str(empty)]),
            ("tavir", [str(tavir), "EVERYOP", "-b"]),
            ("dis", [str(dis), "-o", "P.ASM", "EVERYOP.BIN"]),
            ("dis --linear", [str(dis), "--linear", "-o", "P.ASM", "EVERYOP.BIN"]),
            ("dis jumps", [str(dis), "--linear", "-o", "J.ASM", "JUMPS.BIN"]),
        ]
        results = run_rounds(timer, args.rounds, [command for _name, command in cases], work)
    times = [[] for _ in cases]
    for c, runs in enumerate(results):
        for ms, _kb, status in runs:
            if status != 0:
                sys.exit(f"run_dis_bench.py: {cases[c][0]} ended with status {status}")
            times[c].append(ms)
    reference = statistics.median(times[1])
    print(f"{'case':14} {'median ms':>10} {'25%-75% ms':>16} {'/ tavir':>8}")
    for (name, _command), values in zip(cases, times):
        low, median, high = quartiles(values)
        print(f"{name:14} {median:10.3f} {low:7.3f}-{high:<8.3f} {median / reference:8.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

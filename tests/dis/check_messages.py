#!/usr/bin/env python3
"""tavir-dis's refusals and its other ends, one table of runs.

    check_messages.py TAVIR_DIS

Each run happens in a fresh folder that holds the shipped INSTR.SET as INSTR.SET, the
example CHASER.OBJ as CHASER.OBJ and the files the case adds; it must end with the
case's status, its standard error must hold the case's text, and no file of the folder
may change but those the case names. Exit status 0 when every case holds.
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HEX = ":0300100001020FDB\r\n:00000001FF\r\n"

# (name, arguments, extra files, status, text on standard error, files it may write).
# "ALONE" among the files: the folder holds no INSTR.SET and a copy of the program runs,
# with nothing beside it; "PATHSET" puts an INSTR.SET only in SETS/, the second folder
# of PATH.
CASES = [
    ("no set anywhere", ["CHASER.OBJ"], {"ALONE": None}, 3,
     "tavir-dis: instruction set INSTR.SET not found", []),
    ("the set on PATH", ["-o", "P.ASM", "CHASER.OBJ"], {"ALONE": None, "PATHSET": None}, 0, "",
     ["P.ASM"]),
    ("no image", [], {}, 1, "tavir-dis: no image given\ntavir-dis: usage: ", []),
    ("unknown option", ["-x", "CHASER.OBJ"], {}, 1, "unknown option: -x", []),
    ("option without value", ["CHASER.OBJ", "-o"], {}, 1, "-o needs a value", []),
    ("two images", ["CHASER.OBJ", "B.BIN"], {}, 1, "more than one image: B.BIN", []),
    ("bad entry point", ["-e", "83O", "CHASER.OBJ"], {}, 1,
     "-e needs a hex address of 0 to 82F: 83O", []),
    ("entry point in lower case", ["-e", "1a", "-o", "P.ASM", "CHASER.OBJ"], {}, 0, "",
     ["P.ASM"]),
    ("entry point past the image", ["-e", "30", "CHASER.OBJ"], {}, 1,
     "entry point 0030 lies outside the image", []),
    ("entry point in a HEX gap", ["-e", "F", "GAP.OBJ"], {"GAP.OBJ": HEX}, 1,
     "entry point 000F lies outside the image", []),
    ("missing image", ["NONE.BIN"], {}, 2, "cannot read image NONE.BIN: File not found", []),
    ("image too large", ["BIG.BIN"], {"BIG.BIN": b"\0" * 2097}, 2,
     "image BIG.BIN is larger than the code image (2096 bytes)", []),
    ("image of a folder", ["DIR"], {"DIR/": None}, 2, "cannot read image DIR: ", []),
    ("bad checksum", ["BAD.HEX"], {"BAD.HEX": ":0300100001020FDC\r\n"}, 2,
     "image BAD.HEX: line 1 is no Intel HEX record", []),
    ("data past the image", ["FAR.HEX"], {"FAR.HEX": ":01083000AA1D\r\n"}, 2,
     "image FAR.HEX: data at 0830 lies beyond the code image (0000 to 082F)", []),
    ("two values for one location", ["TWO.HEX"], {"TWO.HEX": HEX[:19] + ":0100110005E9\r\n"}, 2,
     "image TWO.HEX: line 2 gives location 0011 the value 05, which an earlier record gave as 02",
     []),
    ("one value given twice", ["-o", "P.ASM", "TWICE.HEX"],
     {"TWICE.HEX": ":0300100001020fdb\r\n:0100110002ec\r\n" + HEX}, 0, "", ["P.ASM"]),
    ("missing set", ["-s", "NO.SET", "CHASER.OBJ"], {}, 3,
     "cannot read instruction set NO.SET: File not found", []),
    ("set name too long", ["-s", "S" * 4096, "CHASER.OBJ"], {}, 3,
     "file name too long: " + "S" * 4096 + "\n", []),
    ("set without data", ["-s", "NODATA.SET", "CHASER.OBJ"],
     {"NODATA.SET": "NOP 00\r\nJMP $ 04 2\r\n"}, 3,
     "instruction set NODATA.SET declares no data statement (DB DATA) for the byte at 0002", []),
    ("set of 251 entries", ["-s", "BIG.SET", "-o", "P.ASM", "CHASER.OBJ"],
     {"BIG.SET": "DB DATA\r\n" + "NOP 00\r\n" * 250}, 0,
     "instruction set BIG.SET has more than 250 entries; the rest are ignored", ["P.ASM"]),
    ("over the image", ["-o", "CHASER.OBJ", "CHASER.OBJ"], {}, 4,
     "cannot write CHASER.OBJ: File access denied", []),
    ("over the set", ["-s", "MY.SET", "-o", "my.set", "CHASER.OBJ"],
     {"MY.SET": "DB DATA\r\n"}, 4, "cannot write my.set: File access denied", []),
    ("over any INSTR.SET", ["-o", "SUB/instr.set", "CHASER.OBJ"], {"SUB/": None}, 4,
     "cannot write SUB/instr.set: File access denied", []),
    ("into no folder", ["-o", "NOWHERE/P.ASM", "CHASER.OBJ"], {}, 4,
     "cannot write NOWHERE/P.ASM: Path not found", []),
    ("written", ["-o", "P.ASM", "CHASER.OBJ"], {}, 0, "", ["P.ASM"]),
    ("help", ["--help"], {}, 0, "", []),
    # With --extended, wherever it stands, an image holds up to 4 KB.
    ("extended: 4 KB read", ["-o", "P.ASM", "BIG.BIN", "--extended"],
     {"BIG.BIN": b"\0" * 4096}, 0, "", ["P.ASM"]),
    ("extended: image too large", ["--extended", "BIG.BIN"], {"BIG.BIN": b"\0" * 4097}, 2,
     "image BIG.BIN is larger than the code image (4096 bytes)", []),
    ("extended: data past the image", ["--extended", "FAR.HEX"], {"FAR.HEX": ":01100000AA45\r\n"},
     2, "image FAR.HEX: data at 1000 lies beyond the code image (0000 to 0FFF)", []),
    ("extended: gaps need no data statement",
     ["-s", "NODATA.SET", "-o", "P.ASM", "-e", "10", "--extended", "GAP.OBJ"],
     {"NODATA.SET": "NOP 00\r\n",
      "GAP.OBJ": ":020000000000FE\r\n:0100100000EF\r\n:00000001FF\r\n"},
     0, "", ["P.ASM"]),
    ("extended: bad entry point", ["-e", "1000", "--extended", "CHASER.OBJ"], {}, 1,
     "-e needs a hex address of 0 to FFF: 1000", []),
]


def snapshot(folder):
    seen = {}
    for root, _dirs, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                seen[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return seen


def main():
    dis = os.path.abspath(sys.argv[1])
    faults = 0
    for name, args, files, status, text, written in CASES:
        with tempfile.TemporaryDirectory(prefix="tavir-dis-msg-") as folder:
            program, path = dis, "/usr/bin:/bin"
            if "ALONE" in files:
                program = os.path.join(folder, "BIN", "tavir-dis")
                os.makedirs(os.path.dirname(program))
                shutil.copy(dis, program)
            else:
                shutil.copy(os.path.join(ROOT, "INSTR.SET"), os.path.join(folder, "INSTR.SET"))
            if "PATHSET" in files:
                os.makedirs(os.path.join(folder, "SETS"))
                shutil.copy(os.path.join(ROOT, "INSTR.SET"), os.path.join(folder, "SETS", "INSTR.SET"))
                path = f"/usr/bin:{folder}/SETS"
            shutil.copy(os.path.join(ROOT, "examples", "expected", "CHASER.OBJ"),
                        os.path.join(folder, "CHASER.OBJ"))
            for file, content in files.items():
                if file in ("ALONE", "PATHSET"):
                    continue
                if content is None:
                    os.makedirs(os.path.join(folder, file))
                    continue
                with open(os.path.join(folder, file), "wb") as f:
                    f.write(content if isinstance(content, bytes) else content.encode())
            before = snapshot(folder)
            run = subprocess.run([program] + args, cwd=folder, capture_output=True,
                                 env={"PATH": path})
            after = snapshot(folder)
            changed = sorted(f for f in set(before) | set(after) if before.get(f) != after.get(f))
            stderr = run.stderr.decode(errors="replace")
            problems = []
            if run.returncode != status:
                problems.append(f"status {run.returncode}, not {status}")
            if text not in stderr or (not text and stderr):
                problems.append(f"standard error {stderr!r}")
            if changed != sorted(written):
                problems.append(f"changed {changed}, not {sorted(written)}")
            if name == "help" and b"usage: tavir-dis" not in run.stdout:
                problems.append("no usage on standard output")
            if "PATHSET" in files:
                with open(os.path.join(folder, "P.ASM"), "rb") as f:
                    header = f.read().split(b"\r\n")[2]
                # Found as tavir finds it: along PATH, upper-cased, DOS style.
                if header.upper() != (f"; Instruction set: {folder}/SETS\\INSTR.SET").upper().encode():
                    problems.append(f"the header names the set {header!r}")
            if problems:
                faults += 1
                print(f"FAIL {name}: " + "; ".join(problems))
            else:
                print(f"ok   {name}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

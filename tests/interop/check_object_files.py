#!/usr/bin/python3
"""Every object file the suite expects is read by two Intel HEX readers that people
use (srecord's srec_cat/srec_info and python3-intelhex). Both must accept it, agree on
every byte, and agree with the binary image written beside it, where there is one."""

import glob
import os
import subprocess
import sys
import tempfile

from intelhex import IntelHex


def with_srec_cat(path):
    subprocess.run(["srec_info", path, "-Intel"], check=True, capture_output=True)
    with tempfile.NamedTemporaryFile(suffix=".bin") as out:
        # -Binary output starts at address 0, filling gaps with 0xFF: take the range.
        subprocess.run(["srec_cat", path, "-Intel", "-o", out.name, "-Binary"],
                       check=True, capture_output=True)
        data = open(out.name, "rb").read()
    return data


def main():
    roots = sys.argv[1:]
    objects = []
    for root in roots:
        # Only what the runs write: an old object file given as input is no output.
        objects += glob.glob(os.path.join(root, "**", "expected", "**", "*.OBJ"), recursive=True)
    if not objects:
        print("no object files found under", roots)
        return 1
    failures = 0
    for path in sorted(objects):
        try:
            hexfile = IntelHex(path)
            segments = hexfile.segments()
            if not segments:
                # The end record alone is a valid file; srecord refuses it as holding no data.
                info = subprocess.run(["srec_info", path, "-Intel"], capture_output=True, text=True)
                if "contains no data" not in info.stderr:
                    raise AssertionError(f"srec_info: {info.stderr.strip()}")
                continue
            srec = with_srec_cat(path)
            for start, end in segments:
                ours = bytes(hexfile.tobinarray(start=start, end=end - 1))
                if srec[start:end] != ours:
                    raise AssertionError(f"srec_cat and intelhex differ in {start:04X}-{end:04X}")
            image = os.path.join(os.path.dirname(path), os.path.basename(path)[:-4] + ".BIN")
            if os.path.exists(image):
                binary = open(image, "rb").read()
                for start, end in segments:
                    end = min(end, len(binary))
                    if start < end and bytes(hexfile.tobinarray(start=start, end=end - 1)) != binary[start:end]:
                        raise AssertionError(f"object and binary image differ in {start:04X}-{end:04X}")
        except Exception as error:  # a reader's refusal is a failure of this file
            failures += 1
            print(f"FAIL {path}: {error}")
    print(f"{len(objects) - failures} of {len(objects)} object files read alike by both readers")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

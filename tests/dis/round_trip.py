#!/usr/bin/env python3
"""The disassembler's round trip, as a property of every image.

    round_trip.py TAVIR TAVIR_DIS --set SET... [--image FILE]... [--images DIR]...
                  [--assemble SOURCE --assemble-set SET]... [--random SEED] [--jobs N]
                  [--extended]

For every image and every set: `tavir-dis -s INSTR.SET -o P.ASM IMAGE` in a scratch
folder that holds the set as INSTR.SET, then `tavir P -b` there. The assembly must end
with "Assembly complete -- no errors detected." and P.BIN must hold the image's bytes
at the image's locations. Images: the files given, every .BIN, .OBJ and .REF (the
real programs' reference images) under the folders given, and the binary images of
the sources given (assembled with --assemble-set), each traced and --linear; with --random the random images of every
length from 0 to 2096, each of another random kind, traced at even lengths and
--linear at odd ones. Exit status 0 when every round trip holds; each failure is named,
with its image kept in a folder that the message gives.

With --extended both programs run with --extended, images hold up to 4096 locations,
and the rebuilt P.BIN must be the image itself, byte for byte: its locations that the
image leaves out (gaps of an Intel HEX file) are FF, and it is as long as the smallest
of 1, 2 or 4 KB that holds the image. The random images are then of random lengths up
to 4096, binary or Intel HEX with gaps, some of them mostly FF with islands of code.
"""

import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

CODE_IMAGE_SIZE = 2096
EXTENDED_IMAGE_SIZE = 4096
COMPLETE = b"Assembly complete -- no errors detected."


def data_records(data):
    """An Intel HEX file's data records up to its end record, read independently of the
    program: (address, bytes) for each."""
    for line in data.decode("ascii").splitlines():
        line = line.strip()
        if not line:
            continue
        raw = bytes.fromhex(line[1:])
        count, address, kind = raw[0], raw[1] * 256 + raw[2], raw[3]
        if kind == 1:
            return
        if kind == 0:
            yield address, raw[4:4 + count]


def read_hex(data, end=CODE_IMAGE_SIZE):
    """An Intel HEX file's bytes below the code image's end: {location: byte}."""
    image = {}
    for address, record in data_records(data):
        for i, byte in enumerate(record):
            if address + i < end:
                image[address + i] = byte
    return image


def hex_bytes_beyond(data, end):
    """Whether an Intel HEX file holds a data byte other than 00 at `end` or past it (the
    fill of the assembler's last record is 00)."""
    return any(byte and address + i >= end
               for address, record in data_records(data)
               for i, byte in enumerate(record))


def looks_like_hex(data):
    return data[:1] == b":" and all(32 <= c < 127 or c in (9, 10, 13, 26) for c in data)


def expected_bytes(data):
    if looks_like_hex(data):
        return read_hex(data)
    return dict(enumerate(data))


def random_image(rng, length):
    """One of several kinds, so that traced code runs far: uniform bytes, bytes drawn
    from a few opcodes, long runs of one byte, or JMPs and CALLs. Never one that reads
    as Intel HEX (text beginning with ":"), which the program would read as such."""
    image = random_kind(rng, length)
    return b"\0" + image[1:] if looks_like_hex(image) else image


def extended_image(data):
    """The binary image that tavir --extended -b must rebuild from an image: FF where
    the image holds nothing, up to the smallest of 1, 2 or 4 KB that holds it."""
    located = read_hex(data, EXTENDED_IMAGE_SIZE) if looks_like_hex(data) else dict(enumerate(data))
    length = max(located) + 1 if located else 0
    size = next(s for s in (1024, 2048, 4096) if length <= s)
    image = bytearray(b"\xff" * size)
    for location, byte in located.items():
        image[location] = byte
    return bytes(image)


def hex_with_gaps(rng, image):
    """Intel HEX records of random lengths for random runs of the image, the rest left
    out; the last location is always held, so that the length is the image's."""
    lines = []
    location = 0
    while location < len(image):
        run = min(rng.randrange(1, 80), len(image) - location)
        if rng.random() < 0.6 or location + run == len(image):
            for start in range(location, location + run, 16):
                chunk = image[start:min(start + 16, location + run)]
                record = bytes([len(chunk), start >> 8, start & 0xFF, 0]) + chunk
                lines.append(":" + (record + bytes([-sum(record) & 0xFF])).hex().upper())
        location += run
    return ("\r\n".join(lines + [":00000001FF"]) + "\r\n").encode("ascii")


def random_extended_image(rng, length):
    """A random image for --extended: of the kinds above, or mostly FF with islands of
    code, as binary or as Intel HEX with gaps."""
    if rng.random() < 0.3:
        out = bytearray(b"\xff" * length)
        for _ in range(rng.randrange(1, 8)):
            start = rng.randrange(length) if length else 0
            island = random_kind(rng, rng.randrange(1, 200))
            out[start:start + len(island)] = island
        image = bytes(out[:length])
    else:
        image = random_kind(rng, length)
    if length and rng.random() < 0.5:
        return hex_with_gaps(rng, image)
    return b"\0" + image[1:] if looks_like_hex(image) else image


def random_kind(rng, length):
    kind = rng.randrange(4)
    if kind == 0:
        return bytes(rng.randrange(256) for _ in range(length))
    if kind == 1:
        favourites = [rng.randrange(256) for _ in range(6)] + [0x04, 0x14, 0x24, 0xF4, 0x96, 0xE8]
        return bytes(rng.choice(favourites) for _ in range(length))
    if kind == 2:
        out = bytearray()
        while len(out) < length:
            out += bytes([rng.randrange(256)]) * rng.randrange(1, 40)
        return bytes(out[:length])
    # JMPs and CALLs to everywhere, between random bytes.
    out = bytearray()
    while len(out) < length:
        if rng.random() < 0.3:
            out += bytes([rng.choice([0x04, 0x14]) | rng.randrange(8) << 5, rng.randrange(256)])
        else:
            out += bytes([rng.randrange(256)])
    return bytes(out[:length])


def round_trip(tavir, dis, set_path, name, data, linear, extended=False):
    """None when the round trip holds, else what went wrong."""
    with tempfile.TemporaryDirectory(prefix="tavir-dis-") as folder:
        shutil.copy(set_path, os.path.join(folder, "INSTR.SET"))
        image_name = "IMAGE.OBJ" if looks_like_hex(data) else "IMAGE.BIN"
        with open(os.path.join(folder, image_name), "wb") as f:
            f.write(data)
        command = [dis, "-s", "INSTR.SET", "-o", "P.ASM", image_name]
        if linear:
            command.insert(1, "--linear")
        if extended:
            command.insert(1, "--extended")
        run = subprocess.run(command, cwd=folder, capture_output=True)
        fault = None
        if run.returncode != 0:
            fault = f"tavir-dis ended with {run.returncode}: {run.stderr.decode(errors='replace')}"
        else:
            assemble = [tavir, "--extended", "P", "-b"] if extended else [tavir, "P", "-b"]
            run = subprocess.run(assemble, cwd=folder, capture_output=True,
                                 stdin=subprocess.DEVNULL)
            if run.returncode != 0 or COMPLETE not in run.stdout:
                fault = "tavir: " + run.stdout.decode(errors="replace").strip()[-400:]
            elif extended:
                with open(os.path.join(folder, "P.BIN"), "rb") as f:
                    built = f.read()
                wanted = extended_image(data)
                if built != wanted:
                    wrong = [a for a in range(min(len(built), len(wanted))) if built[a] != wanted[a]]
                    fault = (f"P.BIN of {len(built)} bytes, the image {len(wanted)}"
                             + (f"; they differ first at {wrong[0]:04X}" if wrong else ""))
            else:
                with open(os.path.join(folder, "P.BIN"), "rb") as f:
                    built = f.read()
                wrong = [a for a, b in sorted(expected_bytes(data).items()) if built[a] != b]
                if wrong:
                    fault = f"{len(wrong)} bytes differ, the first at {wrong[0]:04X}"
        if fault:
            kept = tempfile.mkdtemp(prefix="tavir-dis-fault-")
            shutil.copytree(folder, kept, dirs_exist_ok=True)
            mode = " --linear" if linear else ""
            return f"{name} with {os.path.basename(set_path)}{mode}: {fault} (kept in {kept})"
    return None


def assembled_image(tavir, set_path, source):
    with tempfile.TemporaryDirectory(prefix="tavir-dis-src-") as folder:
        shutil.copy(set_path, os.path.join(folder, "INSTR.SET"))
        shutil.copy(source, os.path.join(folder, "PROG.ASM"))
        run = subprocess.run([tavir, "PROG", "-b"], cwd=folder, capture_output=True,
                             stdin=subprocess.DEVNULL)
        if COMPLETE not in run.stdout:
            sys.exit(f"round_trip.py: {source} does not assemble: {run.stdout.decode()}")
        with open(os.path.join(folder, "PROG.BIN"), "rb") as f:
            return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tavir")
    parser.add_argument("dis")
    parser.add_argument("--set", action="append", required=True)
    parser.add_argument("--image", action="append", default=[])
    parser.add_argument("--images", action="append", default=[])
    parser.add_argument("--assemble", action="append", default=[])
    parser.add_argument("--assemble-set")
    parser.add_argument("--random", type=int)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--extended", action="store_true")
    parser.add_argument("--random-count", type=int, default=300)
    args = parser.parse_args()
    args.tavir, args.dis = os.path.abspath(args.tavir), os.path.abspath(args.dis)
    args.set = [os.path.abspath(s) for s in args.set]
    assemble_set = os.path.abspath(args.assemble_set or args.set[0])

    images = []
    for path in args.image:
        with open(path, "rb") as f:
            images.append((path, f.read()))
    for folder in args.images:
        for root, _dirs, files in sorted(os.walk(folder)):
            for name in sorted(files):
                if name.upper().endswith((".BIN", ".OBJ", ".REF")):
                    path = os.path.join(root, name)
                    with open(path, "rb") as f:
                        images.append((os.path.relpath(path, folder), f.read()))
    for source in args.assemble:
        images.append((os.path.basename(source), assembled_image(args.tavir, assemble_set, source)))
    # Images too large are the program's to refuse, not to round-trip.
    capacity = EXTENDED_IMAGE_SIZE if args.extended else CODE_IMAGE_SIZE
    images = [(n, d, linear) for n, d in images for linear in (False, True)
              if (not hex_bytes_beyond(d, capacity) if looks_like_hex(d)
                  else len(d) <= capacity)]
    if args.random is not None and args.extended:
        rng = random.Random(args.random)
        lengths = [0, 1, 1023, 1024, 1025, 2047, 2048, 2096, 3000, 4095, 4096]
        lengths += [rng.randrange(EXTENDED_IMAGE_SIZE + 1) for _ in range(args.random_count)]
        for k, length in enumerate(lengths):
            images.append((f"random extended image {args.random}/{k} of {length}",
                           random_extended_image(rng, length), k % 4 == 3))
    elif args.random is not None:
        rng = random.Random(args.random)
        for length in range(CODE_IMAGE_SIZE + 1):
            images.append((f"random image {args.random}/{length}", random_image(rng, length),
                           length % 2 == 1))

    faults = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        runs = [pool.submit(round_trip, args.tavir, args.dis, s, n, d, linear, args.extended)
                for s in args.set for n, d, linear in images]
        for run in runs:
            fault = run.result()
            if fault:
                faults.append(fault)
    for fault in faults[:20]:
        print(fault)
    print(f"round trip: {len(images)} runs of images, {len(args.set)} sets, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

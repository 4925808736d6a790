#!/usr/bin/env python3
"""Writes the seeds of the scanner frame fuzz target into fuzz/corpus/: pages
scanned from SANE's "test" backend (through scanimage, in a private
configuration that enables only that backend) in every mode and depth the
assembly takes, each as its parameters followed by the frame's bytes. Run
from anywhere; the seeds are committed."""
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "sane_frame_fuzz")
GRAY, RGB = 0, 1


def scan(config, options):
    with open(os.path.join(config, "test.conf"), "w") as f:
        f.write("number_of_devices 1\n")
    env = dict(os.environ, SANE_CONFIG_DIR=config)
    out = subprocess.run(["scanimage", "-d", "test:0", "--format=pnm", "--resolution", "10"]
                         + options, env=env, check=True, capture_output=True).stdout
    # P4, P5 or P6; comment lines; width height; maxval (not for P4).
    magic, rest = out[:2], out[2:]
    fields, pos = [], 0
    need = 2 if magic == b"P4" else 3
    while len(fields) < need:
        while rest[pos:pos + 1].isspace():
            pos += 1
        if rest[pos:pos + 1] == b"#":
            pos = rest.index(b"\n", pos) + 1
            continue
        end = pos
        while not rest[end:end + 1].isspace():
            end += 1
        fields.append(int(rest[pos:end]))
        pos = end
    return magic, fields, rest[pos + 1:]


def frame(fmt, depth, width, lines, bpl, data):
    return struct.pack("<6i", fmt, 1, bpl, width, lines, depth) + data


def main():
    os.makedirs(ROOT, exist_ok=True)
    with tempfile.TemporaryDirectory() as config:
        with open(os.path.join(config, "dll.conf"), "w") as f:
            f.write("test\n")
        seeds = {}
        for mode, depth, picture in [("Gray", 1, "Grid"), ("Gray", 8, "Color pattern"),
                                     ("Gray", 16, "Grid"), ("Color", 8, "Color pattern"),
                                     ("Color", 16, "Color pattern")]:
            magic, fields, data = scan(config, ["--mode", mode, "--depth", str(depth),
                                                "--test-picture", picture])
            width, height = fields[0], fields[1]
            channels = 3 if mode == "Color" else 1
            bpl = (width * channels * depth + 7) // 8
            if depth == 16:
                # PNM holds 16-bit samples big-endian; SANE sends them in host order.
                data = b"".join(data[i + 1:i + 2] + data[i:i + 1] for i in range(0, len(data), 2))
            fmt = RGB if mode == "Color" else GRAY
            name = "%s%d" % (mode.lower(), depth)
            seeds[name] = frame(fmt, depth, width, height, bpl, data)
            if depth == 8:
                # The same page as a hand scanner sends it: lines unknown.
                seeds[name + "_unknown_lines"] = frame(fmt, depth, width, -1, bpl, data)
                # And with four bytes of padding at every line's end.
                padded = b"".join(data[y * bpl:(y + 1) * bpl] + b"\0\0\0\0" for y in range(height))
                seeds[name + "_padded"] = frame(fmt, depth, width, height, bpl + 4, padded)
        for name, content in seeds.items():
            with open(os.path.join(ROOT, name), "wb") as f:
                f.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())

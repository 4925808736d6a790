#!/usr/bin/env python3
"""Writes the tiny seed files of the JPEG 2000 family and BMP header fuzz
targets: the golden fixtures of the reader tests, and a few JPEG 2000 files
encoded by opj_compress (libopenjp2-tools) from small PNM pictures."""
import os
import struct
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def sun(width, height, depth, kind, map_type, colour_map, pixels):
    return struct.pack(">8I", 0x59A66A95, width, height, depth, len(pixels), kind, map_type,
                       len(colour_map)) + colour_map + pixels


def pgm(width, height, samples):
    return b"P5 %d %d 255\n" % (width, height) + bytes(samples)


pnm = {
    "pbm_text": b"P1\n3 2\n010\n1 1 0",
    "pbm_raw": b"P4 10 2\n\x80\x40\xff\xc0",
    "pgm_text": b"P2 # grey\n3 1 100\n0 50 100",
    "pgm_16": b"P5 2 1 65535\n\x80\x00\xff\xff",
    "ppm_text": b"P3 2 1 255\n255 0 10  1 2 3\n",
    "ppm_raw": b"P6 2 1 255\n\x09\x08\x07\xc8\x64\x32",
}
for name, data in pnm.items():
    write("pnm_components_fuzz", name, data)

suns = {
    "mono": sun(3, 2, 1, 1, 0, b"", b"\xa0\xff\x40\x00"),
    "mapped": sun(2, 1, 8, 1, 1, bytes([10, 20, 30, 40, 50, 60]), b"\x01\x00"),
    "bgr": sun(1, 2, 24, 1, 0, b"", b"\x01\x02\x03\x00\x04\x05\x06\x00"),
    "xbgr": sun(2, 1, 32, 1, 0, b"", b"\xff\x01\x02\x03\x00\x07\x08\x09"),
    "rgb_order": sun(1, 2, 24, 3, 0, b"", b"\x01\x02\x03\x00\x04\x05\x06\x00"),
    # Run-length rows without padding; 0x80 n v is n + 1 copies of v.
    "run_length_mono": sun(3, 2, 1, 2, 0, b"", b"\xa0\x80\x00"),
    "run_length_mapped": sun(5, 2, 8, 2, 1, bytes(range(10, 70, 10)), b"\x01\x80\x06\x00\x01\x00"),
    "run_length_bgr": sun(2, 2, 24, 2, 0, b"", b"\x80\x05\x07\x01\x02\x03\x04\x05\x06"),
}
for name, data in suns.items():
    write("sun_raster_components_fuzz", name, data)

pgx = {
    "ml_8": b"PG ML + 8 3 1\n\x00\x64\xff",
    "lm_12": b"PG LM 12 2 1\n\xff\x0f\x00\x08",
    "signed_16": b"PG ML - 16 2 1\r\n\x80\x00\x7f\xff",
}
for name, data in pgx.items():
    write("pgx_components_fuzz", name, data)

mif = {
    "three": b"MIF\n# red, green, blue\ncomponent width=2 height=1 prec=8\n"
             b"component width=2 height=1 \\\n prec=8 sgnd=0\n"
             b"component tlx=0 tly=0 sampperx=1 samppery=1 width=2 height=1\nend\n"
             + pgm(2, 1, [10, 20]) + b"PG ML 8 2 1\n\x1e\x28" + sun(2, 1, 8, 1, 0, b"", b"\x32\x3c"),
    "sampled": b"MIF\ncomponent width=2 height=2\n"
               b"component width=1 height=1 sampperx=2 samppery=2\n"
               b"component width=1 height=1 sampperx=2 samppery=2\nend\n"
               + pgm(2, 2, [1, 2, 3, 4]) + pgm(1, 1, [50]) + pgm(1, 1, [60]),
    "signed": b"MIF\ncomponent width=3 height=1 prec=8 sgnd=1\nend\n" + pgm(3, 1, [0, 128, 255]),
}
for name, data in mif.items():
    write("mif_components_fuzz", name, data)


def bmp(header_size, xppm, yppm):
    pixels = b"\x01\x02\x03\x04\x05\x06\x00\x00"
    if header_size == 12:
        info = struct.pack("<IHHHH", 12, 2, 1, 1, 24)
    else:
        info = struct.pack("<IiiHHIIiiII", header_size, 2, 1, 1, 24, 0, 0, xppm, yppm, 0, 0)
        info += b"\0" * (header_size - 40)
    head = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + pixels


write("bmp_header_fuzz", "core", bmp(12, 0, 0))
write("bmp_header_fuzz", "info", bmp(40, 11811, 2835))
write("bmp_header_fuzz", "v4", bmp(108, 5000, 6000))
# An OS/2 1.x colour table of 16 entries of an 8-bit picture, the rows right
# behind it; and a 24-bit picture without its last row's padding.
os2_table = bytes(range(48))
os2_rows = bytes((x + y) % 16 for y in range(2) for x in range(4))
os2_info = struct.pack("<IHHHH", 12, 4, 2, 1, 8)
write("bmp_header_fuzz", "os2_short_table",
      b"BM" + struct.pack("<IHHI", 26 + 48 + 8, 0, 0, 26 + 48) + os2_info + os2_table + os2_rows)
write("bmp_header_fuzz", "last_padding_missing", bmp(40, 2835, 2835)[:-1])
# Found by fuzzing: rows whose size is no 64-bit number.
huge = struct.pack("<IiiHHIIiiII", 40, 0x7FFFFFFF, 0x7FFFFFFF, 1, 0xFFFF, 0, 0, 0, 0, 0, 0)
write("bmp_header_fuzz", "rows_beyond_any_size",
      b"BM" + struct.pack("<IHHI", 14 + 40 + 8, 0, 0, 54) + huge + b"\1" * 8)
# Found by fuzzing the loader: 55 bytes that claim 1 x 16,760,832 pixels of
# 24 bits, top-down, kept beside the tests.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data",
                       "bmp-top-down-huge-claim.bmp"), "rb") as f:
    write("bmp_header_fuzz", "top_down_huge_claim", f.read())

# JPEG 2000 seeds: small pictures through the library's own encoder tool.
with tempfile.TemporaryDirectory() as work:
    grey = os.path.join(work, "grey.pgm")
    colour = os.path.join(work, "colour.ppm")
    with open(grey, "wb") as f:
        f.write(b"P5\n8 8\n255\n" + bytes((x * 31 + y * 7) % 256 for y in range(8) for x in range(8)))
    with open(colour, "wb") as f:
        f.write(b"P6\n6 4\n255\n" + bytes((i * 53) % 256 for i in range(6 * 4 * 3)))
    jobs = [
        ("grey.jp2", grey, ["-n", "2"]),
        ("colour.jp2", colour, ["-n", "2"]),
        ("colour_tiles.j2k", colour, ["-n", "1", "-t", "4,4"]),
        ("grey_lossy.j2k", grey, ["-n", "2", "-r", "20", "-I"]),
    ]
    for name, source, extra in jobs:
        out = os.path.join(work, name)
        try:
            subprocess.run(["opj_compress", "-i", source, "-o", out] + extra, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except (OSError, subprocess.CalledProcessError):
            sys.exit("opj_compress (libopenjp2-tools) is needed for the JPEG 2000 seeds")
        with open(out, "rb") as f:
            write("jp2_openjpeg_fuzz", name, f.read())

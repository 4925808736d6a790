#!/usr/bin/env python3
"""Writes the tiny seed files of graphic_loader_fuzz: one small file of each
of several formats, most under their own extension and a few under another
one (so the search by content runs). The first byte of a seed picks the
extension from the sorted list below, which mirrors the program's registry;
the JPEG seeds are made by cjpeg (libjpeg-turbo-progs)."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

here = os.path.dirname(os.path.abspath(__file__))
target = os.path.join(here, "corpus", "graphic_loader_fuzz")

EXTENSIONS = sorted("""bmp ico wmf emf jfif jpg jpe jpeg rle dib win vst vda tga icb tiff tif fax
eps pcx pcc scr rpf rla sgi rgba rgb bw psd pdd ppm pgm pbm cel pic pcd gif cut psp png ged jp2
j2k jpc pnm ras mif pgx""".split())


def write(name, extension, data):
    os.makedirs(target, exist_ok=True)
    with open(os.path.join(target, name), "wb") as f:
        f.write(bytes([EXTENSIONS.index(extension)]) + data)


def ppm(width, height):
    pixels = bytes((x * 60 + y * 20) & 0xFF for y in range(height) for x in range(width * 3))
    return b"P6\n%d %d\n255\n" % (width, height) + pixels


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes((x * 50 + y * 30) & 0xFF for x in range(width * 3))
                    for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def bmp(width, height):
    stride = (width * 3 + 3) & ~3
    pixels = b"".join(bytes((x * 70 + y) & 0xFF for x in range(width * 3)) + b"\0" * (stride - width * 3)
                      for y in range(height))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels


def targa(width, height):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0)
    return header + bytes((i * 13) & 0xFF for i in range(width * height * 3))


def gif():
    return (b"GIF89a\x02\x00\x02\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
            b",\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x84\x1d\x05\x00;")


def gif_without_colours():
    # Neither a global nor a local colour table; wider than the thumbnail
    # box, so the shrink really scales it.
    return (b"GIF89a\x78\x00\x02\x00\x00\x00\x00"
            b",\x00\x00\x00\x00\x78\x00\x02\x00\x00\x02\x03\x84\x1d\x05\x00;")


def jpeg(width, height, progressive):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "in.ppm")
        with open(source, "wb") as f:
            f.write(ppm(width, height))
        arguments = ["cjpeg", "-quality", "80"] + (["-progressive"] if progressive else []) + [source]
        return subprocess.run(arguments, check=True, capture_output=True).stdout


def main():
    write("ppm", "ppm", ppm(3, 2))
    write("ppm_named_pcx", "pcx", ppm(3, 2))
    write("png", "png", png(4, 3))
    write("bmp", "bmp", bmp(3, 2))
    write("targa", "tga", targa(2, 2))
    write("gif", "gif", gif())
    write("gif_named_sgi", "sgi", gif())
    write("gif_without_colours", "gif", gif_without_colours())
    write("pnm_family", "pnm", ppm(2, 2))
    # Found TIFFs of a few hundred bytes that claim a 16384 x 16384 tile.
    for name in ("tiff-tile-unknown-compression.tif", "tiff-tile-jpeg-compression.tif"):
        with open(os.path.join(here, "..", "tests", "data", name), "rb") as f:
            write(name.replace("-", "_")[:-4], "tif", f.read())
    # Found by fuzzing this target: 55 bytes that claim 1 x 16,760,832 pixels.
    with open(os.path.join(here, "..", "tests", "data", "bmp-top-down-huge-claim.bmp"), "rb") as f:
        write("bmp_top_down_huge_claim", "bmp", f.read())
    try:
        write("jpeg", "jpg", jpeg(24, 16, False))
        write("jpeg_progressive", "jpeg", jpeg(40, 8, True))
        write("jpeg_named_tga", "tga", jpeg(8, 8, False))
    except (OSError, subprocess.CalledProcessError) as error:
        sys.exit("cjpeg failed (%s): install libjpeg-turbo-progs" % error)


if __name__ == "__main__":
    main()

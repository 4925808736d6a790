#!/usr/bin/env python3
"""Writes the tiny seed files of the image reader fuzz targets (TIFF, EPS,
Targa, PCX, Autodesk, Dr. Halo, Arts & Letters, SGI, RLA, portable maps) and
of the JPEG decoder into fuzz/corpus/. The first byte of every seed is the
page index the target loads (for the JPEG decoder its mode); the rest is the
file, laid out as the readers' golden tests build them. Run from anywhere; the seeds are committed."""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data, page=0):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes([page]) + data)


# ---- TIFF

SHORT, LONG, RATIONAL = 3, 4, 5


def lzw(data):
    """TIFF LZW: codes from the most significant bit on, 9 to 12 bits."""
    out, bits, nbits = bytearray(), 0, 0
    width = 9

    def put(code):
        nonlocal bits, nbits
        bits = bits << width | code
        nbits += width
        while nbits >= 8:
            nbits -= 8
            out.append(bits >> nbits & 0xFF)

    table = {bytes([i]): i for i in range(256)}
    next_code = 258
    put(256)
    current = b""
    for b in data:
        candidate = current + bytes([b])
        if candidate in table:
            current = candidate
            continue
        put(table[current])
        table[candidate] = next_code
        next_code += 1
        if next_code + 1 >= 1 << width and width < 12:
            width += 1
        if next_code >= 4093:
            put(256)
            table = {bytes([i]): i for i in range(256)}
            next_code, width = 258, 9
        current = bytes([b])
    if current:
        put(table[current])
    put(257)
    if nbits:
        out.append(bits << (8 - nbits) & 0xFF)
    return bytes(out)


def packbits(data):
    out = bytearray()
    for i in range(0, len(data), 128):
        chunk = data[i:i + 128]
        out.append(len(chunk) - 1)
        out += chunk
    return bytes(out)


def tiff(pages, big=False):
    """pages: (tags, chunks, tiled); tags maps tag -> (type, values)."""
    e = ">" if big else "<"
    out = bytearray(b"MM\x00\x2a" if big else b"II\x2a\x00") + b"\0\0\0\0"
    placed = []
    for _, chunks, _ in pages:
        offsets = []
        for chunk in chunks:
            offsets.append(len(out))
            out += chunk
            if len(out) % 2:
                out += b"\0"
        placed.append(offsets)
    link = 4
    for (tags, chunks, tiled), offsets in zip(pages, placed):
        tags = dict(tags)
        tags[324 if tiled else 273] = (LONG, offsets)
        tags[325 if tiled else 279] = (LONG, [len(c) for c in chunks])
        struct.pack_into(e + "I", out, link, len(out))
        ifd = len(out)
        entries = sorted(tags.items())
        extra = ifd + 2 + 12 * len(entries) + 4
        body, tail = bytearray(struct.pack(e + "H", len(entries))), bytearray()
        for tag, (kind, values) in entries:
            if kind == RATIONAL:
                raw = b"".join(struct.pack(e + "II", n, d) for n, d in values)
            else:
                raw = b"".join(struct.pack(e + ("H" if kind == SHORT else "I"), v) for v in values)
            body += struct.pack(e + "HHI", tag, kind, len(values))
            if len(raw) <= 4:
                body += raw.ljust(4, b"\0")
            else:
                body += struct.pack(e + "I", extra + len(tail))
                tail += raw
                if len(tail) % 2:
                    tail += b"\0"
        link = ifd + len(body)
        out += body + b"\0\0\0\0" + tail
    return bytes(out)


def page(width, height, bits=8, samples=1, photometric=1, compression=1, rows=None,
         tiles=None, extra=None, colormap=None, orientation=None, pixels=None):
    tags = {256: (LONG, [width]), 257: (LONG, [height]), 258: (SHORT, [bits] * samples),
            259: (SHORT, [compression]), 262: (SHORT, [photometric]),
            277: (SHORT, [samples]), 282: (RATIONAL, [(72, 1)]), 283: (RATIONAL, [(72, 1)]),
            296: (SHORT, [2])}
    if orientation:
        tags[274] = (SHORT, [orientation])
    if extra:
        tags[338] = (SHORT, extra)
    if colormap:
        tags[320] = (SHORT, colormap)
    row_bytes = (width * bits * samples + 7) // 8
    if pixels is None:
        pixels = bytes((x * 37 + y * 11) & 0xFF for y in range(height) for x in range(row_bytes))
    pack = {1: lambda d: d, 5: lzw, 8: zlib.compress, 32773: packbits}[compression]
    if tiles:
        tw, tl = tiles
        tags[322] = (LONG, [tw])
        tags[323] = (LONG, [tl])
        tile_row = tw * bits * samples // 8
        chunks = []
        for ty in range(0, height, tl):
            for tx in range(0, width, tw):
                start = tx * bits * samples // 8
                tile = bytearray()
                for y in range(ty, ty + tl):
                    row = pixels[y * row_bytes + start:y * row_bytes + start + tile_row] \
                        if y < height else b""
                    tile += row.ljust(tile_row, b"\0")
                chunks.append(pack(bytes(tile)))
        return tags, chunks, True
    rows = rows or height
    tags[278] = (LONG, [rows])
    chunks = [pack(pixels[y * row_bytes:(y + rows) * row_bytes]) for y in range(0, height, rows)]
    return tags, chunks, False


def shared_strips_tiff(width, height, rows, data, strips, compression=8):
    """One 8-bit grey page whose strips name (start, length) parts of data,
    which the file holds from byte 8 on."""
    out = bytearray(b"II\x2a\x00\0\0\0\0") + data
    offsets, counts = len(out), len(out) + 4 * len(strips)
    for start, _ in strips:
        out += struct.pack("<I", 8 + start)
    for _, length in strips:
        out += struct.pack("<I", length)
    entries = [(256, LONG, 1, width), (257, LONG, 1, height), (258, SHORT, 1, 8),
               (259, SHORT, 1, compression), (262, SHORT, 1, 1), (273, LONG, len(strips), offsets),
               (277, SHORT, 1, 1), (278, LONG, 1, rows), (279, LONG, len(strips), counts)]
    struct.pack_into("<I", out, 4, len(out))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        out += struct.pack("<HHI", tag, kind, count)
        out += struct.pack("<HH" if kind == SHORT else "<I", *([value, 0] if kind == SHORT else [value]))
    return bytes(out + b"\0\0\0\0")


def tiff_seeds():
    grey = tiff([page(8, 6, rows=2)])
    rows = zlib.compress(bytes((x + 10 * y) & 0xFF for y in range(8) for x in range(16)))
    write("tiff_fuzz", "strips_on_the_same_bytes",
          shared_strips_tiff(16, 24, 8, rows, [(0, len(rows))] * 3))
    # 500 strips of 32 bytes, each halfway into the one before: too few
    # bytes of the file for the 4000 x 4000 page they claim.
    write("tiff_fuzz", "strips_overlapping_by_half",
          shared_strips_tiff(4000, 4000, 8, bytes(501 * 16), [(16 * i, 32) for i in range(500)]))
    write("tiff_fuzz", "grey_strips", grey)
    write("tiff_fuzz", "grey_big_endian_lzw", tiff([page(9, 5, compression=5)], big=True))
    write("tiff_fuzz", "grey_bottom_left_packbits",
          tiff([page(9, 5, compression=32773, orientation=4)]))
    write("tiff_fuzz", "bits_white_is_zero", tiff([page(20, 4, bits=1, photometric=0)]))
    write("tiff_fuzz", "palette_four_bits",
          tiff([page(5, 3, bits=4, photometric=3,
                     colormap=[i * 4369 for i in range(16)] * 2 + [0x8000] * 16)]))
    write("tiff_fuzz", "grey_tiles", tiff([page(20, 18, tiles=(16, 16))]))
    # A 16 x 16 page in one tile said to be 16384 x 16384: the file cannot fill it.
    tags, chunks, tiled = page(16, 16, tiles=(16, 16))
    tags[322] = (LONG, [16384])
    tags[323] = (LONG, [16384])
    write("tiff_fuzz", "tile_beyond_its_data", tiff([(tags, chunks, tiled)]))
    write("tiff_fuzz", "rgb_deflate", tiff([page(4, 3, samples=3, photometric=2, compression=8)]))
    write("tiff_fuzz", "rgba_tiles",
          tiff([page(17, 2, samples=4, photometric=2, extra=[2], tiles=(16, 16))]))
    write("tiff_fuzz", "rgb_sixteen_bits", tiff([page(2, 2, bits=16, samples=3, photometric=2)]))
    three = tiff([page(2, 1), page(3, 2, compression=5), page(2, 2, samples=3, photometric=2)])
    write("tiff_fuzz", "three_pages_third", three, page=2)
    write("tiff_fuzz", "three_pages_second", three, page=1)
    # 16-bit grey tiles with a partial last column.
    write("tiff_fuzz", "grey_sixteen_bit_tiles", tiff([page(37, 20, bits=16, tiles=(16, 16))]))
    # Grey and palette beside one alpha sample, tiles with a partial last column.
    write("tiff_fuzz", "grey_alpha_tiles",
          tiff([page(17, 18, samples=2, extra=[2], tiles=(16, 16))]))
    write("tiff_fuzz", "grey_associated_alpha_strips", tiff([page(15, 4, samples=2, extra=[1])]))
    write("tiff_fuzz", "palette_alpha_tiles",
          tiff([page(17, 18, samples=2, photometric=3, extra=[2], tiles=(16, 16),
                     colormap=[i * 257 for i in range(256)] * 3)]))
    for name in HOSTILE_TIFFS:
        write("tiff_fuzz", name.replace("-", "_")[:-4], hostile_tiff(name))
    return grey


# Found files of a few hundred bytes that claim a 16384 x 16384 tile, kept
# beside the tests.
HOSTILE_TIFFS = ["tiff-tile-unknown-compression.tif", "tiff-tile-jpeg-compression.tif"]


def hostile_tiff(name):
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", name)
    with open(data, "rb") as f:
        return f.read()


# ---- EPS

def eps(preview):
    postscript = b"%!PS-Adobe-3.0 EPSF-3.0\nshowpage\n"
    header = struct.pack("<IIIIIIIH", 0xC6D3D0C5, 30, len(postscript), 0, 0,
                         30 + len(postscript), len(preview), 0xFFFF)
    return header + postscript + preview


# ---- the others

def targa(image_type, depth, width, height, pixels, map_type=0, colour_map=b"", entry=0,
          descriptor=0, ident=b""):
    entries = len(colour_map) // max(1, (entry + 7) // 8)
    return struct.pack("<BBBHHBHHHHBB", len(ident), map_type, image_type, 0, entries, entry, 0,
                       0, width, height, depth, descriptor) + ident + colour_map + pixels


def pcx(bits, planes, width, height, pixels, encoding=0, version=5, palette16=b"", tail=b"",
        manufacturer=10, palette_type=1):
    bytes_per_line = ((width * bits + 7) // 8 + 1) // 2 * 2
    header = struct.pack("<BBBBHHHHHH", manufacturer, version, encoding, bits, 0, 0, width - 1,
                         height - 1, 300, 300)
    header += palette16.ljust(48, b"\0") + b"\0" + bytes([planes])
    header += struct.pack("<HH", bytes_per_line, palette_type)
    return header.ljust(128, b"\0") + pixels + tail, bytes_per_line


def cut_row(values):
    codes = bytes([0x80 | len(values), values[0], 0]) if len(set(values)) == 1 \
        else bytes([len(values)]) + bytes(values) + b"\0"
    return struct.pack("<H", len(codes)) + codes


def ged(bits, width, height, colours, pixels, compression=0):
    head = bytearray(b"A&L-\0ARTS & LETTERS".ljust(31, b"\0"))
    head += bytes([140, ord("_")])
    head = head.ljust(50, b"\0") + bytes([140, 0, 95, 0, 72])
    head = head.ljust(127, b"\0") + b"Q1" + b"\0\0\0\0"
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0, 0, 0, 0, 0)
    return bytes(head) + info + colours + pixels


def sgi(width, height, channels, rows, packed, bpc=1):
    header = struct.pack(">HBBHHHH", 0x01DA, 1 if packed else 0, bpc, 3, width, height, channels)
    header = header.ljust(512, b"\0")
    if not packed:
        return header + b"".join(b"".join(r) for r in rows)
    table_size = height * channels * 8
    starts, lengths, data = [], [], bytearray()
    for c in range(channels):
        for y in range(height):
            starts.append(512 + table_size + len(data))
            lengths.append(len(rows[c][y]))
            data += rows[c][y]
    order = [starts[c * height + y] for c in range(channels) for y in range(height)]
    sizes = [lengths[c * height + y] for c in range(channels) for y in range(height)]
    return header + struct.pack(">%dI" % len(order), *order) + \
        struct.pack(">%dI" % len(sizes), *sizes) + bytes(data)


def rla(width, height, rows, matte=0):
    h = bytearray(740)
    struct.pack_into(">hhhhhhhh", h, 0, 0, width - 1, 0, height - 1, 0, width - 1, 0, height - 1)
    struct.pack_into(">hhhhh", h, 16, 0, 0, 3, matte, 0)
    h[26:28] = b"\xFF\xFE"
    h[28:31] = b"2.2"
    h[580:583] = b"rgb"
    struct.pack_into(">hhh", h, 658, 8, 0, 8)
    table = bytearray(4 * height)
    data = bytearray()
    for y, channels in enumerate(rows):
        struct.pack_into(">I", table, 4 * y, 740 + len(table) + len(data))
        for channel in channels:
            data += struct.pack(">H", len(channel)) + channel
    return bytes(h) + bytes(table) + bytes(data)


def other_seeds():
    write("targa_fuzz", "true_colour", targa(2, 24, 2, 2, bytes(range(12))))
    write("targa_fuzz", "run_length_top_down",
          targa(10, 24, 2, 2, b"\x82\0\0\xFF\x00\xFF\0\0", descriptor=0x20, ident=b"id"))
    write("targa_fuzz", "colour_map_15", targa(1, 8, 2, 1, b"\0\1", 1, b"\xE0\x03\x1F\0", 15))
    write("targa_fuzz", "grey_run_length", targa(11, 8, 3, 2, b"\x01\x11\x22\x83\x99"))
    write("targa_fuzz", "sixteen_bits", targa(2, 16, 2, 1, b"\0\x7C\x1F\0"))
    write("targa_fuzz", "right_to_left", targa(2, 24, 3, 2, bytes(range(18)), descriptor=0x10))
    write("targa_fuzz", "grey_alpha_right_to_left_top_down",
          targa(3, 16, 2, 2, b"\x10\xFF\x20\x80\x30\x40\x40\x00", descriptor=0x38))

    end = b"\x0C" + bytes(i % 256 for i in range(768))
    eight, _ = pcx(8, 1, 2, 2, b"\xC3\x09\x20", encoding=1, tail=end)
    write("pcx_fuzz", "eight_bits_run_length", eight)
    ones, _ = pcx(1, 1, 10, 1, b"\xA0\x40")
    write("pcx_fuzz", "one_bit", ones)
    planes, _ = pcx(1, 4, 3, 1, b"\xA0\0\x60\0\x20\0\xC0\0", palette16=bytes(range(48)))
    write("pcx_fuzz", "four_planes", planes)
    colour, _ = pcx(8, 3, 2, 2, b"\xC6\x32\xC6\x3C", encoding=1)
    write("pcx_fuzz", "true_colour_runs", colour)
    cga, _ = pcx(2, 1, 4, 1, b"\x1B\0", palette16=bytes([10, 0, 0, 0, 20, 0, 0, 0, 30]))
    write("pcx_fuzz", "two_bits", cga)

    cell = struct.pack("<HHHHHBB", 0x9119, 3, 2, 0, 0, 8, 0).ljust(32, b"\0")
    cell += bytes((i * 7) % 64 for i in range(768)) + bytes(range(6))
    write("autodesk_fuzz", "cell", cell)

    halo = struct.pack("<HHH", 3, 2, 0) + cut_row([5, 5, 5]) + cut_row([1, 2, 3])
    write("cut_fuzz", "image", halo)
    palette = bytearray(b"AH".ljust(12, b"\0") + struct.pack("<H", 5)).ljust(40, b"\0")
    for i in range(6):
        palette += struct.pack("<HHH", i, 2 * i, 3 * i)
    write("cut_fuzz", "palette_file", bytes(palette))

    table8 = b"".join(bytes([(200 - i) & 0xFF, (20 + i) & 0xFF, 10 * i & 0xFF, 0]) for i in range(256))
    write("ged_fuzz", "eight_bits", ged(8, 2, 2, table8, b"\1\2\0\0\3\4\0\0"))
    table4 = table8[:64]
    write("ged_fuzz", "run_length_four", ged(4, 3, 1, table4, b"\x03\x12\x00\x01", 2))

    write("sgi_fuzz", "rgb_packed", sgi(2, 2, 3, [[b"\x02\x0A\0", b"\x82\x0B\x0C\0"]] * 3, True))
    write("sgi_fuzz", "grey_planar", sgi(2, 2, 1, [[b"\1\2", b"\3\4"]], False))
    write("sgi_fuzz", "rgba_sixteen_bits",
          sgi(1, 1, 4, [[b"\0\x81\xFF\xFF\0\0"]] * 4, True, bpc=2))

    write("rla_fuzz", "rgb", rla(2, 2, [[b"\x01\x14", b"\x01\x1E", b"\x01\x28"],
                                        [b"\xFE\xFF\x00", b"\x01\x00", b"\xFE\x00\xFF"]]))
    write("rla_fuzz", "with_matte", rla(1, 1, [[b"\0\xC8", b"\0\x64", b"\0\x32", b"\0\x80"]], 1))

    for name, data in [("text_bitmap", b"P1\n3 2\n1 0 1\n0 1 0\n"),
                       ("text_grey", b"P2 # c\n2 1\n15\n15 7\n"),
                       ("text_colour", b"P3 2 1 255\n255 0 0 0 128 255\n"),
                       ("raw_bitmap", b"P4\n10 2\n\x80\x40\xFF\xC0"),
                       ("raw_grey_wide", b"P5 2 1 65535\n\x12\x34\xAB\xCD"),
                       ("raw_colour_one_line", b"P6 2 1 255 \x20\x0A\x0D\x09\x09\x09")]:
        write("ppm_fuzz", name, data)


# ---- JPEG

def zero_blocks_jpeg(sampling, dc_symbols):
    """A 16 x 16 baseline colour JPEG whose blocks are all zero, each
    component sampled as given (0x22 is 2 x 2); its DC table holds
    dc_symbols as 2-bit codes, the data using the first only."""
    def segment(marker, payload):
        return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload

    def table(kind, length, symbols):
        counts = bytearray(16)
        counts[length - 1] = len(symbols)
        return bytes([kind]) + bytes(counts) + bytes(symbols)

    frame = bytes([8, 0, 16, 0, 16, len(sampling)])
    frame += b"".join(bytes([i + 1, f, 0]) for i, f in enumerate(sampling))
    scan = bytes([len(sampling)]) + b"".join(bytes([i + 1, 0]) for i in range(len(sampling)))
    bits = 3 * sum((f >> 4) * (f & 15) for f in sampling)
    data = bytearray((bits + 7) // 8)
    if bits % 8:
        data[-1] = (1 << (8 - bits % 8)) - 1
    return (b"\xFF\xD8" + segment(0xDB, bytes(1) + bytes([1]) * 64) + segment(0xC0, frame)
            + segment(0xC4, table(0x00, 2, dc_symbols)) + segment(0xC4, table(0x10, 1, [0]))
            + segment(0xDA, scan + b"\x00\x3F\x00") + bytes(data) + b"\xFF\xD9")


def jpeg_seeds():
    # The target's first byte picks the scale: 3 is an eighth.
    write("jpeg_decode_fuzz", "twelve_blocks_an_mcu", zero_blocks_jpeg([0x22] * 3, [0]), page=3)
    write("jpeg_decode_fuzz", "unused_dc_symbol_16",
          zero_blocks_jpeg([0x22, 0x11, 0x11], [0, 16]), page=3)


if __name__ == "__main__":
    grey = tiff_seeds()
    write("eps_fuzz", "grey_preview", eps(grey))
    write("eps_fuzz", "preview_second_page", eps(tiff([page(2, 1), page(3, 3, compression=5)])),
          page=1)
    # A pixel of 40705 samples of 65534 bits each: its depth once overflowed.
    huge = {256: (LONG, [1]), 257: (LONG, [1]), 258: (SHORT, [65534]), 259: (SHORT, [1]),
            262: (SHORT, [2]), 277: (SHORT, [40705]), 278: (LONG, [1])}
    write("eps_fuzz", "preview_huge_sample_depth", eps(tiff([(huge, [bytes(8)], False)])))
    other_seeds()
    jpeg_seeds()

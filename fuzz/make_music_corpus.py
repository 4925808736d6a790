#!/usr/bin/env python3
"""Writes the tiny seed files of the music fuzz targets (tags, MPEG frames,
play lists) into fuzz/corpus/. Run from anywhere; the seeds are committed."""
import base64
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3v2(version, frames, padding=0, flags=0):
    body = b""
    for frame in frames:
        fid, content = frame[0], frame[1]
        frame_flags = frame[2] if len(frame) > 2 else b"\0\0"
        if version == 2:
            body += fid + struct.pack(">I", len(content))[1:] + content
        else:
            size = synchsafe(len(content)) if version == 4 else struct.pack(">I", len(content))
            body += fid + size + frame_flags + content
    body += b"\0" * padding
    return b"ID3" + bytes([version, 0, flags]) + synchsafe(len(body)) + body


def id3v1(title, track=0, genre=17):
    b = bytearray(128)
    b[0:3] = b"TAG"
    b[3:3 + len(title)] = title
    if track:
        b[126] = track
    b[127] = genre
    return bytes(b)


# MPEG 2.5 Layer III, 8 kbit/s, 8000 Hz: 72-byte frames keep the seeds small.
SMALL = b"\xFF\xE3\x18\x44"
# MPEG 1 Layer III, 32 kbit/s, 48000 Hz, mono: 96-byte frames.
MONO = b"\xFF\xFB\x14\xC4"


def frames(header, length, count, fill=b"\x55"):
    return (header + fill * (length - 4)) * count


def xing(header, length, offset, nframes, nbytes, vendor):
    f = bytearray(header + b"\0" * (length - 4))
    x = b"Xing" + struct.pack(">III", 15, nframes, nbytes)
    f[offset:offset + len(x)] = x
    return bytes(f)


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def other_writers():
    """Layouts other taggers and encoders write that the readers walk in
    more than one way or search on through."""
    text = lambda s: b"\0" + s
    # Version 2.4 frames whose sizes are plain numbers: a picture of more
    # than 127 bytes reads differently as a synchsafe size.
    plain = b""
    for fid, content in ((b"TIT2", text(b"Plain")), (b"APIC", b"\0image/png\0\3\0" + b"\x89PNG" * 40),
                         (b"TALB", text(b"Album"))):
        plain += fid + struct.pack(">I", len(content)) + b"\0\0" + content
    plain += b"\0" * 8
    write("id3v2_fuzz", "v4_plain_sizes", b"ID3\4\0\0" + synchsafe(len(plain)) + plain)
    # The extended-header flag set, the first frame right after the header.
    flagged = id3v2(4, [(b"TIT2", text(b"Flagged")), (b"TPE1", text(b"Artist")),
                        (b"PRIV", b"owner\0\1\2")], 4, flags=0x40)
    write("id3v2_fuzz", "v4_extended_flag_alone", flagged)
    # A frame size past the tag's end: a tag walked only part of the way.
    cut = id3v2(3, [(b"TIT2", text(b"Cut"))], 16)
    cut = cut[:10 + 14] + b"TALB" + struct.pack(">I", 500) + b"\0\0" + text(b"x") + cut[10 + 14 + 12:]
    write("id3v2_fuzz", "v3_walk_cut_short", cut)

    audio = frames(SMALL, 72, 8)
    second = id3v2(3, [(b"TIT2", text(b"Second"))])
    write("mpeg_audio_fuzz", "two_tags", id3v2(4, [(b"TIT2", text(b"First"))]) + second + audio)
    # Junk the first block of the search does not reach, before the audio.
    write("mpeg_audio_fuzz", "junk_before_audio", second + b"\x07junk" * 400 + audio)
    # A constant bit rate file whose first frame holds an "Info" header.
    info = bytearray(xing(MONO, 96, 21, 4, 384, b""))
    info[21:25] = b"Info"
    write("mpeg_audio_fuzz", "info_header", bytes(info) + frames(MONO, 96, 3))


def found_by_fuzzing():
    """Inputs the targets once failed on, kept as they were found."""
    # An "Info" header whose byte count does not fit a signed 32-bit number.
    write("mpeg_audio_fuzz", "info_bytes_past_the_signed_range", base64.b64decode(
        "SUQzAwAAAAAAP1RJVDIAAAAGAAAAVGl0bGVDT01NAAAACgAAAGVuZ2QATm90ZVdYWFgAAAAJ"
        "AAAB//5GAAAAVVY7Ozs7Ozs7OwAA//sUxAAAAAAAAAAAAAAAAAAAAAAASW5mbwAAAA8AAAAB"
        "gAAABAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
        "AAAAAAAAAAAA//sUxFVVVVVV21VVVQBVVVVVVVVVVVVUVVVVVVVVVVVVVVVVVVVVVQAAAFVV"
        "VVVVVA=="))


def main():
    other_writers()
    found_by_fuzzing()
    text = lambda s: b"\0" + s
    tag3 = id3v2(3, [(b"TIT2", text(b"Title")), (b"COMM", b"\0engd\0Note"),
                     (b"WXXX", b"\x01\xFF\xFE\0\0\xFF\xFEu\0")], 8)
    tag4 = id3v2(4, [(b"TIT2", b"\x03T\xc3\xa9"), (b"TRCK", text(b"3/9")), (b"TCON", text(b"(17)Rock"))])
    tag2 = id3v2(2, [(b"TT2", text(b"T")), (b"COM", b"\0eng\0c")])
    # A picture, unsynchronised and with a data length indicator, beside
    # lyrics and user text in UTF-8 and a private frame.
    picture = b"\x03image/png\0\x03Cover \xce\xb1\0" + b"\x89PNG\r\n\x1a\n\0\xff\xe0\xff\0"
    unsynced = synchsafe(len(picture)) + picture.replace(b"\xff", b"\xff\0")
    tag4_picture = id3v2(4, [(b"TIT2", b"\x03Old"), (b"APIC", unsynced, b"\0\x03"),
                             (b"USLT", b"\x03eng\0la la"), (b"TXXX", b"\x03Mood\0calm"),
                             (b"PRIV", b"owner\0\x01\xff"), (b"TDRC", text(b"2004"))], 16)
    # Frames version 2.3 has no identifier for: a recording time, people
    # lists in UTF-8 and UTF-16BE, a grouped mood, a volume adjustment, and
    # a seek frame pointing into the old tag.
    tag4_dates = id3v2(4, [(b"TDRC", text(b"2001-05-12T10:30")), (b"TDAT", text(b"1205")),
                           (b"TIPL", b"\x03mix\0B\xc3\xb6\0dj"),
                           (b"TMCL", b"\x02\0p\0\0\0A\0\0"),
                           (b"TMOO", b"\x81\x03calm", b"\0\x40"),
                           (b"RVA2", b"track\0\x01\xfe\0\x10\x12\x34"),
                           (b"SEEK", b"\0\0\x10\0")], 8)
    # Layouts the field reader reads through the carrier's frame reader: an
    # extended header with a CRC, a data length indicator, a frame of its own
    # unsynchronisation in UTF-16, a footer; comments with and without a
    # description; a link frame and text frames of several values.
    u16 = lambda s: b"\x01\xff\xfe" + s.encode("utf-16-le")
    comm = lambda lang, desc, txt: b"\x01" + lang + u16(desc)[1:] + b"\0\0" + u16(txt)[1:] + b"\0\0"
    album = b"\x03Album \xce\xa9"
    tag4_layouts = id3v2(4, [(b"TIT2", u16("Ti\u00fftle").replace(b"\xff", b"\xff\0"), b"\0\x02"),
                             (b"TALB", synchsafe(len(album)) + album, b"\0\x01"),
                             (b"COMM", comm(b"eng", "", "Main")),
                             (b"COMM", b"\0engiTunNORM\0 00000A2B\0"),
                             (b"LINK", b"TALBhttp://x\0"),
                             (b"TPE1", b"\0A\0B\0"),
                             (b"TCOM", b"\x01" + u16("A")[1:] + b"\0\0" + u16("B")[1:])])
    extended = synchsafe(12) + b"\x01\x20\x05" + b"\x01\x02\x03\x04\x05"
    tag4_layouts = (tag4_layouts[:5] + bytes([0x50]) + synchsafe(len(tag4_layouts) - 10 + 12) +
                    extended + tag4_layouts[10:])
    tag4_layouts += b"3DI" + tag4_layouts[3:10]
    body3 = id3v2(3, [(b"TIT2", u16("Ti\u00fftle")), (b"COMM", comm(b"deu", "Notiz", "x")),
                      (b"COMM", comm(b"eng", "", "Main")), (b"TRDA", text(b"May 2001"))])[10:]
    body3 = (struct.pack(">I", 6) + b"\0" * 6 + body3).replace(b"\xff", b"\xff\0")
    tag3_unsynchronised = b"ID3\x03\0\xc0" + synchsafe(len(body3)) + body3
    audio = frames(SMALL, 72, 8)

    write("id3v1_fuzz", "v10", id3v1(b"Song"))
    write("id3v1_fuzz", "v11", b"\0" * 16 + id3v1(b"Song", track=7))
    write("id3v2_fuzz", "v2", tag2)
    write("id3v2_fuzz", "v3", tag3)
    write("id3v2_fuzz", "v4", tag4)
    write("id3v2_fuzz", "v4_picture", tag4_picture)
    write("id3v2_fuzz", "v4_dates", tag4_dates)
    write("id3v2_fuzz", "v4_layouts", tag4_layouts)
    write("id3v2_fuzz", "v3_unsynchronised", tag3_unsynchronised)
    write("mpeg_audio_fuzz", "cbr_both_tags", tag3 + audio + id3v1(b"v1"))
    write("mpeg_audio_fuzz", "xing_mono", xing(MONO, 96, 21, 10, 960, b"LAME3.90") + frames(MONO, 96, 3))
    write("mpeg_audio_fuzz", "lame_signature", frames(SMALL, 72, 4) + b"LAME3.98" + frames(SMALL, 72, 4))
    write("m3u_fuzz", "plain", b"a.mp3\r\nsub\\b.mp3\r\n/abs/c.MP3\n")
    write("m3u_fuzz", "extended", b"#EXTM3U\r\n#EXTINF:1,x\r\n../a.mp3\r\nnote.txt\r\n")
    write("m3u_fuzz", "utf16", b"\xFF\xFE" + "#EXTM3U\r\n\u03b1.mp3\r\n".encode("utf-16-le"))
    write("m3u_fuzz", "utf8_unmarked", "#EXTM3U\r\n\u0394\u03ad\u03bb\u03c4\u03b1/01 - \u03a9.mp3\r\n".encode("utf-8"))
    write("m3u_fuzz", "ansi", b"Caf\xE9.mp3\r\n")
    write("m3u_fuzz", "playlist_title", b"#EXTM3U\r\n#PLAYLIST:My list\r\n#EXTINF:1,x\r\na.mp3\r\n")
    write("m3u_fuzz", "empty_line_first", b"#EXTM3U\r\n\r\n# note\r\na.mp3\r\n")
    write("m3u_fuzz", "file_urls", b"file:///home/u/Song%20One.mp3\r\n"
          b"file://localhost/m/Caf%C3%A9/%C3%89t%C3%A9.mp3?x#y\r\nfile://host/b.mp3\r\n"
          b"file:///d%00e.mp3\r\nfile:///Caf%E9.mp3\r\n")
    write("m3u_fuzz", "other_machines", b"\\\\host\\share\\x.mp3\r\n//host/y.mp3\r\n"
          b"\\\\?\\C:\\a.mp3\r\nC:\\Music\\b.mp3\r\nfile:////host/c.mp3\r\n"
          b"file:///D:/d.mp3\r\nsmb://host/e.mp3\r\nfile:///local/f.mp3\r\n")



def id3_shapes():
    """Tags other taggers leave that an edit now carries over: version 2.2
    sort and link frames, padding of other bytes or of an audio frame's
    start, genre texts of every form, several frames of one text kind."""
    text = lambda s: b"\0" + s
    write("id3v2_fuzz", "v2_sort_frames",
          id3v2(2, [(b"TT2", text(b"T")), (b"TST", text(b"T, the")), (b"TSA", text(b"A")),
                    (b"TS2", text(b"B")), (b"TSP", text(b"C")), (b"TSC", text(b"D")),
                    (b"GP1", text(b"G")), (b"MVI", text(b"1/2")), (b"LNK", b"TT2http://x\0id")], 8))
    frames3 = id3v2(3, [(b"TIT2", text(b"T")), (b"TPE1", text(b"piman")), (b"TPE1", text(b"jzig"))])
    body = frames3[10:]
    write("id3v2_fuzz", "v3_junk_padding",
          b"ID3\3\0\0" + synchsafe(len(body) + 40) + body + b"\x01\x02junk of a tagger" + b"\0" * 21)
    write("id3v2_fuzz", "v3_sync_padding",
          b"ID3\3\0\0" + synchsafe(len(body) + 40) + body + SMALL + b"\x55" * 36)
    write("id3v2_fuzz", "v3_genre_forms",
          id3v2(3, [(b"TCON", text(b"(17)(RX)((Extra) Rock")), (b"TCON", text(b"Rock (live)")),
                    (b"TCON", text(b"(CR)a)b"))], 4))
    write("id3v2_fuzz", "v4_dates_to_convert",
          id3v2(4, [(b"TDRC", b"\x03" + b"2011-03-15T10:20"), (b"TDOR", text(b"1969")),
                    (b"TCON", b"\0(17)\0Pop\0")], 4))


if __name__ == "__main__":
    main()
    id3_shapes()

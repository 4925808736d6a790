#!/usr/bin/env bash
# The music explorer on MP3 files as other taggers and encoders wrote them,
# under Xvfb with a window manager: version 2.4 frames with plain sizes, the
# extended-header flag without an extended header, two tags in a row, junk
# before the tag and between tag and audio, a 3 MB picture before a 1 s
# song, constant bit rate files with an "Info" header, genres given by
# number, a player's own iTun comments, and a tag whose frame size runs past
# its end. Driven as a user would: the "MP3 Music Explorer" tab, File >
# Browse... of the folder, the rows looked at, then every row selected and
# one edit of all of them (a new album), its refusal of the file it cannot
# carry over answered. Before that the track list is scrolled to its genre
# and bit rate columns, and the file with only a player's own comments is
# opened alone in the tag editor, whose comment must be empty. Afterwards every file is read with mutagen against
# what it held before: $1/check.txt (default /tmp/shots-music-tags) lists
# each file, and ends with "all files as expected" when nothing else changed
# than the album (and the year frame a version 2.3 tag writes, and the text
# encoding of version 2.4 texts). Screenshots
# of each step go to the same folder.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-music-tags}
. tools/look_common.sh
music="$work/music"
# The system's Python, which python3-mutagen is installed for.
py=/usr/bin/python3
mkdir -p "$music"

"$py" - "$music" <<'EOF'
import struct, sys, os
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TCON, COMM, APIC, TRCK

folder = sys.argv[1]
def synchsafe(n): return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
def frame(fid, content, plain=False, version=4):
    size = struct.pack(">I", len(content)) if plain or version == 3 else synchsafe(len(content))
    return fid + size + b"\0\0" + content
def tag(version, body, flags=0): return b"ID3" + bytes([version, 0, flags]) + synchsafe(len(body)) + body
def text(s): return b"\x03" + s.encode("utf-8")
# MPEG 1 Layer III, 128 kbit/s, 44.1 kHz, stereo: 417-byte frames, 26 ms each.
def audio(count): return (b"\xFF\xFB\x90\x00" + b"\x55" * 413) * count
# An "Info" frame (a Xing header of a constant bit rate file) before
# `count` frames of `length` bytes.
def info(first, first_length, offset, header, length, count):
    head = bytearray(first + b"\0" * (first_length - 4))
    head[offset:offset + 16] = b"Info" + struct.pack(">III", 3, count + 1,
                                                     first_length + count * length)
    return bytes(head) + (header + b"\x55" * (length - 4)) * count
def put(name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
def tagged(name, data, *frames):
    put(name, data)
    t = ID3()
    for f in frames:
        t.add(f)
    t.save(os.path.join(folder, name), v2_version=4)

picture = b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 2
put("01 Plain sizes.mp3", tag(4, frame(b"TIT2", text("Plain sizes"), True) +
                              frame(b"TPE1", text("Other Tagger"), True) +
                              frame(b"APIC", b"\0image/png\0\3\0" + picture, True) +
                              frame(b"TALB", text("Old Album"), True) + b"\0" * 64) + audio(300))
put("02 Extended flag.mp3", tag(4, frame(b"TIT2", text("Extended flag")) +
                                frame(b"TPE1", text("Other Tagger")) +
                                frame(b"PRIV", b"owner\0\x01\x02") + b"\0" * 64, 0x40) + audio(300))
put("03 Two tags.mp3", tag(3, frame(b"TIT2", b"\0Two tags", version=3) +
                           frame(b"TPE1", b"\0Other Tagger", version=3)) +
    tag(3, frame(b"TIT2", b"\0Second tag", version=3)) + audio(300))
put("04 Junk before.mp3", b"\x07junk" * 400 + tag(3, frame(b"TIT2", b"\0Junk", version=3)) +
    audio(300))
tagged("05 Junk between.mp3", b"\x07junk" * 8000 + audio(300), TIT2(encoding=3, text="Junk between"),
       TPE1(encoding=3, text="Other Tagger"))
tagged("06 Big picture.mp3", audio(39), TIT2(encoding=3, text="Big picture"),
       APIC(encoding=0, mime="image/png", type=3, desc="", data=os.urandom(3 * 1024 * 1024)))
# 32 kbit/s mono 22.05 kHz audio (MPEG 2), its Info frame at 56 kbit/s.
tagged("07 Info 32k mono.mp3", info(b"\xFF\xF3\x70\xC4", 182, 13, b"\xFF\xF3\x40\xC4", 104, 430),
       TIT2(encoding=3, text="Info 32k mono"))
tagged("08 Info 128k.mp3", info(b"\xFF\xFB\x90\x00", 417, 36, b"\xFF\xFB\x90\x00", 417, 300),
       TIT2(encoding=3, text="Info 128k"))
tagged("09 Genre number.mp3", audio(300), TIT2(encoding=3, text="Genre number"),
       TCON(encoding=3, text=["13"]), TRCK(encoding=3, text="3"))
tagged("10 Player comments.mp3", audio(300), TIT2(encoding=3, text="Player comments"),
       COMM(encoding=0, lang="eng", desc="iTunNORM", text=" 00000A2B 00000A2B"),
       COMM(encoding=0, lang="eng", desc="iTunPGAP", text="0"))
# A frame size past the tag's end: no reader walks this tag to its end.
put("11 Cut short.mp3", tag(3, frame(b"TIT2", b"\0Cut short", version=3) + b"TALB" +
                            struct.pack(">I", 5000) + b"\0\0\0Album" + b"\0" * 64) + audio(300))
EOF

# What mutagen reads of each file: its frames (the album and year frames
# aside) and its stream; and the bytes of the file the edit must refuse.
read_all() {
  "$py" - "$music" <<'EOF'
import hashlib, json, os, re, sys
from mutagen.id3 import ID3, ID3NoHeaderError
from mutagen.mp3 import MP3
folder = sys.argv[1]
out = {}
for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    try:
        f = MP3(path)
        try:
            tags = ID3(path, load_v1=False)
        except ID3NoHeaderError:
            tags = {}
        # Version 2.3 has no UTF-8: a text may come back in UTF-16.
        frames = {k: re.sub(r"encoding=<[^>]*>, ", "", repr(v)) for k, v in tags.items()
                  if not k.startswith(("TALB", "TYER", "TDRC"))}
        album = str(tags.get("TALB", ""))
        out[name] = {"frames": frames, "album": album, "length": round(f.info.length, 2),
                     "bitrate": f.info.bitrate, "md5": hashlib.md5(open(path, "rb").read()).hexdigest()}
    except Exception as e:
        out[name] = {"error": str(e)}
print(json.dumps(out, indent=1, sort_keys=True))
EOF
}
read_all >"$work/before.json"

show_music_folder "$music" 1b-genre-and-bit-rate
xdotool mousemove 450 356 click 1; sleep 1   # "Player comments" alone
xdotool key ctrl+e; sleep 4
shot 1c-player-comments-edited
xdotool key Escape; sleep 2
edit_album_of_all_rows
shot 5-refusal
xdotool key Return; sleep 3
shot 6-edited
close_program

read_all >"$work/after.json"
"$py" - "$work/before.json" "$work/after.json" >"$shots/check.txt" <<'EOF'
import json, sys
before, after = (json.load(open(p)) for p in sys.argv[1:3])
refused = "11 Cut short.mp3"
good = True
for name in sorted(before):
    b, a = before[name], after.get(name, {"error": "gone"})
    problems = []
    if "error" in a:
        problems.append("mutagen cannot read it: " + a["error"])
    elif name == refused:
        if a["md5"] != b["md5"]:
            problems.append("changed although its edit was refused")
    else:
        if a["album"] != "New Album":
            problems.append("album %r" % a["album"])
        for key in sorted(set(b["frames"]) | set(a["frames"])):
            if b["frames"].get(key) != a["frames"].get(key):
                problems.append("frame %s: %s -> %s" % (key, b["frames"].get(key), a["frames"].get(key)))
        # Without a Xing or Info header mutagen works out the length from the
        # file's size, the new ID3v1 tag's 128 bytes included.
        if abs(a["length"] - b["length"]) > 0.01 * b["length"] or a["bitrate"] != b["bitrate"]:
            problems.append("stream %s s %s bit/s -> %s s %s bit/s"
                            % (b["length"], b["bitrate"], a["length"], a["bitrate"]))
    good = good and not problems
    print("%-24s %s" % (name, "; ".join(problems) or "as expected (%s s, %s bit/s, album %r)"
                        % (a.get("length"), a.get("bitrate"), a.get("album"))))
print("all files as expected" if good else "SOME FILES DIFFER")
EOF
cat "$shots/check.txt"

#!/usr/bin/env bash
# The music explorer on MP3 files as other taggers leave them, under Xvfb
# with a window manager: an ID3v1 tag alone, an ID3v1 tag beside a version
# 2.3 tag without an artist, version 2.4 recording dates of a day and of a
# minute, an original release year, version 2.2 sort frames, other bytes and
# an audio frame's start in the padding, two artist frames and genre texts
# in parentheses. Driven as a user would: the "MP3 Music Explorer" tab, File >
# Browse... of the folder, every row selected and one edit of all of them
# (a new album). Before and after, ffprobe's tags and eyeD3's lines of each
# file go to $1/check.txt (default /tmp/shots-music-peer-edit), which ends
# with "all files as expected" when every file took the album, kept every
# other text ffprobe showed and its audio bytes. Screenshots of each step go
# to the same folder.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-music-peer-edit}
. tools/look_common.sh
music="$work/music"
py=/usr/bin/python3
mkdir -p "$music"

"$py" - "$music" <<'EOF'
import os, struct, sys
folder = sys.argv[1]
def synchsafe(n): return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
def tag(version, frames, padding=b"\0" * 200):
    body = b""
    for fid, content in frames:
        if version == 2:
            body += fid + struct.pack(">I", len(content))[1:] + content
        else:
            size = synchsafe(len(content)) if version == 4 else struct.pack(">I", len(content))
            body += fid + size + b"\0\0" + content
    body += padding
    return b"ID3" + bytes([version, 0, 0]) + synchsafe(len(body)) + body
def v1(title, artist, album, year, comment, track, genre):
    b = bytearray(128)
    b[0:3] = b"TAG"
    for offset, value in ((3, title), (33, artist), (63, album), (93, year), (97, comment)):
        b[offset:offset + len(value)] = value
    b[126], b[127] = track, genre
    return bytes(b)
t = lambda s: b"\0" + s.encode("latin-1")
u = lambda s: b"\3" + s.encode("utf-8")
audio = (b"\xFF\xFB\x90\x00" + b"\x55" * 413) * 300
files = {
    "01 ID3v1 only.mp3": audio + v1(b"V1 only", b"V1 Artist", b"V1 Album", b"1999", b"note", 5, 17),
    "02 ID3v1 and v23.mp3": tag(3, [(b"TIT2", t("V2 title")), (b"TALB", t("V2 Album"))]) + audio +
        v1(b"V1 title", b"V1 Artist", b"V1 Album", b"1999", b"note", 5, 17),
    "03 Recording day.mp3": tag(4, [(b"TIT2", u("Recording day")), (b"TPE1", u("Artist")),
                                    (b"TDRC", u("2011-03-15"))]) + audio,
    "04 Recording minute.mp3": tag(4, [(b"TIT2", u("Recording minute")), (b"TPE1", u("Artist")),
                                       (b"TDRC", u("2011-03-15T10:20"))]) + audio,
    "05 Original year.mp3": tag(4, [(b"TIT2", u("Original year")), (b"TDRC", u("2011")),
                                    (b"TDOR", u("1969"))]) + audio,
    "06 Sort frames v22.mp3": tag(2, [(b"TT2", t("Sort frames")), (b"TP1", t("The Artist")),
                                      (b"TST", t("Sort frames, the")), (b"TSA", t("Album, the")),
                                      (b"TS2", t("Band, the")), (b"TSP", t("Artist, the")),
                                      (b"TSC", t("Composer, the"))]) + audio,
    "07 Junk padding.mp3": tag(3, [(b"TIT2", t("Junk padding")), (b"TPE1", t("Artist")),
                                   (b"TCON", t("Rock (live)"))],
                               b"\x01\x02junk a tagger left" + b"\0" * 200) + audio,
    "08 Sync padding.mp3": tag(3, [(b"TIT2", t("Sync padding")), (b"TPE1", t("Artist")),
                                   (b"TCON", t("(17)(18)"))], audio[:120] + b"\0" * 100) + audio,
    "09 Two artists.mp3": tag(3, [(b"TIT2", t("Two artists")), (b"TPE1", t("piman")),
                                  (b"TPE1", t("jzig")), (b"TCON", t("(RX)"))]) + audio,
}
for name, data in files.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
EOF

# ffprobe's tags, eyeD3's lines (its own banner and timings aside) and the
# audio bytes' digest of each file, as JSON.
read_all() {
  "$py" - "$music" <<'EOF'
import hashlib, json, os, subprocess, sys
folder = sys.argv[1]
def audio(data):
    size = 0
    if data[:3] == b"ID3":
        s = data[6:10]
        size = 10 + (s[0] << 21 | s[1] << 14 | s[2] << 7 | s[3])
    end = len(data) - 128 if data[-128:-125] == b"TAG" else len(data)
    return hashlib.md5(data[size:end]).hexdigest()
out = {}
for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format_tags", "-of",
                            "json", path], capture_output=True, text=True)
    tags = json.loads(probe.stdout or "{}").get("format", {}).get("tags", {})
    eyed3 = subprocess.run(["eyeD3", "--no-color", path], capture_output=True, text=True).stdout
    lines = [" ".join(l.split()) for l in eyed3.splitlines()
             if l.strip() and not set(l.strip()) <= set("-") and "KB ]" not in l
             and not l.startswith("Time:")]
    out[name] = {"ffprobe": tags, "eyeD3": lines, "audio": audio(open(path, "rb").read())}
print(json.dumps(out, indent=1, sort_keys=True))
EOF
}
read_all >"$work/before.json"

show_music_folder "$music" 1b-genre-and-year
edit_album_of_all_rows
shot 5-saved
close_program

read_all >"$work/after.json"
"$py" - "$work/before.json" "$work/after.json" >"$shots/check.txt" <<'EOF'
import json, sys
before, after = (json.load(open(p)) for p in sys.argv[1:3])
good = True
def shown(tags):
    return ", ".join("%s=%s" % kv for kv in sorted(tags.items()))
for name in sorted(before):
    b, a = before[name], after[name]
    problems = []
    if a["ffprobe"].get("album") != "New Album":
        problems.append("album %r" % a["ffprobe"].get("album"))
    values = {v.replace("T", " ") if k == "date" else v for k, v in a["ffprobe"].items()}
    for key, value in b["ffprobe"].items():
        want = value.replace("T", " ") if key == "date" else value
        if key != "album" and want not in values:
            problems.append("%s=%s no longer shown" % (key, value))
    if a["audio"] != b["audio"]:
        problems.append("audio changed")
    good = good and not problems
    print("== %s: %s" % (name, "; ".join(problems) or "as expected"))
    print("   ffprobe before: " + shown(b["ffprobe"]))
    print("   ffprobe after:  " + shown(a["ffprobe"]))
    print("   eyeD3 before:   " + " | ".join(b["eyeD3"]))
    print("   eyeD3 after:    " + " | ".join(a["eyeD3"]))
print("all files as expected" if good else "SOME FILES DIFFER")
EOF
cat "$shots/check.txt"

#!/usr/bin/env bash
# The look of the music explorer on a folder that holds named pipes, under
# Xvfb with a window manager: two tagged MP3s (one in a Greek folder), a play
# list in UTF-8 without a byte-order mark, and the pipes "named pipe.mp3" and
# "radio.m3u". Driven as a user would: the "MP3 Music Explorer" tab, File >
# Browse... of the folder, the play lists' node, "Load Playlist..." of the
# pipe and then of the UTF-8 list, Alt+F4. A screenshot after each step goes
# to $1 (default /tmp/shots-music-browse), and process.txt there tells
# whether the process ended after the close.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-music-browse}
. tools/look_common.sh
music="$work/music"

# MPEG 1 Layer III frames of 128 kbit/s behind an ID3v2.3 tag in UTF-16.
make_mp3() {
  python3 - "$@" <<'EOF'
import struct, sys
def synchsafe(n): return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
def text(fid, value):
    body = b"\x01" + "\ufeff".encode("utf-16-le") + value.encode("utf-16-le")
    return fid + struct.pack(">I", len(body)) + b"\0\0" + body
path, title, artist, album = sys.argv[1:5]
frames = text(b"TIT2", title) + text(b"TPE1", artist) + text(b"TALB", album) + text(b"TCON", "Pop")
with open(path, "wb") as f:
    f.write(b"ID3\x03\x00\x00" + synchsafe(len(frames)) + frames)
    f.write((b"\xFF\xFB\x90\x00" + b"\x55" * 413) * 400)
EOF
}
mkdir -p "$music/Δέλτα Κύμα"
make_mp3 "$music/02 - Plain.mp3" "Plain Song" "Plain Artist" "Plain Album"
make_mp3 "$music/Δέλτα Κύμα/01 - Ωμέγα.mp3" "Ωμέγα" "Δέλτα Κύμα" "Άλμπουμ"
printf '#EXTM3U\n#EXTINF:10,Ωμέγα\nΔέλτα Κύμα/01 - Ωμέγα.mp3\n02 - Plain.mp3\n' >"$music/greek.m3u"
mkfifo "$music/named pipe.mp3" "$music/radio.m3u"
start_display

skip_first_start
start_music_explorer
shot 1-music-view
xdotool mousemove 107 93 click 1; sleep 2   # File
shot 2-file-menu
xdotool mousemove 148 115 click 1; sleep 3   # Browse...
xdotool key ctrl+a
xdotool type --delay 50 "$music"
shot 3-browse-dialog
xdotool key Return
sleep 8
xdotool mousemove 103 249 click 1; sleep 2   # the play lists' node opens
shot 4-browsed
xdotool mousemove 700 630 click 3; sleep 2   # the play list's menu
xdotool mousemove 770 552 click 1; sleep 3   # Load Playlist...
xdotool type --delay 50 "$music/radio.m3u"
xdotool key Return
sleep 4
shot 5-pipe-as-play-list
xdotool key Return; sleep 2
xdotool mousemove 700 630 click 3; sleep 2
xdotool mousemove 770 552 click 1; sleep 3
xdotool type --delay 50 "$music/greek.m3u"
xdotool key Return
sleep 5
shot 6-utf8-play-list
xdotool key alt+F4
ended=no
for _ in $(seq 1 30); do
  # Gone, or ended and not yet reaped by this shell.
  case $(ps -o stat= -p "$app" 2>/dev/null || true) in
    "" | Z*) ended=yes; break ;;
  esac
  sleep 1
done
shot 7-closed
echo "process ended after the close: $ended" >"$shots/process.txt"
[ "$ended" = yes ] && app=

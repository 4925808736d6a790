#!/usr/bin/env bash
# A play list written on another machine, loaded under Xvfb with a window
# manager by the play list's menu (Load Playlist..., the path typed into the
# dialog): its entries name a network share, a file URL of another host, a
# drive letter and a web address, beside one local song. Songs that have the
# letters those entries would spell as paths below the list's folder
# ("file:/host/...", "C:/Music/...", "http:/host/...") are there too; the
# play list is to show only the local song. Screenshots go to $1 (default
# /tmp/shots-music-playlist), with the list beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-music-playlist}
if ! command -v ffmpeg >/dev/null; then
  echo "look_music_playlist: ffmpeg is not installed, look skipped"
  exit 0
fi
. tools/look_common.sh
lists="$work/lists"
song() {
  mkdir -p "$(dirname "$lists/$1")"
  ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=4" -b:a 128k \
    -metadata title="$2" -metadata artist="Tester" "$lists/$1"
}
song "local.mp3" "Local song"
song "file:/host/x.mp3" "Decoy of a file URL"
song "C:/Music/x.mp3" "Decoy of a drive"
song "http:/host/x.mp3" "Decoy of a web address"
printf '#EXTM3U\r\n#EXTINF:4,Share\r\n\\\\host\\share\\x.mp3\r\n#EXTINF:4,URL\r\nfile://host/x.mp3\r\n#EXTINF:4,Drive\r\nC:\\Music\\x.mp3\r\n#EXTINF:4,Web\r\nhttp://host/x.mp3\r\n#EXTINF:4,Local\r\nlocal.mp3\r\n' \
  >"$lists/list.m3u"
cp "$lists/list.m3u" "$shots/"
start_display
skip_first_start
start_music_explorer
xdotool mousemove 750 620 click 3   # the play list's menu
sleep 2
shot 1-menu
xdotool mousemove 820 542 click 1   # Load Playlist...
sleep 3
xdotool key ctrl+a
xdotool type --delay 50 "$lists/list.m3u"
shot 2-dialog
xdotool key Return
sleep 8
shot 3-play-list
xdotool key alt+F4
sleep 3

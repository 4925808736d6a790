#!/usr/bin/env bash
# The first title played in a started window, under Xvfb with a window
# manager and a sound server of its own (pulseaudio with a null sink): the
# "MP3 Music Explorer" tab, File > Browse... of a folder with one song, and a
# double click on it, which makes the player's back end and starts the song.
# Without pulseaudio (not a dependency of the program) the look is skipped.
# Screenshots go to $1 (default /tmp/shots-music-play), with the sound
# server's log.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-music-play}
if ! command -v pulseaudio >/dev/null || ! command -v ffmpeg >/dev/null; then
  echo "look_music_play: pulseaudio or ffmpeg is not installed, look skipped"
  exit 0
fi
. tools/look_common.sh
music="$work/music"
mkdir -p "$music"
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=4" -b:a 128k \
  -metadata title="Sine" -metadata artist="Tester" "$music/sine.mp3"
start_display
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit -L module-null-sink \
  -L module-native-protocol-unix >"$work/pulse.log" 2>&1 &
pulse=$!
sleep 3
skip_first_start
start_music_explorer
browse_music_folder "$music"
shot 1-browsed
xdotool mousemove 366 194 click --repeat 2 --delay 80 1   # the song
sleep 4
shot 2-playing
xdotool key alt+F4
sleep 3
kill "$pulse" 2>/dev/null || true
cp "$work/pulse.log" "$shots/"

#!/usr/bin/env bash
# The look of the main window's image and file actions under Xvfb: the
# program on a folder of three photos, driven by xdotool through a rotation
# (Ctrl+period), a delete to the trash (Del, confirmed) and a copy and paste
# through the Edit menu; a screenshot after each step goes to $1 (default
# /tmp/shots-actions). The program is ./run.sh's unless PICROVA_PROGRAM
# names another build of it. A private profile; the first start's setup is
# confirmed once.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-actions}
mkdir -p "$shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-look-XXXXXX")
trap 'rm -rf "$work"' EXIT
photos="$work/photos"
mkdir -p "$photos" "$work/home/runtime"
chmod 700 "$work/home/runtime"
for n in a b c; do
  convert -size 640x400 xc:skyblue -fill red -draw "rectangle 20,20 260,140" \
    -fill darkgreen -draw "rectangle 400,250 620,380" "$photos/$n.png"
done
convert "$photos/b.png" -fill yellow -draw "circle 320,200 320,260" "$photos/b.png"
convert "$photos/c.png" -fill purple -draw "rectangle 300,20 340,380" "$photos/c.png"
for n in a b c; do convert "$photos/$n.png" "$photos/$n.jpg"; rm "$photos/$n.png"; done

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/home/runtime" QT_QPA_PLATFORM=xcb
display=:$((60 + RANDOM % 200))
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1
shot() { import -window root "$shots/$1.png"; }
start() {
  if [ -n "${PICROVA_PROGRAM:-}" ]; then "$PICROVA_PROGRAM" "$@" >/dev/null 2>&1 &
  else ./run.sh "$@" >/dev/null 2>&1 & fi
  app=$!
}

start "$photos/a.jpg"
sleep 8
for _ in 1 2 3 4 5; do xdotool key Return; sleep 1.5; done
kill "$app" || true
sleep 2
start "$photos/a.jpg"
sleep 20
xdotool mousemove 60 315 click 1   # the list's first row
sleep 4
shot 1-start
xdotool key ctrl+period
sleep 8
shot 2-rotated
xdotool key Delete
sleep 4
shot 3-delete-question
xdotool key Return
sleep 6
shot 4-deleted
xdotool mousemove 56 8 click 1; sleep 2; xdotool mousemove 90 32 click 1; sleep 3
xdotool mousemove 56 8 click 1; sleep 2; xdotool mousemove 90 54 click 1; sleep 4
shot 5-pasted
ls -l "$photos" "$XDG_DATA_HOME/Trash/files" > "$shots/files.txt" 2>&1 || true
kill "$app" || true
sleep 1
kill "$xvfb" || true

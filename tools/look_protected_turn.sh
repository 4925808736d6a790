#!/usr/bin/env bash
# The look of a turn refused for a photo its owner made read-only: the
# program, without root's override of file modes, handed by a second start a
# folder of three photos whose first is mode 0444, driven by xdotool through
# Rotate right (its tool bar button) on that photo and Ctrl+period on a
# writable one, then closed with Alt+F4; a screenshot after each step goes
# to $1 (default /tmp/shots-protected), with the files' modes and checksums
# before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-protected}
. tools/look_common.sh
photos="$work/photos"
make_photos "$photos" a b c
chmod 0444 "$photos/a.jpg"
(cd "$photos" && stat -c '%a %n' ./*.jpg && md5sum ./*.jpg) >"$shots/before.txt"
start_display

program=${PICROVA_PROGRAM:-build/run/app/picrova}
program_as_user

skip_first_start "$photos/a.jpg"
start "$work/home"
sleep 20
# A second start hands the window the photos' folder and ends.
"$wrapper" "$photos" >"$work/second.log" 2>&1 || echo "second start: exit $?" >>"$work/second.log"
sleep 8
shot 0-second-start
xdotool mousemove 110 394 click 1   # the list's first row, a.jpg
sleep 4
shot 1-read-only-selected
xdotool mousemove 231 93 click 1    # Image
sleep 2
shot 2-image-menu
xdotool key Escape
sleep 1
xdotool mousemove 646 118 click 1   # the tool bar's Rotate right
sleep 8
shot 3-refused
xdotool key Return
sleep 3
xdotool mousemove 110 424 click 1   # b.jpg
sleep 4
xdotool key ctrl+period
sleep 8
shot 4-writable-turned
xdotool key alt+F4
sleep 5
(cd "$photos" && stat -c '%a %n' ./*.jpg && md5sum ./*.jpg) >"$shots/after.txt"
cp "$work/second.log" "$shots/second.log"
pgrep -f "$program" >/dev/null && echo "still running after Alt+F4" >>"$shots/after.txt" || true

#!/usr/bin/env bash
# The look of the main window's image and file actions under Xvfb: the
# program on a folder of three photos, driven by xdotool through a rotation
# (Ctrl+period), a delete to the trash (Del, confirmed) and a copy and paste
# through the Edit menu; a screenshot after each step goes to $1 (default
# /tmp/shots-actions).
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-actions}
. tools/look_common.sh
photos="$work/photos"
make_photos "$photos" a b c
start_display

skip_first_start "$photos/a.jpg"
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

#!/usr/bin/env bash
# The look of both full screens and the slide show under Xvfb: the program
# on a folder of four photos, driven by xdotool: F11 (the main window's full
# screen), where a click does not move on, Esc, then Ctrl+F11 (the image's
# own black window), where a click moves to the next image and a double
# click leaves without moving on, then F10 (the slide show in the black
# window) with its status panel and F10 again. A screenshot after each step
# goes to $1 (default /tmp/shots-full-screen).
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-full-screen}
. tools/look_common.sh
photos="$work/photos"
make_photos "$photos" a b c d
start_display

skip_first_start "$photos/a.jpg"
start "$photos/a.jpg"
sleep 20
shot 1-window
xdotool key F11
sleep 4
shot 2-full-screen
xdotool mousemove 640 400 click 1
sleep 4
shot 3-full-screen-click-stays
xdotool key Escape
sleep 4
shot 4-left-by-esc
xdotool key ctrl+F11
sleep 4
shot 5-image-window
xdotool mousemove 640 400 click 1
sleep 4
shot 6-image-window-next
xdotool mousemove 640 400 click --repeat 2 --delay 80 1
sleep 4
shot 7-left-by-double-click
xdotool key F10
sleep 3
shot 8-slide-show
sleep 6
shot 9-slide-show-later
xdotool key F10
sleep 3
shot 10-slide-show-ended

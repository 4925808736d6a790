#!/usr/bin/env bash
# The look of the main window's clicks and keys under Xvfb with a window
# manager: the program on a folder of four photos on its "Thumbnails" page,
# a click on the third thumbnail (the list, the status bar and the view
# follow it), the keypad's plus on the view, F11 and Esc, and "Image w/o
# preview" (Ctrl+Shift+P) on a display without a printer. A screenshot after
# each step goes to $1 (default /tmp/shots-main-window).
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-main-window}
. tools/look_common.sh
photos="$work/photos"
make_photos "$photos" a b c d
start_display

skip_first_start "$photos"
start -dm:2 "$photos"
sleep "${PICROVA_LOOK_START:-20}"
shot 1-thumbnails
# The third cell of the grid, where the window manager places the window.
xdotool mousemove "${PICROVA_LOOK_CELL_X:-146}" "${PICROVA_LOOK_CELL_Y:-380}" click 1
sleep 4
shot 2-grid-after-click
xdotool key KP_Add
sleep 3
shot 3-keypad-plus
xdotool key F11
sleep 4
shot 4-full-screen
xdotool key Escape
sleep 4
shot 5-full-screen-after-esc
xdotool key ctrl+shift+p
sleep 4
shot 6-print-without-printer
xdotool key Return
sleep 2

#!/usr/bin/env bash
# The launcher's messages under Xvfb with a window manager. Its window stays
# on top of the others; its messages must still stand in front of it: the
# message of a start that fails, over the window; the message of a missing
# ini file, at the start before the window, brought forward by a second
# start. Screenshots go to $1 (default /tmp/shots-launcher); the launcher is
# the test build's unless TOLLWICK_PROGRAM names another.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-launcher}
. tools/look_common.sh
make_launcher_medium
printf '[tollwick]\nPicrova_Path=gone/picrova\n' > "$medium/tollwick.ini"
start_display

start_launcher  # the program is not there
shot 2-start-failed
xdotool key Return
sleep 3
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=

# Without its ini file the message comes before the window; a second
# start meanwhile brings it forward and ends.
rm "$medium/tollwick.ini"
"$medium/tollwick" >>"$work/launcher.log" 2>&1 &
app=$!
sleep 6
shot 3-ini-missing
timeout 30 "$medium/tollwick" >>"$work/launcher.log" 2>&1 || true
sleep 3
shot 4-second-start
xdotool key Return
sleep 4
shot 5-window-after-message
cp "$work/launcher.log" "$shots/launcher.log"

#!/usr/bin/env bash
# The look of a user who went through the first start's set-up with its
# defaults (Return on each page, so the icons and shortcuts are written) and
# then opens photos: a start on a folder of photos in the large grid
# (-dm:4), a second start handing the running window another folder, and
# that folder gaining a photo every 100 ms while the window stays idle, with
# `strace -c -f` of 10 of those seconds and the process's processor time
# over 60 of them. Screenshots and the texts go to $1 (default
# /tmp/shots-changing-folder).
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-changing-folder}
. tools/look_common.sh
photos="$work/photos"
changing="$work/changing"
make_photos "$photos" a b c d e f
make_photos "$changing" g h i
start_display

skip_first_start
find "$XDG_DATA_HOME/icons" -printf '%P\n' | sort >"$shots/icons.txt"
start -dm:4 "$photos"
sleep "${PICROVA_LOOK_START:-20}"
shot 1-grid
# A second start hands the window the other folder and ends.
program=${PICROVA_PROGRAM:-build/run/app/picrova}
"$program" "$changing" >"$work/second.log" 2>&1 || echo "second start: exit $?" >>"$work/second.log"
sleep 8
shot 2-second-start

adder() {
  local i=0
  while :; do
    cp "$photos/a.jpg" "$changing/new_$i.jpg"
    i=$((i + 1))
    sleep 0.1
  done
}
adder &
added=$!
sleep 5
ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
before=$(ticks)
sleep 60
after=$(ticks)
echo "processor time over 60 s of a folder gaining a photo every 100 ms:" \
  "$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f %% of one core", 100 * t / hz / 60 }')" \
  >"$shots/idle.txt"
timeout -s INT 10 strace -c -f -p "$app" -o "$shots/strace-idle.txt" >/dev/null 2>&1 || true
kill "$added"
echo "photos added: $(find "$changing" -name 'new_*' | wc -l)" >>"$shots/idle.txt"
# Once the folder is quiet for 2500 ms the window lists it once, with the
# photos added.
sleep 6
shot 3-after-the-changes
xdotool key alt+F4
sleep 5
cp "$work/second.log" "$shots/second.log"
kill -0 "$app" 2>/dev/null && echo "still running after Alt+F4" >>"$shots/idle.txt" || true

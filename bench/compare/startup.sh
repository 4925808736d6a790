#!/usr/bin/env bash
# Start-up: from the process start until the main window's thumbnail grid
# is painted, on a folder of 30 photos (1600 x 1200), under a 1920 x 1080
# virtual display with a window manager, as a user who has finished the
# first start's set-up with its defaults (setup_profile.sh) and has opened
# the folder before (two untimed starts of each side cache its thumbnails):
#   Picrova (its grid in the large pane, display mode 3, asked for by
#     -dm:4) vs qimgv (its folder view) in the same profile;
#   Picrova with the icons the set-up installed vs Picrova with that icon
#     folder moved away, each in a profile of its own.
# Painted is the same rule for every side: the first capture of the grid's
# area that equals the capture taken once the window has settled, two
# seconds after the last change (settled_paint.py). Each comparison runs in
# pairs whose first side alternates, once as the machine is and once beside
# stress-ng --cpu $(nproc); printed is the median of the pairs' ratios with
# both sides' times and the processor time each side's process had used
# once its window had settled. A start's time moves by 10-20 % from one
# start to the next on a shared machine, so that the median of 9 pairs
# still moved by 6 % from run to run; 21 pairs halve that. The two sides
# of the icons line differ by far less than the one of qimgv: that script
# with the same profile on both sides read 1.053 from 21 pairs, so that
# line takes 61.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../compare_common.sh"

require_tools startup qimgv "$IM_CONVERT" import xdotool
on_display startup "$@"

picrova=$(setup_program)
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
photos="$work/startup-photos-30"
mkdir -p "$photos"
if [ ! -e "$photos/photo_29.jpg" ]; then
  for i in $(seq 0 29); do
    "$IM_CONVERT" -size 1600x1200 "plasma:fractal" -seed "$i" -quality 90 "$photos/photo_$i.jpg"
  done
fi
with_icons=$(setup_profile_copy startup)
without_icons=$(setup_profile_copy startup-without-icons without-icons)

# The grid's area in each program's window, as insets from its edges (left,
# top, right, bottom) in pixels: inside Picrova's grid frame, right of the
# folder pane, below the page tabs and above the status bar; qimgv's folder
# view, right of its side panel and below its tool bar.
picrova_grid="308 106 4 27"
qimgv_grid="254 39 0 0"

# "mapped painted cpu": milliseconds from the start of the program until
# its window was mapped and until its grid's area was painted, and the
# processor milliseconds its process had used once the area had settled;
# the program is ended by its process id afterwards. The watcher starts
# first, so that its own start-up is not counted.
time_start() {
  local area=$1 home=$2 start pid watcher mapped="" painted="" cpu
  shift 2
  rm -f "$work/watch_in" "$work/watch_out"
  mkfifo "$work/watch_in" "$work/watch_out"
  "$PYTHON" "$here/settled_paint.py" $area <"$work/watch_in" >"$work/watch_out" &
  watcher=$!
  exec 3>"$work/watch_in" 4<"$work/watch_out"
  read -r _ <&4 || { echo "startup: the watcher did not start" >&2; return 1; }
  start=$(date +%s%N)
  in_profile "$home" "$@" >/dev/null 2>&1 &
  pid=$!
  echo "$pid" >&3
  read -r mapped painted <&4 || true
  cpu=$(process_cpu_ms "$pid")
  exec 3>&- 4<&-
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  if [ -z "$painted" ] || [ -z "$cpu" ]; then
    echo "startup: no settled window from $1" >&2
    return 1
  fi
  echo $(((mapped - start) / 1000000)) $(((painted - start) / 1000000)) "$cpu"
}

our_side() { time_start "$picrova_grid" "$with_icons" "$picrova" -dm:4 "$photos"; }
ours_without_icons() { time_start "$picrova_grid" "$without_icons" "$picrova" -dm:4 "$photos"; }
qimgv_side() { time_start "$qimgv_grid" "$with_icons" qimgv "$photos"; }

# The runs that bring each profile to a user's who has opened the folder.
for _ in 1 2; do
  our_side >/dev/null
  ours_without_icons >/dev/null
  qimgv_side >/dev/null
done

runs=${STARTUP_RUNS:-21}
icon_runs=${STARTUP_ICON_RUNS:-61}
# NAME, what the other side is, its function, how many pairs; SUFFIX for
# the line's name.
report() {
  local name=$1 what=$2 other=$3 count=$4 suffix=$5 pairs
  pairs=$(alternated_pairs "$count" our_side "$other") || return 1
  "$PYTHON" - "$name$suffix" "$what" "$pairs" <<'PY'
import sys
import alternated as alt
name, what, text = sys.argv[1:4]
pairs = alt.read(text)
ours, theirs = [int(a[1]) for a, _ in pairs], [int(b[1]) for _, b in pairs]
print(f"{name}: ours/theirs = {alt.ratio(pairs, 1, 1):.3f} (ms from the process start to the "
      f"first capture of the grid's area equal to its capture settled 2 s, 30 photos, -dm:4, "
      f"1920x1080, profile after the set-up with its defaults; {alt.note(pairs)}; picrova "
      f"{alt.ours(pairs, 1):.0f} {ours}, {what} {alt.theirs(pairs, 1):.0f} {theirs}; window mapped "
      f"at {alt.ours(pairs):.0f} and {alt.theirs(pairs):.0f}; CPU s once settled "
      f"{alt.ours(pairs, 2) / 1e3:.2f} and {alt.theirs(pairs, 2) / 1e3:.2f})")
PY
}

both() {
  local suffix=$1
  report startup_to_grid_painted_vs_qimgv qimgv qimgv_side "$runs" "$suffix" &&
    report startup_to_grid_painted_with_icons_vs_without \
      "picrova with the set-up's icon folder moved away" ours_without_icons "$icon_runs" "$suffix"
}
both ""
# In a subshell: a failed pair ends only it, and the load ends with it.
loaded() { (both "$@"); }
under_load loaded ", beside stress-ng --cpu $(nproc)"

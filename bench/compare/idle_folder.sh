#!/usr/bin/env bash
# The idle program on a folder that keeps changing, as a temporary folder on
# a busy machine does: Picrova started on a folder of 10 photos (-dm:4,
# 1920 x 1080 virtual display with a window manager), left alone once its
# window has settled with their thumbnails, while another process
# adds a text file to that folder every 100 ms. Measured is the processor
# time (user and system, all threads) of the program's process from
# /proc/<pid>/stat over 60 s (IDLE_SECONDS), as a share of one core: in the
# profile of a user who has finished the set-up with its defaults, and in
# the same profile with the set-up's icon folder moved away, for comparison.
# The two runs alternate which goes first, once as the machine is and once
# beside stress-ng --cpu $(nproc).
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../compare_common.sh"

require_tools idle_folder "$IM_CONVERT" import xdotool
on_display idle_folder "$@"

picrova=$(setup_program)
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
seconds=${IDLE_SECONDS:-60}
with_icons=$(setup_profile_copy idle)
without_icons=$(setup_profile_copy idle-without-icons without-icons)

photos="$work/idle-photos"
if [ ! -e "$photos/.complete" ]; then
  rm -rf "$photos"
  mkdir -p "$photos"
  for i in $(seq 0 9); do
    "$IM_CONVERT" -size 1600x1200 "plasma:fractal" -seed "$((100 + i))" -quality 90 "$photos/photo_$i.jpg"
  done
  touch "$photos/.complete"
fi

# Until the window of process $1 has been mapped and has not changed for
# two seconds (the whole window); fails when it does not within a minute.
settled() {
  local pid=$1 watcher status=0
  rm -f "$work/idle_in" "$work/idle_out"
  mkfifo "$work/idle_in" "$work/idle_out"
  "$PYTHON" "$here/settled_paint.py" 0 0 0 0 <"$work/idle_in" >"$work/idle_out" &
  watcher=$!
  exec 5>"$work/idle_in" 6<"$work/idle_out"
  read -r _ <&6 && echo "$pid" >&5 && read -r _ _ <&6 || status=1
  exec 5>&- 6<&-
  wait "$watcher" 2>/dev/null || status=1
  return "$status"
}

# Adds a small text file to folder $1 every 100 ms, on a schedule of its
# own, so that a slow write does not make the next one late.
changer() {
  exec "$PYTHON" -c '
import os, sys, time
folder, start = sys.argv[1], time.monotonic()
for n in range(1000000):
    with open(os.path.join(folder, f"note-{n:06d}.txt"), "w") as note:
        note.write(f"note {n}\n")
    time.sleep(max(0.0, start + (n + 1) * 0.1 - time.monotonic()))
' "$1"
}

# One run in home folder $1 on a fresh copy of the folder: "share notes",
# the percent of one core the program's process used over the measured
# seconds and the files added meanwhile.
idle_share() {
  local home=$1 folder pid writer cpu0 cpu1 t0 t1 notes
  folder=$(mktemp -d "$work/idle-folder-XXXXXX")
  cp -a "$photos"/. "$folder"/
  in_profile "$home" "$picrova" -dm:4 "$folder" >/dev/null 2>&1 &
  pid=$!
  if ! settled "$pid"; then
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    echo "idle_folder: the window did not settle" >&2
    return 1
  fi
  changer "$folder" &
  writer=$!
  cpu0=$(process_cpu_ms "$pid")
  t0=$(date +%s%N)
  sleep "$seconds"
  cpu1=$(process_cpu_ms "$pid")
  t1=$(date +%s%N)
  kill "$writer" 2>/dev/null; wait "$writer" 2>/dev/null
  notes=$(find "$folder" -name 'note-*.txt' | wc -l)
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  rm -rf "$folder"
  if [ -z "$cpu0" ] || [ -z "$cpu1" ]; then
    echo "idle_folder: the program ended while it was measured" >&2
    return 1
  fi
  awk -v c="$((cpu1 - cpu0))" -v t="$((t1 - t0))" -v n="$notes" \
    'BEGIN { printf "%.2f %d\n", c / (t / 1e6) * 100, n }'
}

# The two runs, the one with the icons first unless $1 is "reversed";
# SUFFIX ($2) for the line's name.
report() {
  local order=$1 suffix=$2 a b
  if [ "$order" = reversed ]; then
    b=$(idle_share "$without_icons") || return 1
    a=$(idle_share "$with_icons") || return 1
  else
    a=$(idle_share "$with_icons") || return 1
    b=$(idle_share "$without_icons") || return 1
  fi
  awk -v name="idle_cpu_folder_gaining_a_file_every_100ms$suffix" -v a="$a" -v b="$b" \
    -v s="$seconds" -v first="$([ "$order" = reversed ] && echo "without" || echo "with")" 'BEGIN {
    split(a, x, " "); split(b, y, " ")
    printf "%s: %.2f %% of one core (processor time of the program'"'"'s process from /proc over %d s, %d text files added, idle on a folder of 10 photos shown, -dm:4, profile after the set-up with its defaults; target <= 2 %%); with the set-up'"'"'s icon folder moved away %.2f %% (%d files added); ours/theirs = %.2f (with/without the icons, the run %s them first)\n",
      name, x[1], s, x[2], y[1], y[2], (y[1] > 0 ? x[1] / y[1] : 0), first
  }'
}

report normal ""
# In a subshell: a failed run ends only it, and the load ends with it.
loaded() { (report "$@"); }
under_load loaded reversed ", beside stress-ng --cpu $(nproc)"

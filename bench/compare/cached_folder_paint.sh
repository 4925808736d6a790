#!/usr/bin/env bash
# A cached folder of 10,000 photos opened in the program's real window, on a
# 1920 x 1080 virtual display with a window manager, as a user who has
# finished the first start's set-up with its defaults: from the request
# until the first paint of the grid that shows every visible cell's
# thumbnail, in display mode 2 (the grid in the left pane) and 3 (the grid
# in the large pane), the two alternating from open to open.
#
# The photos are small and of one colour (160 x 120, green), so that a
# capture of the grid's area tells how many thumbnails it shows; their
# cache file is made by one run of the program itself (its builders, then
# its close). Each open is a start of the program on an empty folder in
# that layout's profile; once its grid's area has settled, the folder is
# handed to the window over its own channel, as a second start with the
# folder hands it, and the area is captured until it has settled again or
# the bound (PICROVA_CACHED_PAINT_BOUND seconds, 30) has passed
# (open_paint.py). The whole grid is the most thumbnail pixels any open of
# that layout showed; the first full paint is the first capture that shows
# that many. An open that never did within the bound is reported, and the
# run fails. Printed per layout: the median and the 90th percentile of the
# first full paint over PICROVA_CACHED_PAINT_OPENS opens (50, both layouts
# together), once as the machine is and once beside stress-ng --cpu
# $(nproc).
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../compare_common.sh"

require_tools cached_folder_paint "$IM_CONVERT"
on_display cached_folder_paint "$@"

picrova=$(setup_program)
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
count=10000
folder="$work/cached-paint/photos_$count"
empty="$work/cached-paint/empty"
opens=${PICROVA_CACHED_PAINT_OPENS:-50}
bound=${PICROVA_CACHED_PAINT_BOUND:-30}
mkdir -p "$folder" "$empty"

# The number of thumbnails in a folder's cache file, from its header; 0
# when it has none.
cached_count() {
  "$PYTHON" - "$1/picrovai.dat" <<'PY'
import struct, sys
try:
    with open(sys.argv[1], "rb") as f:
        header = f.read(52)
    print(struct.unpack_from("<I", header, 48)[0] if header[:25] == b"Orvane Picrova Index File" else 0)
except OSError:
    print(0)
PY
}

# The photos, one made and copied; then their cache, by a run of the
# program on the folder: its builders make every thumbnail (its processor
# time stops growing), and its close writes them.
if [ "$(cached_count "$folder")" != "$count" ]; then
  "$IM_CONVERT" -size 160x120 "xc:rgb(0,200,0)" -quality 90 "$work/cached-paint/photo.jpg"
  "$PYTHON" - "$work/cached-paint/photo.jpg" "$folder" "$count" <<'PY'
import os, shutil, sys
photo, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
for i in range(count):
    shutil.copyfile(photo, os.path.join(folder, f"IMG_{i:05d}.jpg"))
PY
  home=$(setup_profile_copy cached-paint-build)
  in_profile "$home" "$picrova" -mw -dm:4 "$folder" >/dev/null 2>&1 &
  pid=$!
  last=-1
  for _ in $(seq 1 600); do
    sleep 1
    now=$(process_cpu_ms "$pid")
    [ -n "$now" ] || break
    [ "$now" = "$last" ] && break
    last=$now
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ "$(cached_count "$folder")" != "$count" ]; then
    echo "cached_folder_paint: the program's run cached $(cached_count "$folder") of $count thumbnails"
    exit 1
  fi
fi

# The grid's area in each layout, as insets from the window's edges (left,
# top, right, bottom; a right inset below 0 is the area's width): the
# grid's viewport and its scroll bar, in the left pane's "Thumbnails" page
# (display mode 2, asked for by -dm:2; the pane keeps its width) or right
# of the folder pane (display mode 3, asked for by -dm:4). The window is
# maximized (-mw), as on a desktop of that size.
area_2="4 106 -292 27"
area_3="308 106 4 27"
# The window's channel is named after the program's file, cut at its first
# dot.
service=$(basename "$picrova")
service=${service%%.*}
home_2=$(setup_profile_copy cached-paint-2)
home_3=$(setup_profile_copy cached-paint-3)

# One open in layout $1: "layout ms:pixels ... settled|unsettled".
open_once() {
  local layout=$1 home area switch watcher pid line
  if [ "$layout" = 2 ]; then home=$home_2 area=$area_2 switch=-dm:2
  else home=$home_3 area=$area_3 switch=-dm:4; fi
  rm -f "$work/paint_in" "$work/paint_out"
  mkfifo "$work/paint_in" "$work/paint_out"
  "$PYTHON" "$here/open_paint.py" $area "$home.runtime/$service-System" "$folder" "$bound" \
    <"$work/paint_in" >"$work/paint_out" &
  watcher=$!
  exec 3>"$work/paint_in" 4<"$work/paint_out"
  read -r _ <&4 || { echo "cached_folder_paint: the watcher did not start" >&2; return 1; }
  in_profile "$home" "$picrova" -mw "$switch" "$empty" >/dev/null 2>&1 &
  pid=$!
  echo "$pid" >&3
  line=""
  read -r line <&4 || true
  exec 3>&- 4<&-
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  if [ -z "$line" ]; then
    echo "cached_folder_paint: no figures from an open in layout $layout" >&2
    return 1
  fi
  echo "$layout $line"
}

run_opens() {
  local suffix=$1 i results="$work/cached-paint/opens.txt"
  : >"$results"
  for ((i = 0; i < opens; i++)); do
    open_once $((2 + i % 2)) >>"$results" || return 1
  done
  "$PYTHON" - "$suffix" "$bound" "$(nproc)" "$results" <<'PY'
import math, os, statistics, sys
suffix, bound, cores, results = sys.argv[1:5]
opens = {2: [], 3: []}
for line in open(results).read().splitlines():
    if not line.strip():
        continue
    fields = line.split()
    pictures = [(float(ms), int(pixels)) for ms, pixels in (f.split(":") for f in fields[1:-1])]
    opens[int(fields[0])].append((pictures, fields[-1] == "settled"))
where = {2: "the grid in the left pane", 3: "the grid in the large pane"}
status = 0
load = os.getloadavg()[0]
for layout, runs in opens.items():
    if not runs:
        continue
    whole = max((pixels for pictures, _ in runs for _, pixels in pictures), default=0)
    times, never = [], []
    for n, (pictures, settled) in enumerate(runs):
        first = next((ms for ms, pixels in pictures if pixels == whole), None)
        if first is None or whole == 0:
            never.append(n)
        else:
            times.append(first)
    times.sort()
    name = f"cached_folder_10000_first_full_paint_display_mode_{layout}{suffix}"
    if not times:
        print(f"{name}: no open painted its grid whole within {bound} s")
        status = 1
        continue
    p90 = times[max(math.ceil(0.9 * len(times)) - 1, 0)]
    painted = ("every open painted" if not never else
               f"{len(never)} of {len(runs)} opens never painted whole within {bound} s "
               f"(opens {', '.join(str(n) for n in never)} of this layout)")
    print(f"{name}: median {statistics.median(times):.0f} ms, 90th percentile {p90:.0f} ms "
          f"(from the request to the first paint showing every visible cell's thumbnail, "
          f"{where[layout]}, 1920x1080, {len(runs)} opens alternated with the other layout, "
          f"each handed the folder in a window started on an empty one; {painted}; "
          f"fastest {times[0]:.0f}, slowest {times[-1]:.0f}; load {load:.1f} on {cores} cores)")
    if never:
        status = 1
sys.exit(status)
PY
}

run_opens ""
# In a subshell: a failed open ends only it, and the load ends with it.
loaded() { (run_opens "$@"); }
under_load loaded ", beside stress-ng --cpu $(nproc)"

#!/usr/bin/env bash
# Start-up: from the process start until the main window's thumbnail grid
# is painted, for Picrova (its grid in the large pane, display mode 3, asked
# for by -dm:4) and for qimgv (its folder view) on the same folder of photos,
# under Xvfb with a window manager, with a profile that has run twice (the
# first start's language step, then the folder's thumbnails cached).
# Painted is the same rule for both: the first capture of the grid's area
# that equals the capture taken once the window has settled, two seconds
# after the last change (settled_paint.py). Runs in pairs, Picrova then
# qimgv; printed is the median of the pairs' ratios with both sides' times.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../compare_common.sh"

for tool in qimgv openbox "$IM_CONVERT"; do
  if ! command -v "$tool" >/dev/null; then
    echo "startup: $tool is not installed (bench/debian-packages.txt, deps/debian-packages.txt), comparison skipped"
    exit 0
  fi
done

# Without a display the script runs itself again under a virtual one, with
# a window manager as on a desktop: it places and decorates the windows.
if [ -z "${DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "startup: no display and no xvfb-run, comparison skipped"
    exit 0
  fi
  exec xvfb-run -a -s "-screen 0 1600x1000x24" env PICROVA_STARTUP_WM=1 bash "$0" "$@"
fi
if [ -n "${PICROVA_STARTUP_WM:-}" ]; then
  openbox >/dev/null 2>&1 &
  wm=$!
  trap 'kill "$wm" 2>/dev/null || true' EXIT
  sleep 1
fi

build=$(dirname "$(dirname "$PICROVA_BENCH")")
cmake --build "$build" --target picrova >/dev/null 2>&1 || { echo "startup: picrova did not build" >&2; exit 1; }
picrova="$build/app/picrova"

work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
profile="$work/startup-profile"
photos="$work/startup-photos"
mkdir -p "$profile/config" "$profile/data" "$profile/cache" "$profile/runtime" "$photos"
chmod 700 "$profile/runtime"
export HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data"
export XDG_CACHE_HOME="$profile/cache" XDG_RUNTIME_DIR="$profile/runtime"

if [ ! -e "$photos/photo_19.jpg" ]; then
  for i in $(seq 0 19); do
    "$IM_CONVERT" -size 1600x1200 "plasma:fractal" -seed "$i" -quality 90 "$photos/photo_$i.jpg"
  done
fi

# The grid's area in each program's window, as insets from its edges (left,
# top, right, bottom) in pixels: inside Picrova's grid frame, right of the
# folder pane, below the page tabs and above the status bar; qimgv's folder
# view, right of its side panel and below its tool bar.
picrova_grid="308 106 4 27"
qimgv_grid="254 39 0 0"

# "mapped painted": milliseconds from the start of the program until its
# window was mapped and until its grid's area was painted; the program is
# ended by its process id afterwards. The watcher starts first, so that its
# own start-up is not counted.
time_start() {
  local area=$1 start pid watcher mapped="" painted=""
  shift
  rm -f "$work/watch_in" "$work/watch_out"
  mkfifo "$work/watch_in" "$work/watch_out"
  "$PYTHON" "$here/settled_paint.py" $area <"$work/watch_in" >"$work/watch_out" &
  watcher=$!
  exec 3>"$work/watch_in" 4<"$work/watch_out"
  read -r _ <&4 || { echo "startup: the watcher did not start" >&2; return 1; }
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  echo "$pid" >&3
  read -r mapped painted <&4 || true
  exec 3>&- 4<&-
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  if [ -z "$painted" ]; then
    echo "startup: no settled window from $1" >&2
    return 1
  fi
  echo $(((mapped - start) / 1000000)) $(((painted - start) / 1000000))
}

# The runs that make the profile.
for _ in 1 2; do
  time_start "$picrova_grid" "$picrova" -dm:4 "$photos" >/dev/null
  time_start "$qimgv_grid" qimgv "$photos" >/dev/null
done

runs=${STARTUP_RUNS:-5}
pairs=()
for _ in $(seq 1 "$runs"); do
  ours=$(time_start "$picrova_grid" "$picrova" -dm:4 "$photos")
  theirs=$(time_start "$qimgv_grid" qimgv "$photos")
  pairs+=("$ours $theirs")
done

"$PYTHON" - "${pairs[@]}" <<'PY'
import statistics, sys
pairs = [[int(v) for v in pair.split()] for pair in sys.argv[1:]]
med = statistics.median
ours, theirs = [p[1] for p in pairs], [p[3] for p in pairs]
ratio = med(a / b for a, b in zip(ours, theirs))
print(f"startup_to_grid_painted: ours/theirs = {ratio:.3f} "
      f"(ms from the process start to the first capture of the grid's area equal to its "
      f"capture settled 2 s; median of {len(pairs)} alternated pairs; picrova {med(ours):.0f} "
      f"{ours}, qimgv {med(theirs):.0f} {theirs}; window mapped at {med(p[0] for p in pairs):.0f} "
      f"and {med(p[2] for p in pairs):.0f})")
PY

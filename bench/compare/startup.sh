#!/usr/bin/env bash
# Start-up: from the process start until the main window is mapped and
# painted, for Picrova and for qimgv on the same folder of photos, under
# Xvfb, with a profile that has run once (the settings and caches of a first
# run in place). Several runs of each, alternating; the ratio is of the
# medians.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

for tool in qimgv xdotool "$IM_CONVERT"; do
  if ! command -v "$tool" >/dev/null; then
    echo "startup: $tool is not installed (bench/debian-packages.txt), comparison skipped"
    exit 0
  fi
done

# Without a display the script runs itself again under a virtual one.
if [ -z "${DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "startup: no display and no xvfb-run, comparison skipped"
    exit 0
  fi
  exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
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

# Milliseconds from the start of the program until its window is mapped and
# painted (its content holds more than a background colour; polled, so the
# figure is a little late for both alike); the program is ended by its
# process id afterwards.
time_start() {
  local start end pid wid colours
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
  if [ -z "$wid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "startup: no window from $1" >&2
    return 1
  fi
  for _ in $(seq 1 300); do
    colours=$(import -window "$wid" -format '%k' info: 2>/dev/null || echo 0)
    [ "${colours:-0}" -gt 2 ] && break
    sleep 0.01
  done
  end=$(date +%s%N)
  sleep 0.5
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo $(((end - start) / 1000000))
}

# The run that makes the profile.
time_start "$picrova" "$photos" >/dev/null
time_start qimgv "$photos" >/dev/null

runs=${STARTUP_RUNS:-5}
ours=()
theirs=()
for _ in $(seq 1 "$runs"); do
  ours+=("$(time_start "$picrova" "$photos")")
  theirs+=("$(time_start qimgv "$photos")")
done

"$PYTHON" - "${ours[*]}" "${theirs[*]}" <<'PY'
import statistics, sys
ours = [int(v) for v in sys.argv[1].split()]
theirs = [int(v) for v in sys.argv[2].split()]
o, t = statistics.median(ours), statistics.median(theirs)
print(f"startup_to_window: ours/theirs = {o / t:.3f} "
      f"(ms, medians of {len(ours)}: picrova {o:.0f} {ours}, qimgv {t:.0f} {theirs})")
PY

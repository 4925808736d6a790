#!/usr/bin/env bash
# The lossless quarter turn on the camera-sized photos that
# jpeg_turn_bench.cpp writes, all timed in this one run:
#   the transform alone (read, turn with the EXIF fix-up, write)   vs jpegtran -copy all -trim -rotate 90
#   the verify step and the safe replacement, printed on their own lines
# Ours runs inside one process; jpegtran's start-up (the same command on a
# 16 x 16 photo) is subtracted from its time, so neither side counts a start.
# Both sides are CPU time (user and system), measured in five pairs of runs
# whose first side alternates and whose median ratio is printed; the
# replacement, which waits for the disk, is wall time. Ours runs as a user
# who has finished the set-up.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v jpegtran >/dev/null; then
  echo "jpeg_turn: jpegtran is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-jpeg-turn-XXXXXX")
trap 'rm -rf "$work"' EXIT
export PICROVA_BENCH_WORK="$work"
use_setup_profile jpeg-turn

# Untimed against the peer: this also writes the photos into
# $work/jpeg_turn. Five repetitions of the verify and the replacement; the
# best is the one least disturbed by the rest of a busy machine.
csv=$("$PICROVA_BENCH" --benchmark_filter='^BM_JpegTurn(Verify|Replace)' \
  --benchmark_repetitions=5 --benchmark_format=csv 2>/dev/null)

# Nanoseconds per iteration of one benchmark, the smallest of its
# repetitions: CPU time (column 4, user and system) or wall time (column 3).
best_repetition() {
  awk -F, -v name="\"$1" -v col="$2" '
    $1 == name "\"" || (index($1, name "/") == 1 && $1 !~ /_(mean|median|stddev|cv)"$/) {
      f = ($5 == "ns") ? 1 : ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : 1e9
      v = $col * f
      if (best == "" || v < best) best = v
    }
    END { if (best != "") printf "%.0f\n", best }' <<<"$csv"
}

photos=("$work"/jpeg_turn/photo_*.jpg)
tiny="$work/jpeg_turn/tiny.jpg"
if [ ! -e "${photos[0]}" ] || [ ! -e "$tiny" ]; then
  echo "jpeg_turn: the benchmark wrote no photos, comparison skipped"
  exit 1
fi

next_photo=0
turn_one() {
  jpegtran -copy all -trim -rotate 90 -outfile "$work/theirs.jpg" \
    "${photos[$((next_photo % ${#photos[@]}))]}"
  next_photo=$((next_photo + 1))
}
# A turn of the photos in turn, less jpegtran's start-up.
jpegtran_turn() {
  local startup full
  startup=$(cpu_ns_per_run 20 jpegtran -copy all -trim -rotate 90 -outfile "$work/theirs.jpg" "$tiny")
  full=$(cpu_ns_per_run 4 turn_one)
  echo $((full - startup)) "$startup"
}

verify=$(best_repetition BM_JpegTurnVerify 4)
replace=$(best_repetition BM_JpegTurnReplace 3)
if [ -z "$verify" ] || [ -z "$replace" ]; then
  echo "jpeg_turn: no result from the benchmark"
  exit 1
fi

# The transform in pairs of runs beside jpegtran's, the first alternating.
report_pairs "jpeg_turn_transform" "jpegtran" '^BM_JpegTurnTransform' BM_JpegTurnTransform jpegtran_turn
awk -v v="$verify" 'BEGIN {
  printf "jpeg_turn_verify: CPU %.1f ms per photo (the turned photo decoded at 1/8)\n", v / 1e6
}'
awk -v r="$replace" 'BEGIN {
  printf "jpeg_turn_replace: wall %.1f ms per photo (sibling written, fsync of the file, rename, fsync of the folder, date kept)\n",
    r / 1e6
}'

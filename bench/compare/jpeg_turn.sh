#!/usr/bin/env bash
# The lossless quarter turn on the camera-sized photos that
# jpeg_turn_bench.cpp writes, all timed in this one run:
#   the transform alone (read, turn with the EXIF fix-up, write)   vs jpegtran -copy all -trim -rotate 90
#   the verify step and the safe replacement, printed on their own lines
# Ours runs inside one process; jpegtran's start-up (the same command on a
# 16 x 16 photo) is subtracted from its time, so neither side counts a start.
# Both sides are CPU time (user and system), measured in five pairs of runs
# whose median ratio is printed; the replacement, which waits for the disk,
# is wall time.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"

if ! command -v jpegtran >/dev/null; then
  echo "jpeg_turn: jpegtran is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-jpeg-turn-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Ours first: this also writes the photos into $work/jpeg_turn. Five
# repetitions of the verify and the replacement; the best is the one least
# disturbed by the rest of a busy machine.
csv=$(PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_JpegTurn(Verify|Replace)' \
  --benchmark_repetitions=5 --benchmark_format=csv 2>/dev/null)

# Nanoseconds per iteration of one benchmark, the smallest of its
# repetitions: CPU time (column 4, user and system) or wall time (column 3).
ours() {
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

# CPU nanoseconds (user and system) per run of jpegtran on the given files
# in turn, the best of three rounds. CPU time, as for ours: on a shared
# machine the wall time says more about the neighbours than about the work.
jpegtran_per_run() {
  local runs=$1 best="" t i
  shift
  local files=("$@")
  for _ in 1 2 3; do
    t=$( { TIMEFORMAT='%3U %3S'; time (
      for ((i = 0; i < runs; i++)); do
        jpegtran -copy all -trim -rotate 90 -outfile "$work/theirs.jpg" "${files[$((i % ${#files[@]}))]}"
      done
    ); } 2>&1 | awk -v n="$runs" '{ printf "%.0f\n", ($1 + $2) * 1e9 / n }')
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

verify=$(ours BM_JpegTurnVerify 4)
replace=$(ours BM_JpegTurnReplace 3)
if [ -z "$verify" ] || [ -z "$replace" ]; then
  echo "jpeg_turn: no result from the benchmark"
  exit 1
fi

# The transform in pairs of runs, ours then jpegtran's, each pair measured in
# the same stretch of time; the median of the pairs' ratios is printed.
ratios=()
for _ in 1 2 3 4 5; do
  csv=$(PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_JpegTurnTransform' \
    --benchmark_format=csv 2>/dev/null)
  a=$(ours BM_JpegTurnTransform 4)
  s=$(jpegtran_per_run 20 "$tiny")
  full=$(jpegtran_per_run 4 "${photos[@]}")
  if [ -z "$a" ]; then
    echo "jpeg_turn: no result from the benchmark"
    exit 1
  fi
  ratios+=("$(awk -v a="$a" -v f="$full" -v s="$s" 'BEGIN { printf "%.4f %.0f %.0f %.0f\n", a / (f - s), a, f - s, s }')")
done
median=$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n 3p)

awk -v m="$median" 'BEGIN {
  split(m, r, " ")
  printf "jpeg_turn_transform: ours/theirs = %.3f (median of 5 paired runs; its pair: CPU %.1f ms / %.1f ms, jpegtran less its start-up of %.1f ms)\n",
    r[1], r[2] / 1e6, r[3] / 1e6, r[4] / 1e6
}'
awk -v v="$verify" 'BEGIN {
  printf "jpeg_turn_verify: CPU %.1f ms per photo (the turned photo decoded at 1/8)\n", v / 1e6
}'
awk -v r="$replace" 'BEGIN {
  printf "jpeg_turn_replace: wall %.1f ms per photo (sibling written, fsync of the file, rename, fsync of the folder, date kept)\n",
    r / 1e6
}'

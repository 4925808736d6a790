#!/usr/bin/env bash
# The rotate action on a folder of 50 camera-like photos (4000 x 3000), in
# this one run:
#   ours: TransformSelectedJpegs in place (turn, verify, sibling written and
#         fsynced, renamed over the original, folder fsynced, date kept)
#   exiftran -9 -i -p on copies of the same photos, one command for all 50
# Both are wall time, the best of three; ours runs inside the benchmark
# program, so exiftran's start-up (the same command on a 16 x 16 photo) is
# subtracted from its time and neither side counts a start.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"

if ! command -v exiftran >/dev/null; then
  echo "rotate_folder: exiftran is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-rotate-folder-XXXXXX")
trap 'rm -rf "$work"' EXIT

csv=$(PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_RotateFolderInPlace' \
  --benchmark_repetitions=3 --benchmark_format=csv 2>/dev/null)
# Nanoseconds of the best repetition (wall time, column 3).
ours=$(awk -F, '
  index($1, "\"BM_RotateFolderInPlace") == 1 && $1 !~ /_(mean|median|stddev|cv)"$/ {
    f = ($5 == "ns") ? 1 : ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : 1e9
    v = $3 * f
    if (best == "" || v < best) best = v
  }
  END { if (best != "") printf "%.0f\n", best }' <<<"$csv")
if [ -z "$ours" ]; then
  echo "rotate_folder: no result from the benchmark"
  exit 1
fi

src="$work/rotate_folder"
peer="$work/peer"
mkdir -p "$peer"
cp "$src"/photo_*.jpg "$src/tiny.jpg" "$peer/"
photos=("$peer"/photo_*.jpg)

best_wall_ns() {
  local best="" start end t
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    t=$(( end - start ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

theirs=$(best_wall_ns exiftran -9 -i -p "${photos[@]}")
start=$(best_wall_ns exiftran -9 -i -p "$peer/tiny.jpg")

awk -v a="$ours" -v t="$theirs" -v s="$start" -v n="${#photos[@]}" 'BEGIN {
  printf "rotate_folder: ours/theirs = %.3f (%d photos of 4000 x 3000 turned in place; wall %.0f ms, ours with a verify and two fsyncs per photo, / %.0f ms, exiftran -9 -i -p less its start-up of %.1f ms)\n",
    a / (t - s), n, a / 1e6, (t - s) / 1e6, s / 1e6
}'

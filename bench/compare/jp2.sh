#!/usr/bin/env bash
# TJP2Image decoding a photo-sized JP2 file (jp2_bench.cpp encodes it and
# writes it out) beside opj_decompress on the same file, one thread each,
# timed in this one run. The tool writes the decoded picture (as PPM), ours
# holds it in memory; the tool's start-up (on a tiny JP2 file) is taken off.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v opj_decompress >/dev/null || ! command -v opj_compress >/dev/null; then
  echo "jp2: opj_decompress or opj_compress is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=$(mktemp -d "${PICROVA_BENCH_WORK:-${TMPDIR:-/tmp}}/jp2-XXXXXX")
trap 'rm -rf "$work"' EXIT
export OPJ_NUM_THREADS=1

csv=$(PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_JP2Decode' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=csv \
  2>/dev/null)
ours=$(awk -F, 'index($1, "\"BM_JP2Decode") == 1 && $1 ~ /_median"$/ {
    f = ($5 == "ns") ? 1e-6 : ($5 == "us") ? 1e-3 : ($5 == "ms") ? 1 : 1e3
    printf "%.3f\n", $3 * f
  }' <<<"$csv")

file="$work/jp2/photo.jp2"
if [ ! -s "$file" ]; then
  echo "jp2: the benchmark wrote no file, comparison skipped"
  exit 1
fi

make_tiny_inputs "$work"
opj_compress -n 1 -i "$work/tiny.ppm" -o "$work/tiny.jp2" >/dev/null 2>&1
startup=$(startup_ns opj_decompress -threads 1 -quiet -i "$work/tiny.jp2" -o "$work/tiny_out.ppm")

best=0
for ((i = 0; i < 3; i++)); do
  start=$(date +%s%N)
  opj_decompress -threads 1 -quiet -i "$file" -o "$work/out.ppm" >/dev/null 2>&1 ||
    opj_decompress -i "$file" -o "$work/out.ppm" >/dev/null 2>&1
  elapsed=$(($(date +%s%N) - start))
  if [ "$best" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then
    best=$elapsed
  fi
done

awk -v o="$ours" -v t="$best" -v u="$startup" -v b="$(stat -c %s "$file")" 'BEGIN {
  t = (t - u) / 1e6
  if (t < 0.001) t = 0.001
  printf "jp2 decode: ours %.0f ms, opj_decompress %.0f ms for %d bytes\n", o, t, b > "/dev/stderr"
  printf "jp2 decode 3000x2000 vs opj_decompress: ours/theirs = %.2f (%.0f ms / %.0f ms, its start-up of %.1f ms taken off)\n",
    o / t, o, t, u / 1e6
}'

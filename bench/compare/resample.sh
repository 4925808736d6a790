#!/usr/bin/env bash
# ResampleBitmap shrinking a noisy 6000 x 4000 picture to 1/4 beside the
# public tools on the very same pixels (resampler_bench.cpp writes them as a
# PPM file), one thread each, all timed in this one run:
#   Lanczos3   vips resize in.ppm out.v 0.25 --kernel lanczos3
#              convert -limit thread 1 in.ppm -filter Lanczos -resize 25% out.ppm
#   Triangle   vips resize ... --kernel linear / convert ... -filter Triangle ...
# Each tool's plain copy of the file (reading and writing it, no resize) is
# timed as well and taken off as its floor, so what is compared is the resize.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

for tool in vips "$IM_CONVERT"; do
  if ! command -v "$tool" >/dev/null; then
    echo "resample: $tool is not installed (bench/debian-packages.txt), comparison skipped"
    exit 0
  fi
done

work=$(mktemp -d "${PICROVA_BENCH_WORK:-${TMPDIR:-/tmp}}/resample-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Ours first: this also writes the picture into $work/resample.
csv=$(PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_ResampleBitmap/' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=csv \
  2>/dev/null)

# Milliseconds per shrink, the median of the repetitions.
ours() {
  awk -F, -v name="$1" '
    index($1, "\"BM_ResampleBitmap/" name "/") == 1 && $1 ~ /_median"$/ {
      f = ($5 == "ns") ? 1e-6 : ($5 == "us") ? 1e-3 : ($5 == "ms") ? 1 : 1e3
      printf "%.3f\n", $3 * f
    }' <<<"$csv"
}

# Milliseconds per run of a command, the best of the given number of runs.
theirs() {
  local runs=$1 best=0 start elapsed
  shift
  for ((i = 0; i < runs; i++)); do
    start=$(now)
    "$@" >/dev/null 2>&1
    elapsed=$(($(now) - start))
    if [ "$best" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then
      best=$elapsed
    fi
  done
  awk -v n="$best" 'BEGIN { printf "%.3f\n", n / 1e6 }'
}

in="$work/resample/in.ppm"
if [ ! -s "$in" ]; then
  echo "resample: the benchmark wrote no picture, comparison skipped"
  exit 1
fi

export VIPS_CONCURRENCY=1
runs=3
vips_floor=$(theirs $runs vips copy "$in" "$work/out.v")
vips_lanczos=$(theirs $runs vips resize "$in" "$work/out.v" 0.25 --kernel lanczos3)
vips_linear=$(theirs $runs vips resize "$in" "$work/out.v" 0.25 --kernel linear)
im_floor=$(theirs $runs "$IM_CONVERT" -limit thread 1 "$in" "$work/out.ppm")
im_lanczos=$(theirs $runs "$IM_CONVERT" -limit thread 1 "$in" -filter Lanczos -resize 25% "$work/out.ppm")
im_triangle=$(theirs $runs "$IM_CONVERT" -limit thread 1 "$in" -filter Triangle -resize 25% "$work/out.ppm")

ours_lanczos=$(ours lanczos3)
ours_triangle=$(ours triangle)

report() {
  # name, ours, tool's time, tool's floor
  awk -v name="$1" -v o="$2" -v t="$3" -v f="$4" 'BEGIN {
    net = t - f
    if (net < 1) net = 1
    printf "%s: ours/theirs = %.2f (%.0f ms / %.0f ms, the tool'"'"'s %.0f ms less its %.0f ms plain copy of the file)\n",
      name, o / net, o, net, t, f
  }'
}

report "resample 1/4 lanczos3 vs vips resize" "$ours_lanczos" "$vips_lanczos" "$vips_floor"
report "resample 1/4 lanczos3 vs convert -filter Lanczos" "$ours_lanczos" "$im_lanczos" "$im_floor"
report "resample 1/4 triangle vs vips resize --kernel linear" "$ours_triangle" "$vips_linear" "$vips_floor"
report "resample 1/4 triangle vs convert -filter Triangle" "$ours_triangle" "$im_triangle" "$im_floor"

#!/usr/bin/env bash
# The image view's first fitted paint of a 24-megapixel picture in a 1920 x
# 1080 view (bitmap_scroller_bench.cpp: the smooth shrink of the whole
# picture to the shown size and the copy to the screen) beside vips resize
# of the very same pixels (the benchmark writes them as a PPM file) to the
# same size, one thread, timed in this one run; vips's plain copy of the
# file is taken off as its floor, so what is compared is the shrink.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v vips >/dev/null; then
  echo "image_view: vips is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=$(mktemp -d "${PICROVA_BENCH_WORK:-${TMPDIR:-/tmp}}/image_view-XXXXXX")
trap 'rm -rf "$work"' EXIT

csv=$(PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_ViewPaint/fit_first' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=csv \
  2>/dev/null)

ours=$(awk -F, '
  index($1, "\"BM_ViewPaint/fit_first") == 1 && $1 ~ /_median"$/ {
    f = ($5 == "ns") ? 1e-6 : ($5 == "us") ? 1e-3 : ($5 == "ms") ? 1 : 1e3
    printf "%.3f\n", $3 * f
  }' <<<"$csv")

in="$work/image_view/in.ppm"
if [ ! -s "$in" ] || [ -z "$ours" ]; then
  echo "image_view: the benchmark wrote no picture or no time, comparison skipped"
  exit 1
fi

# Milliseconds per run of a command, the best of three.
theirs() {
  local best=0 start elapsed
  for ((i = 0; i < 3; i++)); do
    start=$(now)
    "$@" >/dev/null 2>&1
    elapsed=$(($(now) - start))
    if [ "$best" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then
      best=$elapsed
    fi
  done
  awk -v n="$best" 'BEGIN { printf "%.3f\n", n / 1e6 }'
}

export VIPS_CONCURRENCY=1
# 6000 x 4000 fitted into 1920 x 1080: by the height, 1620 x 1080.
floor=$(theirs vips copy "$in" "$work/out.v")
resize=$(theirs vips resize "$in" "$work/out.v" 0.27)
awk -v o="$ours" -v t="$resize" -v f="$floor" 'BEGIN {
  net = t - f
  if (net < 1) net = 1
  printf "image_view fit: ours/theirs = %.2f (%.0f ms / %.0f ms, vips resize of 6000 x 4000 to 1620 x 1080 %.0f ms less its %.0f ms plain copy of the file)\n",
    o / net, o, net, t, f
}'

#!/usr/bin/env bash
# The image view's first fitted paint of a 24-megapixel picture in a 1920 x
# 1080 view (bitmap_scroller_bench.cpp: the smooth shrink of the whole
# picture to the shown size and the copy to the screen) beside vips resize
# of the very same pixels (the benchmark writes them as a PPM file) to the
# same size, one thread, timed in this one run in pairs whose first side
# alternates; vips's plain copy of the file is taken off as its floor, so
# what is compared is the shrink. Ours runs as a user who has finished the
# set-up.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v vips >/dev/null; then
  echo "image_view: vips is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=$(mktemp -d "${PICROVA_BENCH_WORK:-${TMPDIR:-/tmp}}/image_view-XXXXXX")
trap 'rm -rf "$work"' EXIT

use_setup_profile image-view
export PICROVA_BENCH_WORK="$work"

# Our fitted first paint in seconds, the median of three repetitions, alone
# in a process of the benchmark program (which also writes the picture).
view_ours() {
  our_figures '^BM_ViewPaint/fit_first' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true -- BM_ViewPaint/fit_first/real_time_median
}
in="$work/image_view/in.ppm"
view_ours >/dev/null
if [ ! -s "$in" ]; then
  echo "image_view: the benchmark wrote no picture, comparison skipped"
  exit 1
fi

export VIPS_CONCURRENCY=1
# vips's resize and its plain copy of the file, in seconds, each the best
# of three. 6000 x 4000 fitted into 1920 x 1080: by the height, 1620 x 1080.
view_vips() {
  local resize floor
  resize=$(best_ns 3 vips resize "$in" "$work/out.v" 0.27)
  floor=$(best_ns 3 vips copy "$in" "$work/out.v")
  awk -v r="$resize" -v f="$floor" 'BEGIN { printf "%.9f %.9f\n", r / 1e9, f / 1e9 }'
}
pairs=$(alternated_pairs 3 view_ours view_vips)
"$PYTHON" - "$pairs" <<'PY'
import sys
import alternated as alt
# The resize less the copy; one no longer than the copy leaves 1 ms.
pairs = [(a, [max(b[0] - b[1], 1e-3)] + b) for a, b in alt.read(sys.argv[1])]
print(f"image_view fit: ours/theirs = {alt.ratio(pairs):.2f} "
      f"({alt.ours(pairs) * 1e3:.0f} ms / {alt.theirs(pairs) * 1e3:.0f} ms, vips resize of "
      f"6000 x 4000 to 1620 x 1080 {alt.theirs(pairs, 1) * 1e3:.0f} ms less its "
      f"{alt.theirs(pairs, 2) * 1e3:.0f} ms plain copy of the file; {alt.note(pairs)})")
PY

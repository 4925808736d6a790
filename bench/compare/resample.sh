#!/usr/bin/env bash
# ResampleBitmap shrinking a noisy 6000 x 4000 picture to 1/4 beside the
# public tools on the very same pixels (resampler_bench.cpp writes them as a
# PPM file), one thread each, all timed in this one run:
#   Lanczos3   vips resize in.ppm out.v 0.25 --kernel lanczos3
#              convert -limit thread 1 in.ppm -filter Lanczos -resize 25% out.ppm
#   Triangle   vips resize ... --kernel linear / convert ... -filter Triangle ...
# Each tool's plain copy of the file (reading and writing it, no resize) is
# timed as well and taken off as its floor, so what is compared is the resize.
# In pairs whose first side alternates; ours as a user who has finished the
# set-up.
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

use_setup_profile resample
export PICROVA_BENCH_WORK="$work"

# Our shrinks in seconds, Lanczos3 and Triangle, the medians of three
# repetitions, alone in a process of the benchmark program (which also
# writes the picture into $work/resample).
resample_ours() {
  our_figures '^BM_ResampleBitmap/' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true -- \
    BM_ResampleBitmap/lanczos3/real_time_median BM_ResampleBitmap/triangle/real_time_median
}
in="$work/resample/in.ppm"
resample_ours >/dev/null
if [ ! -s "$in" ]; then
  echo "resample: the benchmark wrote no picture, comparison skipped"
  exit 1
fi

export VIPS_CONCURRENCY=1
# Seconds of one run of each tool: vips's plain copy, its Lanczos3 and
# linear resize, then convert's plain copy, Lanczos and Triangle resize.
seconds_of() { awk -v ns="$(best_ns 1 "$@")" 'BEGIN { printf "%.9f", ns / 1e9 }'; }
resample_tools() {
  echo "$(seconds_of vips copy "$in" "$work/out.v")" \
    "$(seconds_of vips resize "$in" "$work/out.v" 0.25 --kernel lanczos3)" \
    "$(seconds_of vips resize "$in" "$work/out.v" 0.25 --kernel linear)" \
    "$(seconds_of "$IM_CONVERT" -limit thread 1 "$in" "$work/out.ppm")" \
    "$(seconds_of "$IM_CONVERT" -limit thread 1 "$in" -filter Lanczos -resize 25% "$work/out.ppm")" \
    "$(seconds_of "$IM_CONVERT" -limit thread 1 "$in" -filter Triangle -resize 25% "$work/out.ppm")"
}
pairs=$(alternated_pairs 3 resample_ours resample_tools)

"$PYTHON" - "$pairs" <<'PY'
import sys
import alternated as alt
read = alt.read(sys.argv[1])
# name, our column, the tool's column and its plain copy's.
for name, ours, tool, floor in (
        ("resample 1/4 lanczos3 vs vips resize", 0, 1, 0),
        ("resample 1/4 lanczos3 vs convert -filter Lanczos", 0, 4, 3),
        ("resample 1/4 triangle vs vips resize --kernel linear", 1, 2, 0),
        ("resample 1/4 triangle vs convert -filter Triangle", 1, 5, 3)):
    # The resize less the copy; one no longer than the copy leaves 1 ms.
    pairs = [(a, [max(b[tool] - b[floor], 1e-3), b[tool], b[floor]]) for a, b in read]
    print(f"{name}: ours/theirs = {alt.ratio(pairs, ours):.2f} "
          f"({alt.ours(pairs, ours) * 1e3:.0f} ms / {alt.theirs(pairs) * 1e3:.0f} ms, the tool's "
          f"{alt.theirs(pairs, 1) * 1e3:.0f} ms less its {alt.theirs(pairs, 2) * 1e3:.0f} ms "
          f"plain copy of the file; {alt.note(pairs)})")
PY

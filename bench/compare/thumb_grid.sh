#!/usr/bin/env bash
# A paint of the thumbnail grid (1920 x 1080, 100-pixel thumbnails, a buffer
# of 10,000) beside tjbench decoding one of its thumbnails, times the cells
# the paint draws: the floor of a paint that decodes every cell on screen.
# Both are timed in this one run, in pairs whose first side alternates, ours
# as a user who has finished the set-up; the ratio is ours over that floor.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v tjbench >/dev/null; then
  echo "thumb_grid: tjbench is not installed (libjpeg-turbo-progs), comparison skipped"
  exit 0
fi

work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/thumb_grid.json"

use_setup_profile thumb-grid

# A first run makes the thumbnail and names the paints, their labels and
# cells; then each pair runs them again alone in a process of the benchmark
# program (their seconds, in the same order) beside tjbench on the
# thumbnail (its width, height and megapixels per second).
"$PICROVA_BENCH" --benchmark_filter='^BM_ThumbGrid' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null
thumb="$work/thumbgrid/thumbnail.jpg"
[ -s "$thumb" ] || { echo "thumb_grid: $thumb was not made" >&2; exit 1; }

grid_ours() {
  "$PICROVA_BENCH" --benchmark_filter='^BM_ThumbGrid' --benchmark_format=json 2>/dev/null |
    "$PYTHON" -c '
import json, sys
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
runs = json.load(sys.stdin)["benchmarks"]
if any(r.get("error_occurred") for r in runs):
    sys.exit("thumb_grid: a paint failed")
print(" ".join(str(r["real_time"] * scale[r["time_unit"]]) for r in runs))
'
}
grid_tjbench() {
  tjbench "$thumb" -quiet -benchtime 1 -warmup 0.2 2>/dev/null |
    awk '$1 == "BGR" { print $5, $6, $NF; found = 1; exit } END { exit !found }'
}
pairs=$(alternated_pairs 3 grid_ours grid_tjbench)

"$PYTHON" - "$json" "$pairs" <<'PY'
import json, sys
import alternated as alt
runs = json.load(open(sys.argv[1]))["benchmarks"]
# tjbench's seconds per thumbnail decoded, in each pair.
decodes = [(a, [b[0] * b[1] / (b[2] * 1e6)]) for a, b in alt.read(sys.argv[2])]
for i, run in enumerate(runs):
    name = run["name"].split("/")[0].replace("BM_ThumbGrid", "")
    cells = int(run["cells"])
    pairs = [(a, [d[0] * cells]) for a, d in decodes]
    print(f"thumb_grid_{name}_{run.get('label', '')}: ours/theirs = {alt.ratio(pairs, i):.3f} "
          f"(s: ours {alt.ours(pairs, i):.4f}, tjbench {alt.theirs(decodes) * 1e3:.3f} ms x "
          f"{cells} cells = {alt.theirs(pairs):.4f}; {alt.note(pairs)})")
PY

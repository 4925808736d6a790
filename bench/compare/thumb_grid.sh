#!/usr/bin/env bash
# A paint of the thumbnail grid (1920 x 1080, 100-pixel thumbnails, a buffer
# of 10,000) beside tjbench decoding one of its thumbnails, times the cells
# the paint draws: the floor of a paint that decodes every cell on screen.
# Both are timed in this one run; the ratio is ours over that floor.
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

"$PICROVA_BENCH" --benchmark_filter='^BM_ThumbGrid' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

thumb="$work/thumbgrid/thumbnail.jpg"
[ -s "$thumb" ] || { echo "thumb_grid: $thumb was not made" >&2; exit 1; }

# Decompression speed in megapixels per second, and the thumbnail's size.
read -r width height mpix < <(tjbench "$thumb" -quiet -benchtime 1 -warmup 0.2 2>/dev/null |
  awk '$1 == "BGR" { print $5, $6, $NF; exit }')
[ -n "${mpix:-}" ] || { echo "thumb_grid: no tjbench result" >&2; exit 1; }

"$PYTHON" - "$json" "$width" "$height" "$mpix" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
width, height, mpix = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
decode = width * height / (mpix * 1e6)  # seconds per thumbnail

def seconds(run):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
    return run["real_time"] * scale

for run in runs:
    name = run["name"].split("/")[0].replace("BM_ThumbGrid", "")
    cells = int(run["cells"])
    floor = decode * cells
    ours = seconds(run)
    print(f"thumb_grid_{name}_{run.get('label', '')}: ours/theirs = {ours / floor:.3f} "
          f"(s: ours {ours:.4f}, tjbench {decode * 1e3:.3f} ms x {cells} cells = {floor:.4f})")
PY

#!/usr/bin/env bash
# Building thumbnails in a 100 x 100 box for the camera-sized photos (12 MP)
# that thumbnail_bench.cpp writes, per photo, in this one run:
#   our builder (load at 1/8, shrink, progressive JPEG q85)
#     vs a bare libjpeg-turbo decode of the same file at 1/8 in the same
#        process (the floor of this way of building)
#     vs vipsthumbnail -s 100 over the folder in one run on one thread,
#        writing progressive JPEGs of quality 85, its start-up (on a tiny
#        JPEG) taken off.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v vipsthumbnail >/dev/null || ! command -v cjpeg >/dev/null; then
  echo "thumbnail: vipsthumbnail or cjpeg is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-thumbnail-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Ours first: this also writes the photos into $work/thumbs.
csv=$(PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" \
  --benchmark_filter='^BM_ThumbnailBuildFolder/' \
  --benchmark_format=csv 2>/dev/null)
# The paired runs in a run of their own: the CSV holds one set of counters.
PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_ThumbnailBuildOverBareDecode/' \
  --benchmark_out="$work/thumbnail.json" --benchmark_out_format=json >/dev/null 2>&1

photos=("$work"/thumbs/photo_*.jpg)
if [ ! -e "${photos[0]}" ]; then
  echo "thumbnail: the benchmark wrote no photos, comparison skipped"
  exit 1
fi
count=${#photos[@]}

# Nanoseconds per photo of one of our benchmarks: the folder's time over its
# photos.
per_photo_ours() {
  awk -F, -v name="\"$1" -v n="$count" '
    index($1, name) == 1 {
      f = ($5 == "ns") ? 1 : ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : 1e9
      printf "%.0f\n", $3 * f / n
    }' <<<"$csv"
}
ours=$(per_photo_ours BM_ThumbnailBuildFolder)
if [ -z "$ours" ]; then
  echo "thumbnail: no result from the benchmark"
  exit 1
fi

out="$work/out"
mkdir -p "$out"
make_tiny_inputs "$out"
export VIPS_CONCURRENCY=1
startup=$(startup_ns vipsthumbnail -s 100 -o "$out/%s_tiny.jpg[Q=85,interlace]" "$out/tiny.jpg")
folder=$(best_ns 3 vipsthumbnail -s 100 -o "$out/%s_vips.jpg[Q=85,interlace]" "${photos[@]}")
vips=$(((folder - startup) / count))

# The ratio is the median of builds paired with bare decodes in turn, in
# processor time of the one thread both run on, as are its milliseconds.
paired=$("$PYTHON" - "$work/thumbnail.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
run = next((r for r in runs if r["name"].startswith("BM_ThumbnailBuildOverBareDecode")), None)
print(f"{run['ratio']:.3f} {run['iterations']} {run['build_ms']:.1f} {run['bare_ms']:.1f}"
      if run and not run.get("error_occurred") else "")
PY
)
if [ -z "$paired" ]; then
  echo "thumbnail: no paired result from the benchmark"
  exit 1
fi
read -r ratio pairs build_ms bare_ms <<<"$paired"
echo "thumbnail_vs_bare_decode_1_8: ours/theirs = $ratio ($build_ms ms / $bare_ms ms per photo," \
  "medians of $pairs paired runs over the folder in processor time, both on one thread of this process)"
awk -v a="$ours" -v b="$vips" -v u="$startup" \
  'BEGIN { printf "thumbnail_vs_vipsthumbnail: ours/theirs = %.2f (%.1f ms / %.1f ms per photo, vipsthumbnail start-up of %.1f ms taken off)\n",
    a / b, a / 1e6, b / 1e6, u / 1e6 }'

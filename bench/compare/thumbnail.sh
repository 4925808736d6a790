#!/usr/bin/env bash
# Building thumbnails in a 100 x 100 box for the camera-sized photos (12 MP)
# that thumbnail_bench.cpp writes, per photo, in this one run:
#   our builder (load at 1/8, shrink, progressive JPEG q85)
#     vs a bare libjpeg-turbo decode of the same file at 1/8 in the same
#        process (the library's own way to an eighth; our builder decodes
#        these files itself)
#     vs vipsthumbnail -s 100 over the folder in one run on one thread,
#        writing progressive JPEGs of quality 85, its start-up (on a tiny
#        JPEG) taken off.
# Each comparison in pairs whose first side alternates, ours as a user who
# has finished the set-up.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v vipsthumbnail >/dev/null || ! command -v cjpeg >/dev/null; then
  echo "thumbnail: vipsthumbnail or cjpeg is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-thumbnail-XXXXXX")
trap 'rm -rf "$work"' EXIT

use_setup_profile thumbnail
export PICROVA_BENCH_WORK="$work"

# The builds beside bare decodes in pairs of their own, inside one run of
# the benchmark program; this also writes the photos into $work/thumbs.
"$PICROVA_BENCH" --benchmark_filter='^BM_ThumbnailBuildOverBareDecode/' \
  --benchmark_out="$work/thumbnail.json" --benchmark_out_format=json >/dev/null 2>&1

photos=("$work"/thumbs/photo_*.jpg)
if [ ! -e "${photos[0]}" ]; then
  echo "thumbnail: the benchmark wrote no photos, comparison skipped"
  exit 1
fi
count=${#photos[@]}

# Our build of the folder alone in a process of the benchmark program, in
# seconds per photo.
build_ours() {
  our_figures '^BM_ThumbnailBuildFolder/' BM_ThumbnailBuildFolder |
    awk -v n="$count" '{ printf "%.9g\n", $1 / n }'
}
out="$work/out"
mkdir -p "$out"
make_tiny_inputs "$out"
export VIPS_CONCURRENCY=1
# vipsthumbnail over the folder, the best of three, less its start-up on a
# tiny JPEG, in seconds per photo; and that start-up.
build_vips() {
  local startup folder seconds
  startup=$(startup_ns vipsthumbnail -s 100 -o "$out/%s_tiny.jpg[Q=85,interlace]" "$out/tiny.jpg")
  folder=$(best_ns 3 vipsthumbnail -s 100 -o "$out/%s_vips.jpg[Q=85,interlace]" "${photos[@]}")
  read -r seconds _ < <(peer_less_startup "$folder" "$startup") || return 1
  awk -v s="$seconds" -v n="$count" -v u="$startup" 'BEGIN { printf "%.9g %.0f\n", s / n, u }'
}
vips=$(alternated_pairs 3 build_ours build_vips)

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
  "medians of $pairs paired runs over the folder whose first side alternates, in processor time," \
  "both on one thread of this process)"
"$PYTHON" - "$vips" <<'PY'
import sys
import alternated as alt
pairs = alt.read(sys.argv[1])
print(f"thumbnail_vs_vipsthumbnail: ours/theirs = {alt.ratio(pairs):.2f} "
      f"({alt.ours(pairs) * 1e3:.1f} ms / {alt.theirs(pairs) * 1e3:.1f} ms per photo, "
      f"vipsthumbnail start-up of {alt.theirs(pairs, 1) / 1e6:.1f} ms taken off; {alt.note(pairs)})")
PY

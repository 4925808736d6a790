#!/usr/bin/env bash
# Building thumbnails in a 100 x 100 box for the camera-sized photos that
# thumbnail_bench.cpp writes, beside the public tools on the same files in
# this one run, per photo:
#   our builder (load at 1/8, shrink, progressive JPEG q85)   vs vipsthumbnail -s 100
#                                                            vs djpeg -scale 1/8 | cjpeg -quality 85 -progressive
# vipsthumbnail takes the whole folder in one run; the djpeg pipeline runs
# once per photo, as a script would. The tools' times include starting them.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"

for tool in vipsthumbnail djpeg cjpeg; do
  if ! command -v "$tool" >/dev/null; then
    echo "thumbnail: $tool is not installed (bench/debian-packages.txt), comparison skipped"
    exit 0
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-thumbnail-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Ours first: this also writes the photos into $work/thumbs.
csv=$(PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_ThumbnailBuildFolder' \
  --benchmark_format=csv 2>/dev/null)

photos=("$work"/thumbs/photo_*.jpg)
if [ ! -e "${photos[0]}" ]; then
  echo "thumbnail: the benchmark wrote no photos, comparison skipped"
  exit 1
fi
count=${#photos[@]}

# Nanoseconds per photo of our run: the folder's time over its photos.
ours=$(awk -F, -v n="$count" '
  index($1, "\"BM_ThumbnailBuildFolder") == 1 {
    f = ($5 == "ns") ? 1 : ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : 1e9
    printf "%.0f\n", $3 * f / n
  }' <<<"$csv")
if [ -z "$ours" ]; then
  echo "thumbnail: no result from the benchmark"
  exit 1
fi

now() { date +%s%N; }
out="$work/out"
mkdir -p "$out"

vips_folder() {
  vipsthumbnail -s 100 -o "$out/%s_vips.jpg" "${photos[@]}"
}
djpeg_folder() {
  local photo
  for photo in "${photos[@]}"; do
    djpeg -scale 1/8 "$photo" | cjpeg -quality 85 -progressive >"$out/djpeg.jpg"
  done
}

# Nanoseconds per photo, the best of three runs over the folder.
per_photo() {
  local best="" start t
  for _ in 1 2 3; do
    start=$(now)
    "$@" >/dev/null 2>&1
    t=$(($(now) - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo $((best / count))
}

report() {
  awk -v name="$1" -v a="$2" -v b="$3" \
    'BEGIN { printf "%s: ours/theirs = %.2f (%.1f ms / %.1f ms per photo)\n", name, a / b, a / 1e6, b / 1e6 }'
}

report "thumbnail_vs_vipsthumbnail" "$ours" "$(per_photo vips_folder)"
report "thumbnail_vs_djpeg_cjpeg" "$ours" "$(per_photo djpeg_folder)"

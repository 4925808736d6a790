#!/usr/bin/env bash
# The batch downsizer on 40 camera-sized photos (down_sizer_bench.cpp writes
# them) beside the public tools on the same files in this one run, each a
# whole process over the folder, process start counted on every side:
#   ours:   picrova_bench running BM_DownSizeFilesOnce (ds1024: 1024 x 768, quality 70)
#   vips:   vipsthumbnail -s 1024 -o out/%s.jpg[Q=70] photos/*.jpg
#   magick: mogrify -path out -resize 1024x768 -quality 70 photos/*.jpg
# Each is the best of three runs; our process also makes its application and
# the format registry and shows the wait window.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

for tool in vipsthumbnail mogrify; do
  if ! command -v "$tool" >/dev/null; then
    echo "downsize: $tool is not installed (bench/debian-packages.txt), comparison skipped"
    exit 0
  fi
done

work=$(mktemp -d "${PICROVA_BENCH_WORK:-${TMPDIR:-/tmp}}/downsize-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A first run writes the photos, so that the timed ones only read them.
PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_DownSizeFilesOnce/' \
  >/dev/null 2>&1
photos=("$work"/downsize/photos/photo_*.jpg)
if [ "${#photos[@]}" -ne 40 ] || [ ! -s "${photos[0]}" ]; then
  echo "downsize: the benchmark wrote no photos, comparison skipped"
  exit 1
fi

best_of_three() {
  local best="" start t
  for _ in 1 2 3; do
    rm -rf "$work/out" && mkdir -p "$work/out"
    start=$(now)
    "$@" >/dev/null 2>&1
    t=$(($(now) - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

ours() {
  PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_DownSizeFilesOnce/'
}
vips() {
  vipsthumbnail -s 1024 -o "$work/out/%s.jpg[Q=70]" "${photos[@]}"
}
magick() {
  mogrify -path "$work/out" -resize 1024x768 -quality 70 "${photos[@]}"
}

ns_ours=$(best_of_three ours)
ns_vips=$(best_of_three vips)
ns_magick=$(best_of_three magick)

report() {
  awk -v name="$1" -v a="$2" -v b="$3" \
    'BEGIN { printf "%s: ours/theirs = %.2f (%.0f ms / %.0f ms for 40 photos)\n", name, a / b, a / 1e6, b / 1e6 }'
}
report "downsize_vs_vipsthumbnail" "$ns_ours" "$ns_vips"
report "downsize_vs_mogrify" "$ns_ours" "$ns_magick"

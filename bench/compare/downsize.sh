#!/usr/bin/env bash
# The batch downsizer on 40 camera-sized photos (down_sizer_bench.cpp writes
# them) beside the public tools on the same files in this one run, each a
# whole process over the folder, process start counted on every side:
#   ours:   picrova_bench running BM_DownSizeFilesOnce (ds1024: 1024 x 768, quality 70)
#   vips:   vipsthumbnail -s 1024 -o out/%s.jpg[Q=70] photos/*.jpg
#   magick: mogrify -path out -resize 1024x768 -quality 70 photos/*.jpg
# Each comparison is three pairs of runs whose first side alternates; our
# process also makes its application and the format registry and shows the
# wait window, as a user who has finished the set-up.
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
use_setup_profile downsize

# A first run writes the photos, so that the timed ones only read them.
PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_DownSizeFilesOnce/' \
  >/dev/null 2>&1
photos=("$work"/downsize/photos/photo_*.jpg)
if [ "${#photos[@]}" -ne 40 ] || [ ! -s "${photos[0]}" ]; then
  echo "downsize: the benchmark wrote no photos, comparison skipped"
  exit 1
fi

# Wall nanoseconds of one run of a side into an empty output folder.
timed_into_out() {
  rm -rf "$work/out" && mkdir -p "$work/out"
  wall_ns "$@"
}
our_side() {
  timed_into_out env PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_DownSizeFilesOnce/'
}
vips() {
  timed_into_out vipsthumbnail -s 1024 -o "$work/out/%s.jpg[Q=70]" "${photos[@]}"
}
magick() {
  timed_into_out mogrify -path "$work/out" -resize 1024x768 -quality 70 "${photos[@]}"
}

# NAME and the peer's function: three pairs whose first side alternates.
report() {
  local pair
  pair=$(alternated_pairs 3 our_side "$2" | pair_medians) || { echo "$1: no result"; return 1; }
  awk -v name="$1" -v m="$pair" 'BEGIN {
    split(m, r, " ")
    printf "%s: ours/theirs = %.2f (%.0f ms / %.0f ms for 40 photos; medians of %d pairs whose first side alternates)\n",
      name, r[1], r[2] / 1e6, r[3] / 1e6, r[4]
  }'
}
report "downsize_vs_vipsthumbnail" vips
report "downsize_vs_mogrify" magick

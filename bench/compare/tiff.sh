#!/usr/bin/env bash
# Our TIFF decode beside the public tools, on the one 24 MP RGB LZW photo that
# tiff_bench.cpp writes, all timed in this one run:
#   decoding the page    TTIFFGraphic  vs tiffcp -c none (decode, write uncompressed)
#                                      vs ImageMagick convert to PPM
# Each tool's start-up (the same command on a 1 x 1 TIFF) is taken off its
# time, as our side is timed without one. First, on their own, the refusals
# of the two found TIFFs of a few hundred bytes that claim a 16384 x 16384
# tile, and of three 16 x 16 pages claiming one in files padded with bytes
# of no page (LERC to 4 KiB, deflate to 270 KiB, JPEG to 530 KiB), through
# the program's loader: the time of one and the peak memory it adds.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

# The refusals, in a run of their own (CSV takes one set of counters a run):
# name, time, unit, file bytes and peak MiB by the CSV's own header.
refusals=$("$PICROVA_BENCH" --benchmark_filter='^(HostileTiff|PaddedTiff)' --benchmark_format=csv 2>/dev/null)
awk -F, '
  NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); column[$i] = i } next }
  $1 ~ /^"(HostileTiff|PaddedTiff)\// {
    name = $1
    gsub(/"|HostileTiff\/|PaddedTiff\//, "", name)
    if ($column["error_occurred"] == "true") {
      printf "tiff_refusal_%s: %s\n", name, $column["error_message"]
      failed = 1
      next
    }
    printf "tiff_refusal_%s: %.1f %s per refusal through the loader (CPU), %.2f MiB peak memory added, for a %d-byte file claiming a 16384 x 16384 tile\n",
      name, $column["cpu_time"], $column["time_unit"], $column["peak_MiB"], $column["file_bytes"]
    rows++
  }
  END { exit failed || rows == 0 }' <<<"$refusals"

# The real ImageMagick, not a wrapper another package may put before it.
convert_tool=$(command -v convert-im6.q16 || command -v convert || true)
if ! command -v tiffcp >/dev/null || [ -z "$convert_tool" ]; then
  echo "tiff: tiffcp or convert is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=$(mktemp -d "${PICROVA_BENCH_WORK:-${TMPDIR:-/tmp}}/tiff-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Ours first: this also writes the photo into $work/tiff.
csv=$(PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_TiffDecode' \
  --benchmark_format=csv 2>/dev/null)
ours=$(awk -F, '$1 ~ /^"BM_TiffDecodeLzwRgb24MP/ {
    f = ($5 == "ns") ? 1 : ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : 1e9
    printf "%.0f\n", $3 * f
  }' <<<"$csv")
photo="$work/tiff/photo.tif"
if [ -z "$ours" ] || [ ! -s "$photo" ]; then
  echo "tiff: the benchmark wrote no photo, comparison skipped"
  exit 1
fi

# Nanoseconds per run of a command, over the given number of runs, after one
# run that warms the page cache.
theirs() {
  local runs=$1
  shift
  "$@" >/dev/null 2>&1
  local start
  start=$(now)
  for ((i = 0; i < runs; i++)); do
    "$@" >/dev/null 2>&1
  done
  echo $((($(now) - start) / runs))
}

make_tiny_inputs "$work"
"$convert_tool" "$work/tiny.ppm" -compress lzw "$work/tiny.tif"

# name, ours, the tool's time, the tool's start-up (all in nanoseconds).
report() {
  awk -v name="$1" -v a="$2" -v t="$3" -v u="$4" 'BEGIN {
    b = t - u
    if (b <= 0) {
      printf "%s: the tool took no time once its start-up was taken off\n", name > "/dev/stderr"
      exit 1
    }
    printf "%s: ours/theirs = %.2f (%.1f ms / %.1f ms, the tool'"'"'s start-up of %.1f ms taken off)\n",
      name, a / b, a / 1e6, b / 1e6, u / 1e6
  }'
}

report "tiff_decode_vs_tiffcp" "$ours" "$(theirs 5 tiffcp -c none "$photo" "$work/plain.tif")" \
  "$(startup_ns tiffcp -c none "$work/tiny.tif" "$work/tiny_plain.tif")"
report "tiff_decode_vs_convert_ppm" "$ours" "$(theirs 3 "$convert_tool" "$photo" "ppm:$work/photo.ppm")" \
  "$(startup_ns "$convert_tool" "$work/tiny.tif" "ppm:$work/tiny_out.ppm")"

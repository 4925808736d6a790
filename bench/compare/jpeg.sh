#!/usr/bin/env bash
# Our JPEG work beside the public tools, on the camera-sized files that
# jpeg_bench.cpp writes, all timed in this one run:
#   a lossless quarter turn of a file     TransformJpegFile  vs jpegtran -copy all -trim -rotate 90
#   the EXIF tags of 40 files             ReadExifTags       vs one exiv2 -pa run over the 40
#   the same with 16 KB maker notes       ReadExifTags       vs one exiv2 -pa run over the 40
#   decoding at 1/1 and at 1/8            TJPEGImage         vs djpeg -scale 1/1, 1/8
# Each tool's start-up (the same command on a tiny JPEG) is taken off its
# time, as our side is timed without one.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

for tool in jpegtran djpeg cjpeg exiv2; do
  if ! command -v "$tool" >/dev/null; then
    echo "jpeg: $tool is not installed (bench/debian-packages.txt), comparison skipped"
    exit 0
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-jpeg-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Ours first: this also writes the files into $work/jpeg.
csv=$(PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_Jpeg' \
  --benchmark_format=csv 2>/dev/null)

photos=("$work"/jpeg/photo_*.jpg)
exif_files=("$work"/jpeg/exif_*.jpg)
note_files=("$work"/jpeg/note_*.jpg)
if [ ${#photos[@]} -lt 1 ] || [ ! -e "${photos[0]}" ]; then
  echo "jpeg: the benchmark wrote no files, comparison skipped"
  exit 1
fi

next_photo=0
rotate_one() {
  jpegtran -copy all -trim -rotate 90 -outfile "$work/theirs.jpg" \
    "${photos[$((next_photo % ${#photos[@]}))]}"
  next_photo=$((next_photo + 1))
}
decode_one() {
  djpeg -scale "$1" -outfile /dev/null "${photos[$((next_photo % ${#photos[@]}))]}"
  next_photo=$((next_photo + 1))
}

make_tiny_inputs "$work"
tiny="$work/tiny.jpg"

# name, ours, the tool's time, the tool's start-up (all in nanoseconds).
report() {
  awk -v name="$1" -v a="$2" -v t="$3" -v u="$4" -v note="${5:-}" 'BEGIN {
    b = t - u
    if (b < 1000) b = 1000
    if (note == "") note = sprintf("the tool'"'"'s start-up of %.1f ms taken off", u / 1e6)
    printf "%s: ours/theirs = %.2f (%.1f ms / %.1f ms, %s)\n", name, a / b, a / 1e6, b / 1e6, note
  }'
}

report "jpeg_rotate_90" "$(ours BM_JpegTransformRot90)" "$(theirs 8 rotate_one)" \
  "$(startup_ns jpegtran -copy all -trim -rotate 90 -outfile "$work/tiny_out.jpg" "$tiny")"
# exiv2 spends most of a run over 40 small files starting up: it reads them
# 25 times in one run, and a 25th of that run less its start-up is set
# beside ours.
exif_runs=()
for _ in $(seq 1 25); do exif_runs+=("${exif_files[@]}"); done
exif_startup=$(startup_ns exiv2 -pa "$tiny")
exif_theirs=$(( ($(theirs 3 exiv2 -pa "${exif_runs[@]}") - exif_startup) / 25 ))
report "jpeg_exif_40_files" "$(ours BM_JpegReadExif40)" "$exif_theirs" 0 \
  "a 25th of exiv2 over the files 25 times, its start-up of $((exif_startup / 1000000)) ms taken off"
note_runs=()
for _ in $(seq 1 25); do note_runs+=("${note_files[@]}"); done
note_theirs=$(( ($(theirs 3 exiv2 -pa "${note_runs[@]}") - exif_startup) / 25 ))
report "jpeg_exif_40_files_16k_maker_note" "$(ours BM_JpegReadExif40LongNote)" "$note_theirs" 0 \
  "a 25th of exiv2 over the files 25 times, its start-up of $((exif_startup / 1000000)) ms taken off"
djpeg_startup=$(startup_ns djpeg -outfile /dev/null "$tiny")
report "jpeg_decode_1_1" "$(ours BM_JpegDecode/0)" "$(theirs 6 decode_one 1/1)" "$djpeg_startup"
report "jpeg_decode_1_8" "$(ours BM_JpegDecode/3)" "$(theirs 12 decode_one 1/8)" "$djpeg_startup"

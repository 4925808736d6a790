#!/usr/bin/env bash
# Our JPEG work beside the public tools, on the camera-sized files that
# jpeg_bench.cpp writes, all timed in this one run:
#   the EXIF tags of 40 files             ReadExifTags       vs exiv2 -pa over the 40
#   the same with 16 KB maker notes       ReadExifTags       vs exiv2 -pa over the 40
#   the same without a maker note         ReadExifTags       vs exiv2 -pa over the 40
#     (a block of about 1 KB: camera, dates, exposure, GPS), with the system
#     calls our reading makes per file
#     the last two again beside stress-ng keeping every core busy, as on a
#     shared machine
#   decoding at 1/1 and at 1/8            TJPEGImage         vs djpeg -scale 1/1, 1/8
# (The lossless quarter turn is bench/compare/jpeg_turn.sh's.) Ours runs
# inside the benchmark program, so each tool's start-up (the same command on
# a tiny JPEG) is taken off its time and neither side counts a start. Both
# sides are processor time (user and system), in five pairs of runs, the
# side that goes first alternating from pair to pair; printed is the median
# of the pairs' ratios with that pair's times.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

for tool in djpeg cjpeg exiv2; do
  if ! command -v "$tool" >/dev/null; then
    echo "jpeg: $tool is not installed (bench/debian-packages.txt), comparison skipped"
    exit 0
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-jpeg-XXXXXX")
trap 'rm -rf "$work"' EXIT
export PICROVA_BENCH_WORK="$work"

# An untimed run that writes the files into $work/jpeg and brings them into
# the page cache for both sides.
"$PICROVA_BENCH" --benchmark_filter='^BM_JpegDecode/3/' >/dev/null 2>&1

photos=("$work"/jpeg/photo_*.jpg)
exif_files=("$work"/jpeg/exif_*.jpg)
note_files=("$work"/jpeg/note_*.jpg)
plain_files=("$work"/jpeg/plain_*.jpg)
if [ ! -e "${photos[0]}" ] || [ ! -e "${exif_files[0]}" ] || [ ! -e "${note_files[0]}" ] ||
  [ ! -e "${plain_files[0]}" ]; then
  echo "jpeg: the benchmark wrote no files, comparison skipped"
  exit 1
fi

make_tiny_inputs "$work"
tiny="$work/tiny.jpg"

# exiv2 spends most of a run over 40 small files starting up: one run reads
# them 25 times over, and a 25th of it, less one start-up, stands beside
# ours reading them once.
exiv2_over() {
  local startup full passes=()
  for _ in $(seq 1 25); do passes+=("$@"); done
  startup=$(cpu_ns_per_run 20 exiv2 -pa "$tiny")
  full=$(cpu_ns_per_run 1 exiv2 -pa "${passes[@]}")
  echo $(((full - startup) / 25)) "$startup"
}

next_photo=0
decode_one() {
  djpeg -scale "$1" -outfile /dev/null "${photos[$((next_photo % ${#photos[@]}))]}"
  next_photo=$((next_photo + 1))
}
# A decode of the photos in turn, less djpeg's start-up.
djpeg_decode() {
  local runs=$1 scale=$2 startup full
  startup=$(cpu_ns_per_run 20 djpeg -scale "$scale" -outfile /dev/null "$tiny")
  full=$(cpu_ns_per_run "$runs" decode_one "$scale")
  echo $((full - startup)) "$startup"
}

report_pairs "jpeg_exif_40_files" "a 25th of exiv2 -pa over the 40 files 25 times" \
  '^BM_JpegReadExif40/' BM_JpegReadExif40 exiv2_over "${exif_files[@]}"
report_pairs "jpeg_exif_40_files_16k_maker_note" "a 25th of exiv2 -pa over the 40 files 25 times" \
  '^BM_JpegReadExif40LongNote/' BM_JpegReadExif40LongNote exiv2_over "${note_files[@]}"
# In a subshell, so that a pair without a result ends only it and under_load
# still ends its load.
report_pairs_returning() { (report_pairs "$@"); }
under_load report_pairs_returning "jpeg_exif_40_files_16k_maker_note_beside_stress_ng" \
  "a 25th of exiv2 -pa over the 40 files 25 times, both beside stress-ng --cpu $(nproc)" \
  '^BM_JpegReadExif40LongNote/' BM_JpegReadExif40LongNote exiv2_over "${note_files[@]}"
report_pairs "jpeg_exif_40_files_no_maker_note" "a 25th of exiv2 -pa over the 40 files 25 times" \
  '^BM_JpegReadExif40NoMakerNote/' BM_JpegReadExif40NoMakerNote exiv2_over "${plain_files[@]}"
under_load report_pairs_returning "jpeg_exif_40_files_no_maker_note_beside_stress_ng" \
  "a 25th of exiv2 -pa over the 40 files 25 times, both beside stress-ng --cpu $(nproc)" \
  '^BM_JpegReadExif40NoMakerNote/' BM_JpegReadExif40NoMakerNote exiv2_over "${plain_files[@]}"

# The system calls of our reading of those files, per file: one pass over
# the 40 under strace, counting only the calls made on them.
syscalls_per_file() {
  local out="$work/strace.txt" paths=() file
  if ! command -v strace >/dev/null; then
    echo "jpeg_exif_40_files_no_maker_note: strace is not installed (bench/debian-packages.txt), no count of system calls"
    return 0
  fi
  for file in "$@"; do paths+=(-P "$file"); done
  strace -f -c -o "$out" "${paths[@]}" "$PICROVA_BENCH" \
    --benchmark_filter='^BM_JpegReadExif40NoMakerNoteOnce' >/dev/null 2>&1
  awk -v n=$# '
    $1 ~ /^[0-9.]+$/ && $NF != "total" { calls[$NF] = $4; order[++k] = $NF }
    $NF == "total" { total = $4 }
    END {
      printf "jpeg_exif_40_files_no_maker_note: system calls of ours per file = %.1f (", total / n
      for (i = 1; i <= k; i++) printf "%s%s %.1f", (i > 1 ? ", " : ""), order[i], calls[order[i]] / n
      printf "; strace -c -f of one pass over the 40 files)\n"
    }' "$out"
}
syscalls_per_file "${plain_files[@]}"

report_pairs "jpeg_decode_1_1" "djpeg -scale 1/1 per photo" \
  '^BM_JpegDecode/0/' BM_JpegDecode/0 djpeg_decode 6 1/1
report_pairs "jpeg_decode_1_8" "djpeg -scale 1/8 per photo" \
  '^BM_JpegDecode/3/' BM_JpegDecode/3 djpeg_decode 12 1/8

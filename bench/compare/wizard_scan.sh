#!/usr/bin/env bash
# The wizards' scans beside exiv2, on the 10,000 small JPEGs that
# wizard_scan_bench.cpp writes, all timed in this one run:
#   the orientation of every file      CollectRotateFiles    vs one exiv2 -g Exif.Image.Orientation -Pv call
#   the recording time of every file   CollectExifDateFiles  vs one exiv2 -g Exif.Photo.DateTimeOriginal -Pv call
# Both sides read all the files once. Ours runs inside the benchmark
# program, so exiv2's start-up (the same call on a tiny JPEG) is taken off
# its time and neither side counts a start. Both sides are processor time
# (user and system), in five pairs of runs whose first side alternates;
# printed is the median of the pairs' ratios with that pair's times. Ours
# runs as a user who has finished the set-up.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

for tool in exiv2 cjpeg; do
  if ! command -v "$tool" >/dev/null; then
    echo "wizard_scan: $tool is not installed (bench/debian-packages.txt), comparison skipped"
    exit 0
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-wizard-XXXXXX")
trap 'rm -rf "$work"' EXIT
export PICROVA_BENCH_WORK="$work"
use_setup_profile wizard-scan

# An untimed run that writes the files into $work/wizard_scan/files and
# brings them into the page cache for both sides.
"$PICROVA_BENCH" --benchmark_filter='^BM_WizardRotateScan10000' >/dev/null 2>&1

files=("$work"/wizard_scan/files/*.jpg)
if [ ${#files[@]} -lt 10000 ]; then
  echo "wizard_scan: the benchmark wrote no files, comparison skipped"
  exit 1
fi

# The same tags read back by both sides: exiv2 must find them too.
if [ "$(exiv2 -g Exif.Image.Orientation -Pv "${files[0]}" 2>/dev/null)" != "1" ]; then
  echo "wizard_scan: exiv2 does not read the files' orientation, comparison skipped"
  exit 1
fi

make_tiny_inputs "$work"
# One exiv2 call over all the files for a tag, less its start-up.
exiv2_scan() {
  local startup full
  startup=$(cpu_ns_per_run 20 exiv2 -g "$1" -Pv "$work/tiny.jpg")
  full=$(cpu_ns_per_run 1 exiv2 -g "$1" -Pv "${files[@]}")
  echo $((full - startup)) "$startup"
}

report_pairs "wizard_rotate_scan_10000" "one exiv2 -g Exif.Image.Orientation -Pv over the 10,000 files" \
  '^BM_WizardRotateScan10000' BM_WizardRotateScan10000 exiv2_scan Exif.Image.Orientation
report_pairs "wizard_exif_date_scan_10000" "one exiv2 -g Exif.Photo.DateTimeOriginal -Pv over the 10,000 files" \
  '^BM_WizardExifDateScan10000' BM_WizardExifDateScan10000 exiv2_scan Exif.Photo.DateTimeOriginal

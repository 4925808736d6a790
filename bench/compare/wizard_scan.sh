#!/usr/bin/env bash
# The wizards' scans beside exiv2, on the 10,000 small JPEGs that
# wizard_scan_bench.cpp writes, all timed in this one run:
#   the orientation of every file      CollectRotateFiles    vs one exiv2 -g Exif.Image.Orientation -Pv call
#   the recording time of every file   CollectExifDateFiles  vs one exiv2 -g Exif.Photo.DateTimeOriginal -Pv call
# Both sides read all the files once; exiv2's process start counts once, as
# its single call is over all of them.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v exiv2 >/dev/null; then
  echo "wizard_scan: exiv2 is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-wizard-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Ours first: this also writes the files into $work/wizard_scan/files.
csv=$(PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_Wizard' \
  --benchmark_format=csv 2>/dev/null)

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

report() {
  awk -v name="$1" -v a="$2" -v b="$3" \
    'BEGIN { printf "%s: ours/theirs = %.2f (%.1f ms / %.1f ms)\n", name, a / b, a / 1e6, b / 1e6 }'
}

report "wizard_rotate_scan_10000" "$(ours BM_WizardRotateScan10000)" \
  "$(theirs 3 exiv2 -g Exif.Image.Orientation -Pv "${files[@]}")"
report "wizard_exif_date_scan_10000" "$(ours BM_WizardExifDateScan10000)" \
  "$(theirs 3 exiv2 -g Exif.Photo.DateTimeOriginal -Pv "${files[@]}")"

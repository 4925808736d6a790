#!/usr/bin/env bash
# The contact sheet of 40 camera-sized photos printed to PDF with full images,
# beside ImageMagick's montage laying out the same files as PNG sheets of the
# same page size and tiling (Debian's ImageMagick policy refuses to write
# PDF). montage decodes each photo already shrunk to the size it is tiled at
# (jpeg:size): otherwise it would hold all 40 full photos in memory at once.
set -euo pipefail
: "${PICROVA_BENCH:?}"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/thumb_print.json"

"$PICROVA_BENCH" --benchmark_filter='^BM_ThumbPrintSheetPdf' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

params="$work/thumb_print.txt"
[ -f "$params" ] || { echo "thumb_print: no sheet parameters were written" >&2; exit 1; }
columns=$(sed -n 's/^columns=//p' "$params")
rows=$(sed -n 's/^rows=//p' "$params")
thumb=$(sed -n 's/^thumb=//p' "$params")
gap=$(sed -n 's/^gap=//p' "$params")
page_width=$(sed -n 's/^page_width=//p' "$params")
page_height=$(sed -n 's/^page_height=//p' "$params")
folder=$(sed -n 's/^folder=//p' "$params")

. "$(dirname "$0")/../compare_common.sh"

sheets() {
  rm -f "$work"/montage-*.png
  /usr/bin/montage -define jpeg:size="${thumb}x${thumb}" "$folder"/photo_*.jpg \
    -label '%f' -pointsize 10 -frame 2 -tile "${columns}x${rows}" \
    -geometry "${thumb}x${thumb}+${gap}+${gap}" miff:- |
    /usr/bin/convert - -gravity center -background white \
      -extent "${page_width}x${page_height}" "$work/montage-%d.png"
}
export -f sheets
export work folder thumb gap columns rows page_width page_height
montage_s=$(best_of_three bash -c sheets)
montage_pages=$(ls "$work"/montage-*.png | wc -l)
montage_bytes=$(cat "$work"/montage-*.png | wc -c)

python3 - "$json" "$montage_s" "$montage_pages" "$montage_bytes" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
montage_s, montage_pages, montage_bytes = float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
run = runs["BM_ThumbPrintSheetPdf/iterations:1/real_time"]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
ours = run["real_time"] * scale
print(f"thumb_print_sheet: ours/theirs = {ours / montage_s:.3f} "
      f"(s: ours {ours:.2f} for {int(run['pages'])} PDF pages of {run['pdf_bytes'] / 1e6:.1f} MB, "
      f"montage {montage_s:.2f} for {montage_pages} PNG sheets of {montage_bytes / 1e6:.1f} MB)")
PY

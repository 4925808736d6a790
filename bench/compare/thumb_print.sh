#!/usr/bin/env bash
# The contact sheet of 40 camera-sized photos printed to PDF with full images,
# beside ImageMagick's montage laying out the same files as PNG sheets of the
# same page size and tiling (Debian's ImageMagick policy refuses to write
# PDF). montage decodes each photo already shrunk to the size it is tiled at
# (jpeg:size): otherwise it would hold all 40 full photos in memory at once.
# The start-up of the pipeline (the same commands on one tiny JPEG, with a
# tiny page) is taken off its time.
set -euo pipefail
: "${PICROVA_BENCH:?}"
. "$(dirname "$0")/../compare_common.sh"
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

sheets() {
  rm -f "$work"/montage-*.png
  "$IM_MONTAGE" -define jpeg:size="${thumb}x${thumb}" "$folder"/photo_*.jpg \
    -label '%f' -pointsize 10 -frame 2 -tile "${columns}x${rows}" \
    -geometry "${thumb}x${thumb}+${gap}+${gap}" miff:- |
    "$IM_CONVERT" - -gravity center -background white \
      -extent "${page_width}x${page_height}" "$work/montage-%d.png"
}
tiny_sheet() {
  "$IM_MONTAGE" "$work/tiny/tiny.jpg" -tile 1x1 -geometry 1x1+0+0 miff:- |
    "$IM_CONVERT" - -extent 2x2 "$work/tiny/sheet.png"
}
make_tiny_inputs "$work/tiny"
export -f sheets tiny_sheet
export work folder thumb gap columns rows page_width page_height IM_MONTAGE IM_CONVERT
startup=$(startup_ns bash -c tiny_sheet)
montage_s=$(minus_startup "$(best_of_three bash -c sheets)" "$startup")
montage_pages=$(ls "$work"/montage-*.png | wc -l)
montage_bytes=$(cat "$work"/montage-*.png | wc -c)

"$PYTHON" - "$json" "$montage_s" "$montage_pages" "$montage_bytes" "$startup" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
montage_s, montage_pages, montage_bytes = float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
startup_ms = float(sys.argv[5]) / 1e6
run = runs["BM_ThumbPrintSheetPdf/iterations:1/real_time"]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
ours = run["real_time"] * scale
print(f"thumb_print_sheet: ours/theirs = {ours / montage_s:.3f} "
      f"(s: ours {ours:.2f} for {int(run['pages'])} PDF pages of {run['pdf_bytes'] / 1e6:.1f} MB, "
      f"montage {montage_s:.2f} for {montage_pages} PNG sheets of {montage_bytes / 1e6:.1f} MB, "
      f"its start-up of {startup_ms:.0f} ms taken off)")
PY

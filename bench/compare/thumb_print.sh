#!/usr/bin/env bash
# The contact sheet of 40 camera-sized photos printed to PDF with full images,
# beside ImageMagick's montage laying out the same files as PNG sheets of the
# same page size and tiling (Debian's ImageMagick policy refuses to write
# PDF). montage decodes each photo already shrunk to the size it is tiled at
# (jpeg:size): otherwise it would hold all 40 full photos in memory at once.
# The start-up of the pipeline (the same commands on one tiny JPEG, with a
# tiny page) is taken off its time. In pairs whose first side alternates,
# ours as a user who has finished the set-up.
set -euo pipefail
: "${PICROVA_BENCH:?}"
. "$(dirname "$0")/../compare_common.sh"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"

use_setup_profile thumb-print

# The sheet alone in a process of the benchmark program: seconds, PDF pages
# and bytes (the first run also writes the photos and the sheet's layout).
print_ours() {
  our_figures '^BM_ThumbPrintSheetPdf' BM_ThumbPrintSheetPdf BM_ThumbPrintSheetPdf@pages \
    BM_ThumbPrintSheetPdf@pdf_bytes
}
params="$work/thumb_print.txt"
print_ours >/dev/null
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
# montage's sheets in seconds less the pipeline's start-up, and that
# start-up.
print_montage() {
  local startup full
  startup=$(startup_ns bash -c tiny_sheet)
  full=$(wall_ns bash -c sheets) || return 1
  peer_less_startup "$full" "$startup"
}
pairs=$(alternated_pairs 3 print_ours print_montage)
montage_pages=$(ls "$work"/montage-*.png | wc -l)
montage_bytes=$(cat "$work"/montage-*.png | wc -c)

"$PYTHON" - "$pairs" "$montage_pages" "$montage_bytes" <<'PY'
import sys
import alternated as alt
pairs = alt.read(sys.argv[1])
montage_pages, montage_bytes = int(sys.argv[2]), int(sys.argv[3])
print(f"thumb_print_sheet: ours/theirs = {alt.ratio(pairs):.3f} "
      f"(s: ours {alt.ours(pairs):.2f} for {alt.ours(pairs, 1):.0f} PDF pages of "
      f"{alt.ours(pairs, 2) / 1e6:.1f} MB, montage {alt.theirs(pairs):.2f} for {montage_pages} PNG "
      f"sheets of {montage_bytes / 1e6:.1f} MB, its start-up of {alt.theirs(pairs, 1) / 1e6:.0f} ms "
      f"taken off; {alt.note(pairs)})")
PY

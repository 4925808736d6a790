#!/usr/bin/env bash
# The paged listing: page 1 against page 500 of a 1,000-page listing in the
# preview (equal when only the page's lines are fetched), and the whole
# listing to PDF beside cups-filters' texttopdf writing the same text as PDF,
# its start-up (on a one-line text) taken off.
set -euo pipefail
: "${PICROVA_BENCH:?}"
. "$(dirname "$0")/../compare_common.sh"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/print_listing.json"

"$PICROVA_BENCH" --benchmark_filter='^BM_PrintListing' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

text="$work/print_listing.txt"
[ -f "$text" ] || { echo "print_listing: no listing text was written" >&2; exit 1; }

make_tiny_inputs "$work"
# A filter of the print system, run as the spooler runs it: job, user,
# title, copies, options, then the file; the PDF goes to its output. At
# 6.61 lines per inch its page holds the 66 lines of ours.
texttopdf() { /usr/lib/cups/filter/texttopdf 1 bench listing 1 "lpi=6.61" "$1"; }
startup=$(startup_ns texttopdf "$work/tiny.txt")
peer_s=$(minus_startup "$(best_of_three texttopdf "$text")" "$startup")
texttopdf "$text" >"$work/print_listing_peer.pdf"
peer_pages=$(grep -aoE '/Type */Page\b' "$work/print_listing_peer.pdf" | wc -l)

"$PYTHON" - "$json" "$peer_s" "$peer_pages" "$startup" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
peer_s = float(sys.argv[2])
peer_pages = int(sys.argv[3])
startup_ms = float(sys.argv[4]) / 1e6

def seconds(run):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
    return run["real_time"] * scale

first = runs["BM_PrintListingPreviewPage/page:1"]
middle = runs["BM_PrintListingPreviewPage/page:500"]
print(f"print_listing_page_500_vs_page_1: ours/theirs = {seconds(middle) / seconds(first):.3f} "
      f"(ms: page 500 {seconds(middle) * 1e3:.2f}, page 1 {seconds(first) * 1e3:.2f}; "
      f"fetches per page {middle['fetches_per_page']:.0f} and {first['fetches_per_page']:.0f})")

pdf = runs["BM_PrintListingPdf/iterations:1/real_time"]
ours = seconds(pdf)
print(f"print_listing_pdf: ours/theirs = {ours / peer_s:.3f} "
      f"(s: ours {ours:.2f} for {int(pdf['pages'])} PDF pages, texttopdf {peer_s:.2f} "
      f"for {peer_pages} PDF pages of the same text with its start-up of {startup_ms:.1f} ms "
      f"taken off; "
      f"{int(pdf['lines'])} lines)")
PY

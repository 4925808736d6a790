#!/usr/bin/env bash
# The paged listing: page 1 against page 500 of a 1,000-page listing in the
# preview (equal when only the page's lines are fetched), and the whole
# listing to PDF beside cups-filters' texttopdf writing the same text as PDF,
# its start-up (on a one-line text) taken off. Each in pairs of runs whose
# first side alternates, ours as a user who has finished the set-up.
set -euo pipefail
: "${PICROVA_BENCH:?}"
. "$(dirname "$0")/../compare_common.sh"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
use_setup_profile print-listing

# A page of the preview alone in a process of the benchmark program:
# seconds and fetches per page.
preview_page() {
  our_figures "^BM_PrintListingPreviewPage/page:$1\$" \
    "BM_PrintListingPreviewPage/page:$1" "BM_PrintListingPreviewPage/page:$1@fetches_per_page"
}
page_500() { preview_page 500; }
page_1() { preview_page 1; }
pages=$(alternated_pairs 3 page_500 page_1)

# The PDF: seconds, pages and lines (the run also writes the listing's text).
pdf_ours() {
  our_figures '^BM_PrintListingPdf' BM_PrintListingPdf BM_PrintListingPdf@pages \
    BM_PrintListingPdf@lines
}
text="$work/print_listing.txt"
pdf_ours >/dev/null
[ -f "$text" ] || { echo "print_listing: no listing text was written" >&2; exit 1; }

make_tiny_inputs "$work"
# A filter of the print system, run as the spooler runs it: job, user,
# title, copies, options, then the file; the PDF goes to its output. At
# 6.61 lines per inch its page holds the 66 lines of ours.
texttopdf() { /usr/lib/cups/filter/texttopdf 1 bench listing 1 "lpi=6.61" "$1"; }
pdf_peer() {
  local startup full
  startup=$(startup_ns texttopdf "$work/tiny.txt")
  full=$(best_ns 1 texttopdf "$text")
  peer_less_startup "$full" "$startup"
}
pdf=$(alternated_pairs 3 pdf_ours pdf_peer)
texttopdf "$text" >"$work/print_listing_peer.pdf"
peer_pages=$(grep -aoE '/Type */Page\b' "$work/print_listing_peer.pdf" | wc -l)

"$PYTHON" - "$pages" "$pdf" "$peer_pages" <<'PY'
import sys
import alternated as alt
pages, pdf, peer_pages = alt.read(sys.argv[1]), alt.read(sys.argv[2]), int(sys.argv[3])
print(f"print_listing_page_500_vs_page_1: ours/theirs = {alt.ratio(pages):.3f} "
      f"(ms: page 500 {alt.ours(pages) * 1e3:.2f}, page 1 {alt.theirs(pages) * 1e3:.2f}; "
      f"fetches per page {alt.ours(pages, 1):.0f} and {alt.theirs(pages, 1):.0f}; "
      f"{alt.note(pages)})")
print(f"print_listing_pdf: ours/theirs = {alt.ratio(pdf):.3f} "
      f"(s: ours {alt.ours(pdf):.2f} for {alt.ours(pdf, 1):.0f} PDF pages, texttopdf "
      f"{alt.theirs(pdf):.2f} for {peer_pages} PDF pages of the same text with its start-up of "
      f"{alt.theirs(pdf, 1) / 1e6:.1f} ms taken off; {alt.ours(pdf, 2):.0f} lines; "
      f"{alt.note(pdf)})")
PY

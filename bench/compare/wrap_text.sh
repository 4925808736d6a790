#!/usr/bin/env bash
# Word wrapping of a 10 MB text at width 100: ours on fixed metrics of one
# unit per character against `fold -s -w 100` on the same file, and ours on
# real font metrics for scale. fold's start-up (on a one-line text) is taken
# off its time. In pairs whose first side alternates, ours as a user who has
# finished the set-up.
set -euo pipefail
: "${PICROVA_BENCH:?}"
. "$(dirname "$0")/../compare_common.sh"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"

use_setup_profile wrap-text

# Ours alone in a process of the benchmark program (the first one also
# writes the text): seconds and lines on fixed metrics, then on the font's.
wrap_ours() {
  our_figures '^BM_WrapTextLines' BM_WrapTextLinesFixed BM_WrapTextLinesFixed@lines \
    BM_WrapTextLinesFont BM_WrapTextLinesFont@lines
}
text="$work/wrap_text.txt"
wrap_ours >/dev/null
[ -f "$text" ] || { echo "wrap_text: no text was written" >&2; exit 1; }

make_tiny_inputs "$work/wrap_text_tiny"
# fold over the text, the best of three, less its start-up on a one-line
# text: seconds and that start-up.
wrap_fold() {
  local startup
  startup=$(startup_ns fold -s -w 100 "$work/wrap_text_tiny/tiny.txt")
  peer_less_startup "$(best_ns 3 fold -s -w 100 "$text")" "$startup"
}
pairs=$(alternated_pairs 3 wrap_ours wrap_fold)

"$PYTHON" - "$pairs" <<'PY'
import sys
import alternated as alt
pairs = alt.read(sys.argv[1])
for name, i, what in (("fixed", 0, ""), ("font", 2, " on font metrics")):
    print(f"wrap_text_lines_{name}: ours/theirs = {alt.ratio(pairs, i):.2f} "
          f"(s: ours {alt.ours(pairs, i):.3f}{what}, fold -s -w 100 {alt.theirs(pairs):.3f} with "
          f"its start-up of {alt.theirs(pairs, 1) / 1e6:.1f} ms taken off; {alt.note(pairs)}; "
          f"{alt.ours(pairs, i + 1):.0f} lines)")
PY

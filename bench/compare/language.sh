#!/usr/bin/env bash
# Loading a language unit of 5,000 items with 27 captions (its file, and the
# same document as gzip data) beside `xmllint --noout` of the same file, in
# one run, xmllint's start-up (on a one-element file) taken off, in pairs
# whose first side alternates. Prints the time ratio; below 1 means ours is
# faster. Ours runs as a user who has finished the set-up.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the picrova_bench program}"
. "$(dirname "$0")/../compare_common.sh"
work=$(mktemp -d "${PICROVA_BENCH_WORK:-${TMPDIR:-/tmp}}/language-XXXXXX")
trap 'rm -rf "$work"' EXIT

use_setup_profile language
export PICROVA_BENCH_WORK="$work"

# Our loads of the file and of the gzip data in seconds, the medians of
# five repetitions, alone in a process of the benchmark program (which also
# writes the unit's file).
language_ours() {
  our_figures '^BM_LanguageLoad' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true -- \
    BM_LanguageLoadFile/real_time_median BM_LanguageLoadGzip/real_time_median
}
unit="$work/language_unit.lng"
language_ours >/dev/null
[ -f "$unit" ] || { echo "language: no unit file was written" >&2; exit 1; }

printf '<a/>\n' >"$work/tiny.xml"
xmllint --noout "$unit"  # warm the page cache
# Five runs of xmllint on the unit, seconds per run less its start-up on a
# one-element file, and that start-up.
five_checks() {
  for _ in 1 2 3 4 5; do xmllint --noout "$unit"; done
}
language_peer() {
  local startup full
  startup=$(startup_ns xmllint --noout "$work/tiny.xml")
  full=$(wall_ns five_checks) || return 1
  peer_less_startup "$((full / 5))" "$startup"
}
pairs=$(alternated_pairs 3 language_ours language_peer)
"$PYTHON" - "$pairs" "$(stat -c %s "$unit")" <<'PY'
import sys
import alternated as alt
pairs = alt.read(sys.argv[1])
for label, i, what in (("language unit load", 0, f"for {sys.argv[2]} bytes"),
                       ("language unit gzip load", 1, "the same document as gzip data on our side")):
    print(f"{label} vs xmllint --noout: ours/theirs = {alt.ratio(pairs, i):.2f} "
          f"({alt.ours(pairs, i) * 1e3:.1f} ms / {alt.theirs(pairs) * 1e3:.1f} ms, {what}, "
          f"xmllint start-up of {alt.theirs(pairs, 1) / 1e6:.1f} ms taken off; {alt.note(pairs)})")
PY

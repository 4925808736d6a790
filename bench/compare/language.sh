#!/usr/bin/env bash
# Loading a language unit of 5,000 items with 27 captions (its file, and the
# same document as gzip data) beside `xmllint --noout` of the same file, in
# one run, xmllint's start-up (on a one-element file) taken off. Prints the
# time ratio; below 1 means ours is faster.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the picrova_bench program}"
. "$(dirname "$0")/../compare_common.sh"
work=$(mktemp -d "${PICROVA_BENCH_WORK:-${TMPDIR:-/tmp}}/language-XXXXXX")
trap 'rm -rf "$work"' EXIT
json="$work/language.json"

PICROVA_BENCH_WORK="$work" "$PICROVA_BENCH" --benchmark_filter='^BM_LanguageLoad' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null
unit="$work/language_unit.lng"
[ -f "$unit" ] || { echo "language: no unit file was written" >&2; exit 1; }

read -r file_ms gzip_ms <<<"$("$PYTHON" - "$json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
print(runs["BM_LanguageLoadFile/real_time_median"]["real_time"],
      runs["BM_LanguageLoadGzip/real_time_median"]["real_time"])
PY
)"

printf '<a/>\n' >"$work/tiny.xml"
startup=$(startup_ns xmllint --noout "$work/tiny.xml")
runs=5
xmllint --noout "$unit"  # warm the page cache
start=$(date +%s%N)
for ((i = 0; i < runs; i++)); do
  xmllint --noout "$unit"
done
end=$(date +%s%N)
xmllint_ms=$(awk -v s="$start" -v e="$end" -v n="$runs" -v u="$startup" \
  'BEGIN { t = (e - s) / 1e6 / n - u / 1e6; if (t < 0.001) t = 0.001; printf "%.3f", t }')

awk -v f="$file_ms" -v g="$gzip_ms" -v x="$xmllint_ms" -v u="$startup" -v b="$(stat -c %s "$unit")" 'BEGIN {
  printf "language unit load vs xmllint --noout: ours/theirs = %.2f (%.1f ms / %.1f ms for %d bytes, xmllint start-up of %.1f ms taken off)\n",
    f / x, f, x, b, u / 1e6
  printf "language unit gzip load vs xmllint --noout: ours/theirs = %.2f (%.1f ms / %.1f ms, the same document as gzip data on our side, xmllint start-up of %.1f ms taken off)\n",
    g / x, g, x, u / 1e6
}'

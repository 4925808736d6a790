#!/usr/bin/env bash
# Deflate through TLZ77Decoder beside `gzip -dc` on the very same deflate
# data (the benchmark writes it as a gzip file), in one run. Prints the time
# ratio; below 1 means ours is faster. gzip's start-up (on an empty gzip
# file) is taken off its time.
set -euo pipefail
bench=${PICROVA_BENCH:?set PICROVA_BENCH to the picrova_bench program}
work=$(mktemp -d "${PICROVA_BENCH_WORK:-${TMPDIR:-/tmp}}/decoders-XXXXXX")
trap 'rm -rf "$work"' EXIT
gz="$work/picture.gz"

json=$(PICROVA_DECODERS_GZIP="$gz" "$bench" --benchmark_filter='^BM_LZ77Decoder$' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json)
# Milliseconds per decode of the whole picture, the median of the repetitions.
ours=$(printf '%s\n' "$json" | awk '/"name": "BM_LZ77Decoder_median"/ { m = 1 }
  m && /"real_time"/ { gsub(/[^0-9.e+-]/, "", $2); print $2; exit }')

. "$(dirname "$0")/../compare_common.sh"
printf '' | gzip >"$work/empty.gz"
startup=$(startup_ns gzip -dc "$work/empty.gz")

bytes=$(gzip -dc "$gz" | wc -c)
runs=10
gzip -dc "$gz" >/dev/null  # warm the page cache
start=$(date +%s%N)
for ((i = 0; i < runs; i++)); do
  gzip -dc "$gz" >/dev/null
done
end=$(date +%s%N)
theirs=$(awk -v s="$start" -v e="$end" -v n="$runs" -v u="$startup" \
  'BEGIN { t = (e - s) / 1e6 / n - u / 1e6; if (t < 0.001) t = 0.001; printf "%.3f", t }')

awk -v o="$ours" -v t="$theirs" -v b="$bytes" -v u="$startup" 'BEGIN {
  printf "decoders lz77 inflate: ours %.1f ms (%.0f MB/s), gzip -dc %.1f ms (%.0f MB/s) for %d bytes\n",
    o, b / o / 1e3, t, b / t / 1e3, b > "/dev/stderr"
  printf "lz77 inflate vs gzip -dc: ours/theirs = %.2f (%.1f ms / %.1f ms, gzip start-up of %.1f ms taken off)\n",
    o / t, o, t, u / 1e6
}'

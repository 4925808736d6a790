#!/usr/bin/env bash
# Deflate through TLZ77Decoder beside `gzip -dc` on the very same deflate
# data (the benchmark writes it as a gzip file), in one run. Ours runs inside
# the benchmark program, so gzip's start-up (on an empty gzip file) is taken
# off its time and neither side counts a start. Both sides are processor
# time (user and system), in five pairs of runs whose first side alternates;
# printed is the median of the pairs' ratios with that pair's times (below 1
# means ours is faster). Ours runs as a user who has finished the set-up.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the picrova_bench program}"
. "$(dirname "$0")/../compare_common.sh"
work=$(mktemp -d "${PICROVA_BENCH_WORK:-${TMPDIR:-/tmp}}/decoders-XXXXXX")
trap 'rm -rf "$work"' EXIT
use_setup_profile decoders
gz="$work/picture.gz"
export PICROVA_DECODERS_GZIP="$gz"

# An untimed run that writes the gzip file.
"$PICROVA_BENCH" --benchmark_filter='^BM_LZ77Decoder$' >/dev/null 2>&1
[ -s "$gz" ] || { echo "decoders: the benchmark wrote no gzip file" >&2; exit 1; }
bytes=$(gzip -dc "$gz" | wc -c)
printf '' | gzip >"$work/empty.gz"

gzip_inflate() {
  local startup full
  startup=$(cpu_ns_per_run 20 gzip -dc "$work/empty.gz")
  full=$(cpu_ns_per_run 10 gzip -dc "$gz")
  echo $((full - startup)) "$startup"
}

report_pairs "lz77 inflate vs gzip -dc" "gzip -dc of the same deflate data ($bytes bytes out)" \
  '^BM_LZ77Decoder$' BM_LZ77Decoder gzip_inflate

#!/usr/bin/env bash
# TJP2Image decoding a photo-sized JP2 file (jp2_bench.cpp encodes it and
# writes it out) beside opj_decompress on the same file, one thread each,
# timed in this one run. The tool writes the decoded picture (as PPM), ours
# holds it in memory; the tool's start-up (on a tiny JP2 file) is taken off.
# In pairs whose first side alternates; ours as a user who has finished the
# set-up.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v opj_decompress >/dev/null || ! command -v opj_compress >/dev/null; then
  echo "jp2: opj_decompress or opj_compress is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=$(mktemp -d "${PICROVA_BENCH_WORK:-${TMPDIR:-/tmp}}/jp2-XXXXXX")
trap 'rm -rf "$work"' EXIT
export OPJ_NUM_THREADS=1

use_setup_profile jp2
export PICROVA_BENCH_WORK="$work"

# Our decode in seconds, the median of three repetitions, alone in a
# process of the benchmark program (which also writes the file).
jp2_ours() {
  our_figures '^BM_JP2Decode' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true -- BM_JP2Decode/real_time_median
}
file="$work/jp2/photo.jp2"
jp2_ours >/dev/null
if [ ! -s "$file" ]; then
  echo "jp2: the benchmark wrote no file, comparison skipped"
  exit 1
fi

make_tiny_inputs "$work"
opj_compress -n 1 -i "$work/tiny.ppm" -o "$work/tiny.jp2" >/dev/null 2>&1
decompress() {
  opj_decompress -threads 1 -quiet -i "$1" -o "$2" >/dev/null 2>&1 ||
    opj_decompress -i "$1" -o "$2" >/dev/null 2>&1
}
# The tool's seconds on the file, the best of three, less its start-up on
# the tiny file, and that start-up.
jp2_peer() {
  local startup full
  startup=$(startup_ns decompress "$work/tiny.jp2" "$work/tiny_out.ppm")
  full=$(best_ns 3 decompress "$file" "$work/out.ppm")
  peer_less_startup "$full" "$startup"
}
pairs=$(alternated_pairs 3 jp2_ours jp2_peer)
"$PYTHON" - "$pairs" "$(stat -c %s "$file")" <<'PY'
import sys
import alternated as alt
pairs = alt.read(sys.argv[1])
print(f"jp2 decode 3000x2000 vs opj_decompress: ours/theirs = {alt.ratio(pairs):.2f} "
      f"({alt.ours(pairs) * 1e3:.0f} ms / {alt.theirs(pairs) * 1e3:.0f} ms for {sys.argv[2]} "
      f"bytes, its start-up of {alt.theirs(pairs, 1) / 1e6:.1f} ms taken off; {alt.note(pairs)})")
PY

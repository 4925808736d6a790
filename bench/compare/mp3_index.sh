#!/usr/bin/env bash
# Indexing MP3 files (title, artist, album, bit rate of 1,000 files, warm
# cache, one thread): ours beside a small TagLib reader and a mutagen script
# over the same files, as ratios of files per second. Fails when the three
# do not agree on what they read.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${PICROVA_BENCH:?set by bench/run.sh to the benchmark program}"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
out="$work/mp3-compare"
mkdir -p "$out"

# Ours: the benchmark writes the files into $work/mp3-index and dumps its rows.
PICROVA_MP3_INDEX_DUMP="$out/ours.tsv" "$PICROVA_BENCH" --benchmark_filter='^BM_Mp3IndexFolder' \
  --benchmark_out_format=json --benchmark_out="$out/ours.json" >/dev/null
. "$here/../compare_common.sh"
ours=$("$PYTHON" - "$out/ours.json" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b["name"].startswith("BM_Mp3IndexFolder")]
print(runs[0]["files_per_second"])
PY
)
folder="$work/mp3-index"

# Theirs: built here, never by the test configure.
g++ -O2 -std=c++17 "$here/taglib_index.cpp" -o "$out/taglib_index" $(pkg-config --cflags --libs taglib)
taglib=$("$out/taglib_index" "$folder" "$out/taglib.tsv")
mutagen=$("$PYTHON" "$here/mutagen_index.py" "$folder" "$out/mutagen.tsv")

for peer in taglib mutagen; do
  if ! cmp -s "$out/ours.tsv" "$out/$peer.tsv"; then
    echo "mp3_index: ours and $peer disagree:" >&2
    diff "$out/ours.tsv" "$out/$peer.tsv" | head -n 20 >&2
    exit 1
  fi
done

# Files per second, so above 1 means ours is faster; each side is timed
# inside its own process, the best of its passes over the warm folder.
report() {
  "$PYTHON" -c 'import sys
ours, theirs = float(sys.argv[2]), float(sys.argv[3])
print(f"mp3_index (files/s) vs {sys.argv[1]}: ours/theirs = {ours / theirs:.2f} "
      f"(files/s: ours {ours:.0f}, {sys.argv[1]} {theirs:.0f}; 1,000 files read on one thread)")' "$@"
}
report TagLib "$ours" "$taglib"
report mutagen "$ours" "$mutagen"

#!/usr/bin/env bash
# Browsing a folder of 1,000 MP3 files in the music explorer: the browse
# thread's listing and reading beside the small TagLib reader over the same
# files (both list the folder and read every file, warm cache, one thread),
# with the plain index's ratio from the same run next to it, in pairs whose
# first side alternates; then the fill of the tree and the track list, which
# has no peer, in milliseconds. Ours runs as a user who has finished the
# set-up.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${PICROVA_BENCH:?set by bench/run.sh to the benchmark program}"
. "$here/../compare_common.sh"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
out="$work/music-explorer-compare"
mkdir -p "$out"
use_setup_profile music-explorer

# Ours once on its own: the benchmark writes the files into $work/mp3-index.
"$PICROVA_BENCH" --benchmark_filter='^BM_Mp3(ExplorerFill|ExplorerBrowse)' \
  --benchmark_out_format=json --benchmark_out="$out/ours.json" >/dev/null
folder="$work/mp3-index"

g++ -O2 -std=c++17 "$here/taglib_index.cpp" -o "$out/taglib_index" $(pkg-config --cflags --libs taglib)

# Files per second of the browse thread and of the plain index, alone in a
# process of the benchmark program; TagLib's, the best of its three passes.
browse_ours() {
  our_figures '^BM_Mp3(IndexFolder|BrowseThreadRead)' \
    BM_Mp3BrowseThreadRead@files_per_second BM_Mp3IndexFolder@files_per_second
}
browse_taglib() { "$out/taglib_index" "$folder" "$out/taglib.tsv"; }
pairs=$(alternated_pairs 3 browse_ours browse_taglib)

"$PYTHON" - "$out/ours.json" "$pairs" <<'PY'
import json, sys
import alternated as alt
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
pairs = alt.read(sys.argv[2])
def ms(name):
    run = runs[name]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return float(run["real_time"]) * scale
print(f"music_explorer browse thread (files/s) vs TagLib: ours/theirs = {alt.ratio(pairs):.2f} "
      f"(index alone: {alt.ratio(pairs, 1):.2f}; files/s: browse {alt.ours(pairs):.0f}, index "
      f"{alt.ours(pairs, 1):.0f}, TagLib {alt.theirs(pairs):.0f}; {alt.note(pairs)})")
print(f"music_explorer fill of the tree and the track list: {ms('BM_Mp3ExplorerFill'):.1f} ms "
      f"for 1,000 records (whole browse until the end event: {ms('BM_Mp3ExplorerBrowse'):.1f} ms)")
PY

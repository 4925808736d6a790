#!/usr/bin/env bash
# The folder scan beside find on the same flat folders (10,000 and 100,000
# files), and merging and splitting a 10,000-entry thumbnail cache file beside
# a plain cp of that file (the floor: reading and writing its bytes once).
# The tools' start-up (on an empty folder and a one-line file) is taken off.
# In pairs whose first side alternates; ours as a user who has finished the
# set-up.
set -euo pipefail
: "${PICROVA_BENCH:?}"
. "$(dirname "$0")/../compare_common.sh"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"

use_setup_profile thumb-cache

# Ours alone in a process of the benchmark program (the first one also
# makes the folders and the cache file): seconds of the two scans, of the
# merge and of the split, and the cache file's bytes.
cache_ours() {
  our_figures '^BM_(ScanFolderFiles|ThumbCache)' BM_ScanFolderFiles/10000/ \
    BM_ScanFolderFiles/100000/ BM_ThumbCacheMerge BM_ThumbCacheSplit BM_ThumbCacheMerge@file_bytes
}
root="$work/thumbcache"
cache_ours >/dev/null
for f in "$root/scan_10000" "$root/scan_100000" "$root/merge/picrovai.dat"; do
  [ -e "$f" ] || { echo "thumb_cache: $f was not made" >&2; exit 1; }
done

make_tiny_inputs "$work/thumb_cache_tiny"
copy="$work/thumb_cache_copy.dat"
# find over the two folders and cp of the cache file, each less its
# start-up (on an empty folder, a one-line file): seconds, then the two
# start-ups.
cache_tools() {
  local find_startup cp_startup f10 f100 c
  find_startup=$(startup_ns find "$work/thumb_cache_tiny/tiny_folder" -maxdepth 1 -printf '%s %T@ %p\n')
  cp_startup=$(startup_ns cp "$work/thumb_cache_tiny/tiny.txt" "$work/thumb_cache_tiny/copy.txt")
  read -r f10 _ < <(peer_less_startup \
    "$(best_ns 3 find "$root/scan_10000" -maxdepth 1 -printf '%s %T@ %p\n')" "$find_startup") || return 1
  read -r f100 _ < <(peer_less_startup \
    "$(best_ns 3 find "$root/scan_100000" -maxdepth 1 -printf '%s %T@ %p\n')" "$find_startup") || return 1
  read -r c _ < <(peer_less_startup "$(best_ns 3 cp "$root/merge/picrovai.dat" "$copy")" "$cp_startup") ||
    return 1
  rm -f "$copy"
  echo "$f10 $f100 $c $find_startup $cp_startup"
}
pairs=$(alternated_pairs 3 cache_ours cache_tools)

"$PYTHON" - "$pairs" <<'PY'
import sys
import alternated as alt
pairs = alt.read(sys.argv[1])
find_startup = alt.theirs(pairs, 3) / 1e6
cp_startup = alt.theirs(pairs, 4) / 1e6
for files, i in ((10000, 0), (100000, 1)):
    print(f"thumb_scan_{files}: ours/theirs = {alt.ratio(pairs, i, i):.3f} "
          f"(s: ours {alt.ours(pairs, i):.4f}, find -printf {alt.theirs(pairs, i):.4f} with its "
          f"start-up of {find_startup:.1f} ms taken off; {alt.note(pairs)})")
for name, i in (("merge", 2), ("split", 3)):
    print(f"thumb_cache_{name}_10000: ours/theirs = {alt.ratio(pairs, i, 2):.3f} "
          f"(s: ours {alt.ours(pairs, i):.4f}, cp {alt.theirs(pairs, 2):.4f} with its start-up of "
          f"{cp_startup:.1f} ms taken off; {alt.ours(pairs, 4) / 2**20:.1f} MiB; {alt.note(pairs)})")
PY

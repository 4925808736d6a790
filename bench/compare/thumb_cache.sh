#!/usr/bin/env bash
# The folder scan beside find on the same flat folders (10,000 and 100,000
# files), and merging and splitting a 10,000-entry thumbnail cache file beside
# a plain cp of that file (the floor: reading and writing its bytes once).
# The tools' start-up (on an empty folder and a one-line file) is taken off.
set -euo pipefail
: "${PICROVA_BENCH:?}"
. "$(dirname "$0")/../compare_common.sh"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/thumb_cache.json"

"$PICROVA_BENCH" --benchmark_filter='^BM_(ScanFolderFiles|ThumbCache)' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

root="$work/thumbcache"
for f in "$root/scan_10000" "$root/scan_100000" "$root/merge/picrovai.dat"; do
  [ -e "$f" ] || { echo "thumb_cache: $f was not made" >&2; exit 1; }
done

make_tiny_inputs "$work/thumb_cache_tiny"
find_startup=$(startup_ns find "$work/thumb_cache_tiny/tiny_folder" -maxdepth 1 -printf '%s %T@ %p\n')
cp_startup=$(startup_ns cp "$work/thumb_cache_tiny/tiny.txt" "$work/thumb_cache_tiny/copy.txt")

find_10k=$(minus_startup "$(best_of_three find "$root/scan_10000" -maxdepth 1 -printf '%s %T@ %p\n')" "$find_startup")
find_100k=$(minus_startup "$(best_of_three find "$root/scan_100000" -maxdepth 1 -printf '%s %T@ %p\n')" "$find_startup")
copy="$work/thumb_cache_copy.dat"
cp_s=$(minus_startup "$(best_of_three cp "$root/merge/picrovai.dat" "$copy")" "$cp_startup")
rm -f "$copy"

"$PYTHON" - "$json" "$find_10k" "$find_100k" "$cp_s" "$find_startup" "$cp_startup" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
find_10k, find_100k, cp_s = (float(v) for v in sys.argv[2:5])
find_startup_ms, cp_startup_ms = (float(v) / 1e6 for v in sys.argv[5:7])

def seconds(run):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
    return run["real_time"] * scale

for files, theirs in ((10000, find_10k), (100000, find_100k)):
    ours = seconds(runs[f"BM_ScanFolderFiles/{files}/real_time"])
    print(f"thumb_scan_{files}: ours/theirs = {ours / theirs:.3f} "
          f"(s: ours {ours:.4f}, find -printf {theirs:.4f} with its start-up of "
          f"{find_startup_ms:.1f} ms taken off)")
for name, key in (("merge", "BM_ThumbCacheMerge/real_time"), ("split", "BM_ThumbCacheSplit/real_time")):
    run = runs[key]
    ours = seconds(run)
    print(f"thumb_cache_{name}_10000: ours/theirs = {ours / cp_s:.3f} "
          f"(s: ours {ours:.4f}, cp {cp_s:.4f} with its start-up of {cp_startup_ms:.1f} ms "
          f"taken off; {run['file_bytes'] / 2**20:.1f} MiB)")
PY

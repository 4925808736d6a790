#!/usr/bin/env bash
# Opening a folder of generated camera-like photos (1600 x 1200, noisy; 2,000
# of them, or PICROVA_FOLDER_OPEN_PHOTOS) in the thumbnail grid, from the fill
# request until every thumbnail is in the grid's buffer: cold (no
# "picrovai.dat", every thumbnail built) beside vipsthumbnail -s 100 of the
# same files in one run, and warm (the cache file merged) beside the same
# vipsthumbnail time, which is what a viewer without a cache pays each time.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"

if ! command -v vipsthumbnail >/dev/null; then
  echo "folder_open: vipsthumbnail is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/folder_open.json"

"$PICROVA_BENCH" --benchmark_filter='^BM_FolderOpen(Cold|Warm)' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

count=${PICROVA_FOLDER_OPEN_PHOTOS:-2000}
photos=("$work/folderopen/photos_$count"/IMG_*.jpg)
if [ ! -e "${photos[0]}" ]; then
  echo "folder_open: the benchmark wrote no photos, comparison skipped"
  exit 1
fi
out=$(mktemp -d "$work/folder_open_vips-XXXXXX")

# best_of_three: the shortest of three wall-clock runs, in seconds.
. "$(dirname "$0")/../compare_common.sh"
vips_s=$(best_of_three vipsthumbnail -s 100 -o "$out/%s.jpg" "${photos[@]}")
rm -rf "$out"

python3 - "$json" "$vips_s" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
vips = float(sys.argv[2])

def seconds(run):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
    return run["real_time"] * scale

for case in ("Cold", "Warm"):
    run = next((r for n, r in runs.items() if n.startswith(f"BM_FolderOpen{case}")), None)
    if run is None or run.get("error_occurred"):
        print(f"folder_open_{case.lower()}: no result ({run.get('error_message', '') if run else 'not run'})")
        continue
    ours = seconds(run)
    print(f"folder_open_{case.lower()}: ours/theirs = {ours / vips:.3f} "
          f"(s: ours {ours:.3f}, vipsthumbnail -s 100 {vips:.3f}; "
          f"{int(run['photos'])} photos of {int(run['width'])} x {int(run['height'])}, "
          f"{run['mean_file_bytes'] / 1024:.0f} KiB each)")
PY

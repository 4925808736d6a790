#!/usr/bin/env bash
# Opening a folder of generated camera-like photos (1600 x 1200, noisy; 2,000
# of them, or PICROVA_FOLDER_OPEN_PHOTOS) in the thumbnail grid:
#   cold (no "picrovai.dat", every thumbnail built on one thread, progressive
#   JPEGs of quality 85 in a 100 x 100 box) beside vipsthumbnail -s 100 of the
#   same files in one run, on one thread, writing progressive JPEGs of quality
#   85; its start-up (on a tiny JPEG) is taken off;
#   warm (the cache file read, nothing built) in milliseconds and as a ratio
#   to the listing alone of the same folder: no public tool reads our cache.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v vipsthumbnail >/dev/null; then
  echo "folder_open: vipsthumbnail is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/folder_open.json"

# One thread on either side here; bench/compare/cold_folder.sh puts both on
# every core.
PICROVA_THUMB_WORKERS=1 "$PICROVA_BENCH" --benchmark_filter='^BM_FolderOpen(Cold|Warm)' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

count=${PICROVA_FOLDER_OPEN_PHOTOS:-2000}
photos=("$work/folderopen/photos_$count"/IMG_*.jpg)
if [ ! -e "${photos[0]}" ]; then
  echo "folder_open: the benchmark wrote no photos, comparison skipped"
  exit 1
fi
out=$(mktemp -d "$work/folder_open_vips-XXXXXX")
make_tiny_inputs "$out"

export VIPS_CONCURRENCY=1
startup=$(startup_ns vipsthumbnail -s 100 -o "$out/%s_tiny.jpg[Q=85,interlace]" "$out/tiny.jpg")
vips_s=$(minus_startup "$(best_of_three vipsthumbnail -s 100 -o "$out/%s.jpg[Q=85,interlace]" "${photos[@]}")" "$startup")
rm -rf "$out"

"$PYTHON" - "$json" "$vips_s" "$startup" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
vips = float(sys.argv[2])
startup_ms = float(sys.argv[3]) / 1e6

def seconds(run):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
    return run["real_time"] * scale

def find(case):
    run = next((r for n, r in runs.items() if n.startswith(f"BM_FolderOpen{case}")), None)
    if run is None or run.get("error_occurred"):
        print(f"folder_open_{case.lower()}: no result ({run.get('error_message', '') if run else 'not run'})")
        sys.exit(1)
    return run

cold = find("Cold")
ours = seconds(cold)
print(f"folder_open_cold: ours/theirs = {ours / vips:.3f} "
      f"(s: ours {ours:.3f}, vipsthumbnail -s 100 {vips:.3f} with its start-up of "
      f"{startup_ms:.1f} ms taken off; {int(cold['photos'])} photos of "
      f"{int(cold['width'])} x {int(cold['height'])}, {cold['mean_file_bytes'] / 1024:.0f} KiB each)")
warm = find("Warm")
print(f"folder_open_warm: {warm['open_ms']:.1f} ms, ours/listing = {warm['ratio']:.3f} "
      f"(listing alone {warm['listing_ms']:.1f} ms; medians of {warm['iterations']} paired runs, "
      f"{int(warm['photos'])} photos)")
PY

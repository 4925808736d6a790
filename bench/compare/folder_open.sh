#!/usr/bin/env bash
# Opening a folder of generated camera-like photos (1600 x 1200, noisy; 2,000
# of them, or PICROVA_FOLDER_OPEN_PHOTOS) in the thumbnail grid:
#   cold (no "picrovai.dat", every thumbnail built on one thread, progressive
#   JPEGs of quality 85 in a 100 x 100 box) beside vipsthumbnail -s 100 of the
#   same files in one run, on one thread, writing progressive JPEGs of quality
#   85; its start-up (on a tiny JPEG) is taken off; in pairs whose first
#   side alternates;
#   warm (the cache file read, nothing built) in milliseconds and as a ratio
#   to the listing alone of the same folder: no public tool reads our cache.
# Ours runs as a user who has finished the set-up.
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
use_setup_profile folder-open

count=${PICROVA_FOLDER_OPEN_PHOTOS:-2000}
# One thread on either side here; bench/compare/cold_folder.sh puts both on
# every core. A first run writes the photos and times the warm open (its
# own pairs with the listing alone, the first of each alternating).
PICROVA_THUMB_WORKERS=1 "$PICROVA_BENCH" --benchmark_filter='^BM_FolderOpen(Cold|Warm)' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

photos=("$work/folderopen/photos_$count"/IMG_*.jpg)
if [ ! -e "${photos[0]}" ]; then
  echo "folder_open: the benchmark wrote no photos, comparison skipped"
  exit 1
fi
out=$(mktemp -d "$work/folder_open_vips-XXXXXX")
make_tiny_inputs "$out"

export VIPS_CONCURRENCY=1
# The cold open's seconds, alone in a process of the benchmark program.
cold_ours() {
  PICROVA_THUMB_WORKERS=1 our_figures '^BM_FolderOpenCold' BM_FolderOpenCold
}
# vipsthumbnail's seconds over the folder less its start-up, and that
# start-up, both taken in the pair.
cold_vips() {
  local startup full
  startup=$(startup_ns vipsthumbnail -s 100 -o "$out/%s_tiny.jpg[Q=85,interlace]" "$out/tiny.jpg")
  full=$(wall_ns vipsthumbnail -s 100 -o "$out/%s.jpg[Q=85,interlace]" "${photos[@]}") || return 1
  peer_less_startup "$full" "$startup"
}
cold=$(alternated_pairs "${FOLDER_OPEN_PAIRS:-3}" cold_ours cold_vips)
rm -rf "$out"

"$PYTHON" - "$json" "$cold" <<'PY'
import json, sys
import alternated as alt
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
pairs = alt.read(sys.argv[2])

def find(case):
    run = next((r for n, r in runs.items() if n.startswith(f"BM_FolderOpen{case}")), None)
    if run is None or run.get("error_occurred"):
        print(f"folder_open_{case.lower()}: no result ({run.get('error_message', '') if run else 'not run'})")
        sys.exit(1)
    return run

cold = find("Cold")
print(f"folder_open_cold: ours/theirs = {alt.ratio(pairs):.3f} "
      f"(s: ours {alt.ours(pairs):.3f}, vipsthumbnail -s 100 {alt.theirs(pairs):.3f} with its "
      f"start-up of {alt.theirs(pairs, 1) / 1e6:.1f} ms taken off; {alt.note(pairs)}; "
      f"{int(cold['photos'])} photos of "
      f"{int(cold['width'])} x {int(cold['height'])}, {cold['mean_file_bytes'] / 1024:.0f} KiB each)")
warm = find("Warm")
print(f"folder_open_warm: {warm['open_ms']:.1f} ms, ours/listing = {warm['ratio']:.3f} "
      f"(listing alone {warm['listing_ms']:.1f} ms; medians of {warm['iterations']} paired runs "
      f"whose first side alternates, {int(warm['photos'])} photos)")
PY

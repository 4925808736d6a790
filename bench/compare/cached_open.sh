#!/usr/bin/env bash
# Opening a folder whose thumbnails are all cached, from the folder request
# until the first paint that shows every visible cell's thumbnail, for 100,
# 1,000 and 10,000 images, in the program's main window and in a grid
# standing alone: milliseconds, and the ratio to the listing alone of the
# same folder (the floor; no public tool reads our cache file). The
# benchmarks pair each open with a listing; the figures are the medians.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/cached_open.json"

"$PICROVA_BENCH" --benchmark_filter='^BM_CachedOpen(FirstPaint|MainWindow)/' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

"$PYTHON" - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
status = 0
for bench, label in (("MainWindow", "window"), ("FirstPaint", "grid")):
    for images in (100, 1000, 10000):
        run = next((r for r in runs if r["name"].startswith(f"BM_CachedOpen{bench}/{images}/")), None)
        name = f"cached_open_{label}_{images}"
        if run is None or run.get("error_occurred"):
            print(f"{name}: no result ({run.get('error_message', '') if run else 'not run'})")
            status = 1
            continue
        print(f"{name}: {run['open_ms']:.1f} ms, ours/listing = {run['ratio']:.3f} "
              f"(listing alone {run['listing_ms']:.1f} ms; {int(run['cells'])} cells on screen, "
              f"cache file {run['cache_bytes'] / 2**20:.1f} MiB; medians of {run['iterations']} pairs)")
sys.exit(status)
PY

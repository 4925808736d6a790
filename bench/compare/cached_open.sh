#!/usr/bin/env bash
# Opening a folder whose thumbnails are all cached, from the folder request
# until the first paint that shows every visible cell's thumbnail, for 100,
# 1,000 and 10,000 images, in the program's main window at 1920 x 1080 (a
# line for each layout, with its display mode, cells and viewport) and in a
# grid standing alone: milliseconds, and the ratio to the listing alone of the
# same folder (the floor; no public tool reads our cache file). The
# benchmarks pair each open with a listing, the first of a pair
# alternating; the figures are the medians. The window runs as a user who
# has finished the set-up with its defaults.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/cached_open.json"
use_setup_profile cached-open

"$PICROVA_BENCH" --benchmark_filter='^BM_CachedOpen(FirstPaint|MainWindow)/' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

"$PYTHON" - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
status = 0
layouts = {2: "grid in the left pane", 3: "grid in the large pane"}
# Every run its own line: the window's once per layout and folder size.
for bench, label in (("MainWindow", "window"), ("FirstPaint", "grid")):
    mine = [r for r in runs if r["name"].startswith(f"BM_CachedOpen{bench}/")]
    if not mine:
        print(f"cached_open_{label}: no result (not run)")
        status = 1
    for run in mine:
        images = int(run["name"].split("/")[1])
        name = f"cached_open_{label}_{images}"
        if bench == "MainWindow":
            mode = int(run["name"].split("/")[2])
            name += f" (display mode {mode}, {layouts.get(mode, 'unknown layout')})"
        if run.get("error_occurred"):
            print(f"{name}: no result ({run.get('error_message', '')})")
            status = 1
            continue
        screen = f"{int(run['cells'])} cells on screen"
        if "viewport_width" in run:
            screen += (f" in a {int(run['viewport_width'])}x{int(run['viewport_height'])} "
                       "viewport of a 1920x1080 window")
        print(f"{name}: {run['open_ms']:.1f} ms, ours/listing = {run['ratio']:.3f} "
              f"(listing alone {run['listing_ms']:.1f} ms; {screen}, "
              f"cache file {run['cache_bytes'] / 2**20:.1f} MiB; medians of {run['iterations']} pairs whose first side alternates)")
sys.exit(status)
PY

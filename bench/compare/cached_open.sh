#!/usr/bin/env bash
# Opening a folder whose thumbnails are all cached, from the folder request
# until the first paint that shows every visible cell's thumbnail, for 100,
# 1,000 and 10,000 images: milliseconds, and the ratio to the listing alone
# of the same folder (the floor; no public tool reads our cache file). The
# benchmark pairs each open with a listing; the figures are the medians.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/cached_open.json"

"$PICROVA_BENCH" --benchmark_filter='^BM_CachedOpenFirstPaint/' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

"$PYTHON" - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
status = 0
for images in (100, 1000, 10000):
    run = next((r for r in runs if r["name"].startswith(f"BM_CachedOpenFirstPaint/{images}/")), None)
    if run is None or run.get("error_occurred"):
        print(f"cached_open_{images}: no result ({run.get('error_message', '') if run else 'not run'})")
        status = 1
        continue
    print(f"cached_open_{images}: {run['open_ms']:.1f} ms, ours/listing = {run['ratio']:.3f} "
          f"(listing alone {run['listing_ms']:.1f} ms; {int(run['cells'])} cells on screen, "
          f"cache file {run['cache_bytes'] / 2**20:.1f} MiB; medians of {run['iterations']} pairs)")
sys.exit(status)
PY

#!/usr/bin/env bash
# Opening a folder of 100 files whose cache file is damaged: its directory
# counts 4.8 million records of names not in the folder (about 10 MB). The
# folder request until the grid is filled, in milliseconds, and the ratio to
# the open of the same folder without a cache file (the floor; no public
# tool reads our cache file). Medians of paired opens, the first of a pair
# alternating, as a user who has finished the set-up.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/crowded_cache.json"
use_setup_profile crowded-cache

"$PICROVA_BENCH" --benchmark_filter='^BM_CrowdedCacheOpen' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

"$PYTHON" - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
run = next((r for r in runs if r["name"].startswith("BM_CrowdedCacheOpen")), None)
if run is None or run.get("error_occurred"):
    print(f"crowded_cache: no result ({run.get('error_message', '') if run else 'not run'})")
    sys.exit(1)
print(f"crowded_cache: {run['open_ms']:.1f} ms, ours/no-cache = {run['ratio']:.3f} "
      f"(without a cache file {run['plain_ms']:.1f} ms; cache file "
      f"{run['cache_bytes'] / 2**20:.1f} MiB; medians of {run['iterations']} pairs whose first side alternates)")
PY

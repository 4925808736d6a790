#!/usr/bin/env bash
# The duplicates search (listing with sub-folders and the search with
# CompareFiles, warm) over the generated tree of bench/duplicates_bench.cpp,
# beside jdupes -r and fdupes -r -q on the same tree in this run, as ratios
# of wall time. The peers' process start (their time on an empty folder) is
# taken off their times, as ours runs inside the benchmark program. Fails
# when the groups of identical files differ: our pairs joined into groups
# must equal theirs.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"

for tool in jdupes fdupes; do
  if ! command -v "$tool" >/dev/null; then
    echo "duplicates: $tool is not installed (bench/debian-packages.txt), comparison skipped"
    exit 0
  fi
done

work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/duplicates.json"

"$PICROVA_BENCH" --benchmark_filter='^BM_DuplicatesSearch' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

tree="$work/duplicates/tree"
pairs="$work/duplicates/ours_pairs.txt"
if [ ! -d "$tree" ] || [ ! -f "$pairs" ]; then
  echo "duplicates: the benchmark wrote no tree or no pairs, comparison skipped"
  exit 1
fi
empty=$(mktemp -d "$work/duplicates_empty-XXXXXX")

# best_of_three: the shortest of three wall-clock runs, in seconds.
. "$(dirname "$0")/../compare_common.sh"
jdupes -r "$tree" >"$work/duplicates/jdupes.txt" 2>/dev/null || true
fdupes -r -q "$tree" >"$work/duplicates/fdupes.txt" 2>/dev/null || true
jdupes_s=$(best_of_three jdupes -r "$tree")
fdupes_s=$(best_of_three fdupes -r -q "$tree")
jdupes_start=$(best_of_three jdupes -r "$empty" 2>/dev/null)
fdupes_start=$(best_of_three fdupes -r -q "$empty" 2>/dev/null)
rmdir "$empty"

python3 - "$json" "$pairs" "$work/duplicates" "$jdupes_s" "$jdupes_start" "$fdupes_s" "$fdupes_start" <<'PY'
import json, os, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
run = next((r for r in runs if r["name"].startswith("BM_DuplicatesSearch")), None)
if run is None or run.get("error_occurred"):
    print(f"duplicates: no result ({run.get('error_message', '') if run else 'not run'})")
    sys.exit(1)
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
ours = run["real_time"] * scale

# Our pairs joined into groups of identical files.
parent = {}
def find(x):
    parent.setdefault(x, x)
    while parent[x] != x:
        parent[x] = parent[parent[x]]
        x = parent[x]
    return x
lines = open(sys.argv[2], encoding="utf-8").read().splitlines()
for a, b in zip(lines[0::2], lines[1::2]):
    parent[find(a)] = find(b)
groups = {}
for name in list(parent):
    groups.setdefault(find(name), set()).add(os.path.normpath(name))
ours_groups = {frozenset(g) for g in groups.values()}

def peer_groups(path):
    found, group = set(), set()
    for line in open(path, encoding="utf-8").read().splitlines() + [""]:
        if line.strip():
            group.add(os.path.normpath(line.strip()))
        elif group:
            found.add(frozenset(group))
            group = set()
    return found

folder = sys.argv[3]
status = 0
for tool, total, start in (("jdupes -r", float(sys.argv[4]), float(sys.argv[5])),
                           ("fdupes -r -q", float(sys.argv[6]), float(sys.argv[7]))):
    theirs = peer_groups(os.path.join(folder, tool.split()[0] + ".txt"))
    if theirs != ours_groups:
        print(f"duplicates: ours and {tool} disagree: {len(ours_groups ^ theirs)} groups differ", file=sys.stderr)
        for g in list(ours_groups ^ theirs)[:5]:
            print("  ", sorted(g), file=sys.stderr)
        status = 1
        continue
    work = total - start
    if work <= 0:
        print(f"duplicates: {tool} took no time once its start was taken off", file=sys.stderr)
        status = 1
        continue
    print(f"duplicates vs {tool}: ours/theirs = {ours / work:.3f} "
          f"(s: ours {ours:.3f}, {tool} {work:.3f} after its start of {start:.3f}; "
          f"{int(run['files'])} files, {run['tree_mib']:.0f} MiB, {int(run['pairs'])} pairs in "
          f"{len(ours_groups)} groups; same groups found)")
sys.exit(status)
PY

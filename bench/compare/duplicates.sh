#!/usr/bin/env bash
# The duplicates search (listing with sub-folders and the search with
# CompareFiles, warm) over the generated tree of 2,000 files of
# bench/duplicates_bench.cpp, beside jdupes -r on the same tree in this run,
# once as the machine is and once beside stress-ng keeping every core busy,
# and beside fdupes -r -q. Ours runs inside the benchmark program, so a
# peer's start-up (the same command on an empty folder) is taken off its
# time and neither side counts a start. Both sides are processor time (user
# and system), in five pairs of runs whose first side alternates; printed is
# the median of the pairs' ratios with that pair's times. Ours runs as a
# user who has finished the set-up. Fails when the groups
# of identical files differ: our pairs (each file with its group's first)
# joined into groups must equal those of jdupes -r and fdupes -r -q.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

for tool in jdupes fdupes; do
  if ! command -v "$tool" >/dev/null; then
    echo "duplicates: $tool is not installed (bench/debian-packages.txt), comparison skipped"
    exit 0
  fi
done

work=$(mktemp -d "${PICROVA_BENCH_WORK:-${TMPDIR:-/tmp}}/duplicates-XXXXXX")
trap 'rm -rf "$work"' EXIT
export PICROVA_BENCH_WORK="$work"
use_setup_profile duplicates

# An untimed run that writes the tree and our pairs, and brings the files
# into the page cache for both sides.
json="$work/duplicates.json"
"$PICROVA_BENCH" --benchmark_filter='^BM_DuplicatesSearch/' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1

tree="$work/duplicates/tree"
pairs="$work/duplicates/ours_pairs.txt"
if [ ! -d "$tree" ] || [ ! -f "$pairs" ]; then
  echo "duplicates: the benchmark wrote no tree or no pairs, comparison skipped"
  exit 1
fi
jdupes -r "$tree" >"$work/duplicates/jdupes.txt" 2>/dev/null || true
fdupes -r -q "$tree" >"$work/duplicates/fdupes.txt" 2>/dev/null || true

$PYTHON - "$json" "$pairs" "$work/duplicates" <<'PY'
import json, os, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
run = next((r for r in runs if r["name"].startswith("BM_DuplicatesSearch")), None)
if run is None or run.get("error_occurred"):
    print(f"duplicates: no result ({run.get('error_message', '') if run else 'not run'})")
    sys.exit(1)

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
ours = {frozenset(g) for g in groups.values()}

def peer_groups(path):
    found, group = set(), set()
    for line in open(path, encoding="utf-8").read().splitlines() + [""]:
        if line.strip():
            group.add(os.path.normpath(line.strip()))
        elif group:
            found.add(frozenset(group))
            group = set()
    return found

status = 0
for tool in ("jdupes", "fdupes"):
    theirs = peer_groups(os.path.join(sys.argv[3], tool + ".txt"))
    if theirs != ours:
        print(f"duplicates: ours and {tool} disagree: {len(ours ^ theirs)} groups differ", file=sys.stderr)
        for g in list(ours ^ theirs)[:5]:
            print("  ", sorted(g), file=sys.stderr)
        status = 1
if status == 0:
    print(f"duplicates_groups: {int(run['files'])} files, {run['tree_mib']:.0f} MiB, "
          f"{int(run['pairs'])} pairs in {len(ours)} groups of "
          f"{sum(len(g) for g in ours)} files (each file with its group's first); "
          f"the same groups as jdupes -r and fdupes -r -q")
sys.exit(status)
PY

empty=$(mktemp -d "$work/empty-XXXXXX")
# A peer's search of the tree (its command given), less its start-up on the
# empty folder: processor nanoseconds and the start-up.
peer_search() {
  local startup full
  startup=$(cpu_ns_per_run 7 "$@" "$empty")
  full=$(cpu_ns_per_run 1 "$@" "$tree")
  echo $((full - startup)) "$startup"
}

report_pairs "duplicates_2000_files vs jdupes -r" "jdupes -r over the same tree" \
  '^BM_DuplicatesSearch/' BM_DuplicatesSearch peer_search jdupes -r
# In a subshell: a failed pair ends only it, and the load ends with it.
loaded_pairs() { (report_pairs "$@"); }
under_load loaded_pairs "duplicates_2000_files vs jdupes -r, beside stress-ng --cpu $(nproc)" \
  "jdupes -r over the same tree (both sides beside the load)" \
  '^BM_DuplicatesSearch/' BM_DuplicatesSearch peer_search jdupes -r
report_pairs "duplicates_2000_files vs fdupes -r -q" "fdupes -r -q over the same tree" \
  '^BM_DuplicatesSearch/' BM_DuplicatesSearch peer_search fdupes -r -q

#!/usr/bin/env bash
# A new folder of 1,000 camera photos (3000 x 2000, quality 90, an EXIF block;
# PICROVA_COLD_FOLDER_PHOTOS for another count) thumbnailed on every core:
#   our folder open (the navigator's RefreshFolder, the grid at the main
#   window's size, the builder with its workers, the cache file written as
#   closing writes it), a process of its own
#     vs vipsthumbnail -s 100 over the same files with xargs -P $(nproc),
#        progressive JPEGs of quality 85, one thread a process.
# Both sides are whole processes timed from their start, so each pays its
# start-ups. Runs alternate, ours then theirs, so that the load of the machine
# falls on both alike; printed are the median of the pairs' ratios, the median
# wall times, and the cores each side kept busy (processor time over wall
# time).
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v vipsthumbnail >/dev/null; then
  echo "cold_folder: vipsthumbnail is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
count=${PICROVA_COLD_FOLDER_PHOTOS:-1000}
folder="$work/coldfolder/photos_$count"

"$PICROVA_BENCH" --benchmark_filter='^BM_ColdFolderPhotos/' >/dev/null
photos=("$folder"/DSC_*.jpg)
if [ ! -e "${photos[0]}" ]; then
  echo "cold_folder: the benchmark wrote no photos, comparison skipped"
  exit 1
fi
out=$(mktemp -d "$work/cold_folder_vips-XXXXXX")
trap 'rm -rf "$out"' EXIT

cores=$(nproc)
# Four batches a core, so that the last ones do not leave cores idle.
per_process=$(((count + 4 * cores - 1) / (4 * cores)))

"$PYTHON" - "$PICROVA_BENCH" "$folder" "$out" "$cores" "$per_process" "${CPAIRS:-3}" <<'PY'
import glob, json, os, resource, shutil, statistics, subprocess, sys, time

bench, folder, out, cores, per_process, pairs = sys.argv[1:7]
cores, per_process, pairs = int(cores), int(per_process), int(pairs)
photos = sorted(glob.glob(os.path.join(folder, "DSC_*.jpg")))

def timed(argv, **kwargs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, **kwargs)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, done

def ours():
    wall, cpu, done = timed([bench, "--benchmark_filter=^BM_ColdFolderOpen/",
                             "--benchmark_format=json"])
    runs = json.loads(done.stdout)["benchmarks"]
    run = next(r for r in runs if r["name"].startswith("BM_ColdFolderOpen"))
    if done.returncode != 0 or run.get("error_occurred"):
        sys.exit(f"cold_folder: our open failed ({run.get('error_message', '')})")
    return wall, cpu, run

def theirs():
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    env = dict(os.environ, VIPS_CONCURRENCY="1")
    args = "\0".join(photos).encode()
    wall, cpu, done = timed(["xargs", "-0", "-P", str(cores), "-n", str(per_process),
                             "vipsthumbnail", "-s", "100", "-o",
                             os.path.join(out, "%s.jpg[Q=85,interlace]")],
                            input=args, env=env)
    made = len(glob.glob(os.path.join(out, "*.jpg")))
    if done.returncode != 0 or made != len(photos):
        sys.exit(f"cold_folder: vipsthumbnail made {made} of {len(photos)} thumbnails")
    return wall, cpu

# One untimed open first: the files in the page cache for both sides alike.
ours()
rows = []
for _ in range(pairs):
    a_wall, a_cpu, run = ours()
    b_wall, b_cpu = theirs()
    rows.append((a_wall, a_cpu, b_wall, b_cpu, run))
med = statistics.median
ratio = med(a / b for a, _, b, _, _ in rows)
a_wall = med(r[0] for r in rows)
b_wall = med(r[2] for r in rows)
a_cores = med(r[1] / r[0] for r in rows)
b_cores = med(r[3] / r[2] for r in rows)
workers = int(rows[0][4]["workers"])
load = os.getloadavg()[0]
print(f"cold_folder_{len(photos)}_vs_vipsthumbnail_all_cores: ours/theirs = {ratio:.2f} "
      f"(s: ours {a_wall:.2f} on {a_cores:.2f} cores with {workers} workers, "
      f"vipsthumbnail {b_wall:.2f} on {b_cores:.2f} cores with xargs -P {cores}; "
      f"processes timed from their start; medians of {pairs} alternating pairs; "
      f"load {load:.1f} on {cores} cores)")
PY

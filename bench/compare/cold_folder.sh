#!/usr/bin/env bash
# A new folder of 1,000 camera photos (3000 x 2000, quality 90, an EXIF block;
# PICROVA_COLD_FOLDER_PHOTOS for another count) thumbnailed on every core:
#   the program's main window started on the folder, as "picrova <folder>"
#     starts, on a 1920 x 1080 virtual display with a window manager, as a
#     user who has finished the first start's set-up with its defaults
#     (BM_ColdFolderMainWindow: the window's folder tree, file list and grid,
#     the builder with its workers, until every thumbnail is built and the
#     cache file written as closing writes it), a process of its own
#   vs vipsthumbnail -s 100 over the same files with xargs -P $(nproc),
#     progressive JPEGs of quality 85, one thread a process.
# Both sides are whole processes timed from their start, so each pays its
# start-ups. Runs in pairs whose first side alternates, so that the load of
# the machine falls on both alike, once as the machine is and once beside
# stress-ng --cpu $(nproc); printed are the median of the pairs' ratios,
# the median wall times, and the cores each side kept busy (processor time
# over wall time).
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v vipsthumbnail >/dev/null; then
  echo "cold_folder: vipsthumbnail is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi
on_display cold_folder "$@"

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
home=$(setup_profile_copy cold-folder)
out=$(mktemp -d "$work/cold_folder_vips-XXXXXX")
trap 'rm -rf "$out"' EXIT

cores=$(nproc)
# Four batches a core, so that the last ones do not leave cores idle.
per_process=$(((count + 4 * cores - 1) / (4 * cores)))

pairs() {
  "$PYTHON" - "$PICROVA_BENCH" "$folder" "$out" "$cores" "$per_process" "${CPAIRS:-3}" "$home" \
    "$1" <<'PY'
import glob, json, os, resource, shutil, statistics, subprocess, sys, time

bench, folder, out, cores, per_process, pairs, home, suffix = sys.argv[1:9]
cores, per_process, pairs = int(cores), int(per_process), int(pairs)
photos = sorted(glob.glob(os.path.join(folder, "DSC_*.jpg")))
runtime = home + ".runtime"

def timed(argv, **kwargs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, **kwargs)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, done

def ours():
    shutil.rmtree(runtime, ignore_errors=True)
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config",
               XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache",
               XDG_RUNTIME_DIR=runtime, PICROVA_BENCH_HOME=home, QT_QPA_PLATFORM="xcb")
    wall, cpu, done = timed([bench, "--benchmark_filter=^BM_ColdFolderMainWindow/",
                             "--benchmark_format=json"], env=env)
    runs = json.loads(done.stdout)["benchmarks"]
    run = next(r for r in runs if r["name"].startswith("BM_ColdFolderMainWindow"))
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

# One untimed run of each first: the files in the page cache for both sides
# alike, the window's profile past its first open.
ours()
theirs()
rows = []
for pair in range(pairs):
    if pair % 2 == 0:
        a_wall, a_cpu, run = ours()
        b_wall, b_cpu = theirs()
    else:
        b_wall, b_cpu = theirs()
        a_wall, a_cpu, run = ours()
    rows.append((a_wall, a_cpu, b_wall, b_cpu, run))
med = statistics.median
ratio = med(a / b for a, _, b, _, _ in rows)
a_wall = med(r[0] for r in rows)
b_wall = med(r[2] for r in rows)
a_cores = med(r[1] / r[0] for r in rows)
b_cores = med(r[3] / r[2] for r in rows)
window = med(r[4]["window_ms"] for r in rows) / 1e3
workers = int(rows[0][4]["workers"])
load = os.getloadavg()[0]
print(f"cold_folder_{len(photos)}_in_the_main_window_vs_vipsthumbnail_all_cores{suffix}: "
      f"ours/theirs = {ratio:.2f} "
      f"(s: ours {a_wall:.2f} on {a_cores:.2f} cores with {workers} workers, its window "
      f"started in {window:.2f}, vipsthumbnail {b_wall:.2f} on {b_cores:.2f} cores with "
      f"xargs -P {cores}; processes timed from their start, ours as a user after the set-up "
      f"with its defaults; medians of {pairs} pairs whose first side alternates; "
      f"load {load:.1f} on {cores} cores)")
PY
}

pairs ""
under_load pairs ", beside stress-ng --cpu $cores"

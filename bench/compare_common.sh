# Shared by the scripts in bench/compare/ (sourced, not run on its own).
#
# Our side is timed inside the benchmark program, without its process start;
# where the peer is a command, its start-up (the same command on a tiny
# input) is measured in the same run and taken off, and the printed line says
# so.

here_common=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here_common/setup_profile.sh"

# The Python that bench/debian-packages.txt installs the peers' modules for;
# the scripts' summaries import alternated.py from bench/compare.
PYTHON=/usr/bin/python3
export PYTHONPATH="$here_common/compare${PYTHONPATH:+:$PYTHONPATH}"

# Ends the calling script with a line saying it was skipped when one of the
# commands after NAME is not installed (bench/debian-packages.txt,
# deps/debian-packages.txt).
require_tools() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$name: $tool is not installed (bench/debian-packages.txt, deps/debian-packages.txt), comparison skipped"
      exit 0
    fi
  done
}
# ImageMagick's own convert, not a wrapper of that name earlier on the PATH.
IM_CONVERT=$(command -v convert-im6.q16 || echo /usr/bin/convert)
IM_MONTAGE=$(command -v montage-im6.q16 || echo /usr/bin/montage)

# Nanoseconds of the shortest of N runs of a command, its output dropped;
# the shortest is the one least disturbed by the rest of the machine.
best_ns() {
  local runs=$1 best="" start t
  shift
  for ((run = 0; run < runs; run++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t=$(($(date +%s%N) - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

# The shortest wall time of three runs of a command, in seconds.
best_of_three() {
  awk -v ns="$(best_ns 3 "$@")" 'BEGIN { printf "%.9f\n", ns / 1e9 }'
}

# A command's start-up in nanoseconds: the shortest of seven runs of it on a
# tiny input (the caller's arguments name that input).
startup_ns() {
  best_ns 7 "$@"
}

# Seconds less a start-up in nanoseconds. Fails when nothing is left: the
# peer's work was lost in its start-up, and a ratio against a floor would
# print a number that measured nothing.
minus_startup() {
  awk -v s="$1" -v ns="$2" 'BEGIN {
    t = s - ns / 1e9
    if (t <= 0) {
      printf "the peer took %.6f s, no more than its start-up of %.6f s\n", s, ns / 1e9 > "/dev/stderr"
      exit 1
    }
    printf "%.9f\n", t
  }'
}

# A peer's seconds less its start-up, both given in nanoseconds, and that
# start-up in nanoseconds: "seconds start-up". Fails, as minus_startup
# does, when nothing is left.
peer_less_startup() {
  local seconds
  seconds=$(minus_startup "$(awk -v ns="$1" 'BEGIN { printf "%.9f\n", ns / 1e9 }')" "$2") || return 1
  echo "$seconds $2"
}

# Tiny inputs for the start-up runs, made in the given folder: a 1 x 1 PPM,
# a JPEG of it (with cjpeg when it is there), a one-line text and an empty
# folder.
make_tiny_inputs() {
  local dir=$1
  mkdir -p "$dir/tiny_folder"
  printf 'P6\n1 1\n255\n\200\200\200' >"$dir/tiny.ppm"
  printf 'tiny\n' >"$dir/tiny.txt"
  if command -v cjpeg >/dev/null; then
    cjpeg -outfile "$dir/tiny.jpg" "$dir/tiny.ppm"
  fi
}

# Our side as the benchmark program timed it: nanoseconds per iteration of one
# benchmark from its CSV output in $csv (a name may carry its "/min_time:..."
# suffix), wall time (column 3) or, given 4, processor time.
ours() {
  awk -F, -v name="\"$1" -v col="${2:-3}" '
    $1 == name "\"" || index($1, name "/min_time:") == 1 {
      f = ($5 == "ns") ? 1 : ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : 1e9
      printf "%.0f\n", $col * f
    }' <<<"$csv"
}

# Processor nanoseconds (user and system) per run of a command run RUNS
# times in a row, the best of three rounds; a run that fails still counts.
# Processor time, as our side's is taken: on a shared machine the wall time
# says more about the neighbours than about the work.
cpu_ns_per_run() {
  local runs=$1 best="" t i
  shift
  for _ in 1 2 3; do
    t=$( { TIMEFORMAT='%3U %3S'; time (
      for ((i = 0; i < runs; i++)); do
        "$@" >/dev/null 2>&1 || true
      done
    ); } 2>&1 | awk -v n="$runs" '{ printf "%.0f\n", ($1 + $2) * 1e9 / n }')
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

# Five pairs of runs of our benchmark and the peer, each pair in the same
# stretch of time so that the machine's load falls on both alike, and which
# side goes first alternating from pair to pair (ours in the first, third
# and fifth). In a pair, our benchmark NAME runs alone in a process of the
# benchmark program (FILTER picks it), which times it without a process
# start, in processor time; the remaining arguments are a command that
# prints the peer's processor nanoseconds for the same work with its
# start-up taken off, and that start-up. Prints the pair of the median
# ratio: "ratio ours theirs start-up".
paired_cpu_ratio() {
  local filter=$1 name=$2 csv a theirs startup rows=() pair
  shift 2
  # Sets csv and a, the processor nanoseconds of our side.
  paired_ours_cpu_ns() {
    csv=$("$PICROVA_BENCH" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null)
    a=$(ours "$name" 4)
  }
  for pair in 0 1 2 3 4; do
    if ((pair % 2 == 0)); then
      paired_ours_cpu_ns
      read -r theirs startup < <("$@")
    else
      read -r theirs startup < <("$@")
      paired_ours_cpu_ns
    fi
    if [ -z "$a" ] || [ -z "$theirs" ]; then
      echo "no result from $name or its peer" >&2
      return 1
    fi
    if ! awk -v b="$theirs" 'BEGIN { exit !(b > 0) }'; then
      echo "the peer of $name took no time once its start-up was taken off ($theirs ns)" >&2
      return 1
    fi
    rows+=("$(awk -v a="$a" -v b="$theirs" -v s="$startup" \
      'BEGIN { printf "%.4f %.0f %.0f %.0f\n", a / b, a, b, s }')")
  done
  printf '%s\n' "${rows[@]}" | sort -n | sed -n 3p
}

# PAIRS pairs of runs of two commands (shell functions, say), OURS and
# THEIRS, each of which prints its side's figures as one line of numbers.
# Which side runs first alternates from pair to pair (ours in the first),
# so that a load that comes or goes while they run falls on both alike.
# Prints a line a pair: our figures, "|", theirs. Fails when a side does.
alternated_pairs() {
  local pairs=$1 ours_side=$2 theirs_side=$3 pair a b
  for ((pair = 0; pair < pairs; pair++)); do
    if ((pair % 2 == 0)); then
      a=$("$ours_side") || return 1
      b=$("$theirs_side") || return 1
    else
      b=$("$theirs_side") || return 1
      a=$("$ours_side") || return 1
    fi
    if [ -z "$a" ] || [ -z "$b" ]; then
      echo "a pair of $ours_side and $theirs_side brought no figures" >&2
      return 1
    fi
    echo "$a | $b"
  done
}

# The medians of alternated_pairs' lines (on standard input) where each
# side printed one figure: "ratio ours theirs pairs", the ratio being the
# median of the pairs' ratios. Fails when a peer's figure is not above 0.
pair_medians() {
  "$PYTHON" -c '
import sys
import alternated as alt
pairs = alt.read(sys.stdin.read())
if not pairs or any(b[0] <= 0 for _, b in pairs):
    sys.exit("a peer took no time in a pair")
print(f"{alt.ratio(pairs):.6g} {alt.ours(pairs):.6g} {alt.theirs(pairs):.6g} {len(pairs)}")
'
}

# Nanoseconds of one run of a command, its output dropped; a run that
# fails fails.
wall_ns() {
  local start
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || return 1
  echo $(($(date +%s%N) - start))
}

now() { date +%s%N; }

# Nanoseconds per run of a command, over the given number of runs.
theirs() {
  local runs=$1
  shift
  local start
  start=$(now)
  for ((i = 0; i < runs; i++)); do
    "$@" >/dev/null 2>&1 || true
  done
  echo $((($(now) - start) / runs))
}

# The line of a paired comparison: NAME, what the peer did (its start-up is
# said after it), then paired_cpu_ratio's arguments. Ends the script when a
# pair brought no result.
report_pairs() {
  local name=$1 what=$2 pair
  shift 2
  pair=$(paired_cpu_ratio "$@") || {
    echo "$name: no result from the benchmark or its peer"
    exit 1
  }
  awk -v name="$name" -v what="$what" -v m="$pair" 'BEGIN {
    split(m, r, " ")
    printf "%s: ours/theirs = %.3f (median of 5 pairs whose first side alternates; its pair: CPU %.1f ms / %.1f ms, %s less its start-up of %.1f ms)\n",
      name, r[1], r[2] / 1e6, r[3] / 1e6, what, r[4] / 1e6
  }'
}

# Runs a command while stress-ng keeps every core busy, as on a shared
# machine; the load ends with the command (also when it fails) and the
# command's status is returned.
under_load() {
  if ! command -v stress-ng >/dev/null; then
    echo "stress-ng is not installed (bench/debian-packages.txt)" >&2
    return 1
  fi
  stress-ng --cpu "$(nproc)" --quiet &
  local load=$! status=0
  "$@" || status=$?
  kill "$load" 2>/dev/null || true
  wait "$load" 2>/dev/null || true
  return "$status"
}

# Without a display, runs the calling script again under a virtual one of
# 1920 x 1080 with a window manager (openbox) as on a desktop: it places,
# decorates and activates the windows. NAME names the script in the line
# that says it was skipped for want of Xvfb.
on_display() {
  local name=$1
  shift
  if [ -z "${DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null || ! command -v openbox >/dev/null; then
      echo "$name: no display, and no xvfb-run or openbox (deps/debian-packages.txt), comparison skipped"
      exit 0
    fi
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" env PICROVA_BENCH_WM=1 bash "$0" "$@"
  fi
  if [ -n "${PICROVA_BENCH_WM:-}" ] && [ -z "${PICROVA_BENCH_WM_PID:-}" ]; then
    # Ends with the display that xvfb-run takes down.
    openbox >/dev/null 2>&1 &
    export PICROVA_BENCH_WM_PID=$!
    for _ in $(seq 1 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  fi
}

# Processor time (user and system) a process has used so far, in
# milliseconds, from /proc; empty when it has ended.
process_cpu_ms() {
  local stat rest fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  rest=${stat##*) }
  read -ra fields <<<"$rest"
  echo $(((fields[11] + fields[12]) * 1000 / $(getconf CLK_TCK)))
}

# our_figures FILTER [OPTION... --] NAME...: runs the benchmarks that
# FILTER picks in a process of the benchmark program of their own (with the
# options before "--", if any), and prints on one line a figure for each
# NAME: that of the first run whose name starts with NAME, its wall time in
# seconds, or with NAME@cpu_time its processor seconds, with NAME@COUNTER
# that counter's value. Fails when a run is missing or reports an error.
our_figures() {
  local filter=$1 options=() arg
  shift
  for arg in "$@"; do
    if [ "$arg" = "--" ]; then
      while [ "$1" != "--" ]; do options+=("$1"); shift; done
      shift
      break
    fi
  done
  "$PICROVA_BENCH" --benchmark_filter="$filter" --benchmark_format=json "${options[@]}" \
    2>/dev/null | "$PYTHON" -c '
import json, sys
runs = json.load(sys.stdin)["benchmarks"]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
figures = []
for wanted in sys.argv[1:]:
    name, _, field = wanted.partition("@")
    run = next((r for r in runs if r["name"].startswith(name)), None)
    if run is None or run.get("error_occurred"):
        sys.exit(f"{name}: " + (run.get("error_message", "") if run else "not run"))
    if field in ("", "real_time", "cpu_time"):
        figures.append(run[field or "real_time"] * scale[run["time_unit"]])
    else:
        figures.append(float(run[field]))
print(" ".join(f"{v:.9g}" for v in figures))
' "$@"
}

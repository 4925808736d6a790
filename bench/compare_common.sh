# Shared by the scripts in bench/compare/ (sourced, not run on its own).
#
# Our side is timed inside the benchmark program, without its process start;
# where the peer is a command, its start-up (the same command on a tiny
# input) is measured in the same run and taken off, and the printed line says
# so.

# The Python that bench/debian-packages.txt installs the peers' modules for.
PYTHON=/usr/bin/python3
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

# Five pairs of runs, ours then the peer's, each pair in the same stretch of
# time so that the machine's load falls on both alike. In a pair, our
# benchmark NAME runs alone in a process of the benchmark program (FILTER
# picks it), which times it without a process start, in processor time;
# then the remaining arguments, a command that prints the peer's processor
# nanoseconds for the same work with its start-up taken off, and that
# start-up. Prints the pair of the median ratio: "ratio ours theirs start-up".
paired_cpu_ratio() {
  local filter=$1 name=$2 csv a theirs startup rows=()
  shift 2
  for _ in 1 2 3 4 5; do
    csv=$("$PICROVA_BENCH" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null)
    a=$(ours "$name" 4)
    read -r theirs startup < <("$@")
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
    printf "%s: ours/theirs = %.3f (median of 5 paired runs; its pair: CPU %.1f ms / %.1f ms, %s less its start-up of %.1f ms)\n",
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

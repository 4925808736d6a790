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

# Seconds less a start-up in nanoseconds, never below a microsecond.
minus_startup() {
  awk -v s="$1" -v ns="$2" 'BEGIN { t = s - ns / 1e9; if (t < 1e-6) t = 1e-6; printf "%.9f\n", t }'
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
# suffix).
ours() {
  awk -F, -v name="\"$1" '
    $1 == name "\"" || index($1, name "/min_time:") == 1 {
      f = ($5 == "ns") ? 1 : ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : 1e9
      printf "%.0f\n", $3 * f
    }' <<<"$csv"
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

#!/usr/bin/env bash
# Indexing MP3 files (title, artist, album and bit rate of 1,000 files, warm
# cache, one thread): ours beside a small TagLib reader and a mutagen script
# over the same files. Fails when the three do not agree on what they read.
# Prints, each as ours/theirs of the time per file (below 1: ours is faster):
# TagLib in processor time, the median of five pairs of runs in which the
# side that goes first alternates, alone and beside stress-ng on every core;
# mutagen in wall time; and the system calls our index makes per file,
# counted by strace.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${PICROVA_BENCH:?set by bench/run.sh to the benchmark program}"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
out="$work/mp3-compare"
mkdir -p "$out"
. "$here/../compare_common.sh"
folder="$work/mp3-index"
files=1000

# Ours: the benchmark writes the files into $folder (each run anew) and times
# its passes over them inside its own process. Processor (or, given "real",
# wall) nanoseconds per file of the best of three repetitions.
ours_ns() {
  local column=${1:-cpu}
  "$PICROVA_BENCH" --benchmark_filter='^BM_Mp3IndexFolder/' --benchmark_repetitions=3 \
    --benchmark_min_time=0.2 --benchmark_format=csv 2>/dev/null |
    awk -F, -v files="$files" -v column="$column" '
      $1 == "\"BM_Mp3IndexFolder/real_time\"" {
        f = ($5 == "ns") ? 1 : ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : 1e9
        t = (column == "real" ? $3 : $4) * f / files
        if (best == "" || t < best) best = t
      }
      END { if (best == "") exit 1; printf "%.0f\n", best }'
}

# Theirs: built here, never by the test configure.
g++ -O2 -std=c++17 "$here/taglib_index.cpp" -o "$out/taglib_index" $(pkg-config --cflags --libs taglib)
taglib_ns() {
  "$out/taglib_index" "$folder" "$out/taglib.tsv"
}

# The rows of all three from the same files.
PICROVA_MP3_INDEX_DUMP="$out/ours.tsv" "$PICROVA_BENCH" --benchmark_filter='^BM_Mp3IndexFolder/' \
  --benchmark_min_time=0.01 >/dev/null 2>&1
taglib_ns >/dev/null
mutagen_fps=$("$PYTHON" "$here/mutagen_index.py" "$folder" "$out/mutagen.tsv")
for peer in taglib mutagen; do
  if ! cmp -s "$out/ours.tsv" "$out/$peer.tsv"; then
    echo "mp3_index: ours and $peer disagree:" >&2
    diff "$out/ours.tsv" "$out/$peer.tsv" | head -n 20 >&2
    exit 1
  fi
done

# System calls per file: the benchmark run once and three times over (each
# run one warm pass and one timed pass of the folder); the difference is
# 4 x 1,000 file reads and nothing of the set-up.
syscalls_per_file() {
  local r counts=()
  for r in 1 3; do
    strace -f -c -o "$out/strace-$r.txt" "$PICROVA_BENCH" --benchmark_filter='^BM_Mp3IndexFolder/' \
      --benchmark_min_time=0.000001 --benchmark_repetitions=$r >/dev/null 2>&1
    counts+=("$(awk '$NF == "total" { print $4 }' "$out/strace-$r.txt")")
  done
  awk -v a="${counts[0]}" -v b="${counts[1]}" -v n=$((4 * files)) 'BEGIN { printf "%.1f\n", (b - a) / n }'
}
calls=n/a
if command -v strace >/dev/null; then
  calls=$(syscalls_per_file)
fi

# Five pairs; the even ones run ours first, the odd ones TagLib first. The
# pair of the median ratio: "ratio ours theirs".
paired() {
  local i a b rows=()
  for i in 0 1 2 3 4; do
    if [ $((i % 2)) -eq 0 ]; then
      a=$(ours_ns) && b=$(taglib_ns)
    else
      b=$(taglib_ns) && a=$(ours_ns)
    fi
    rows+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f %.0f %.0f\n", a / b, a, b }')")
  done
  printf '%s\n' "${rows[@]}" | sort -n | sed -n 3p
}

report() {
  local name=$1 pair
  pair=$(paired) || {
    echo "$name: no result from the benchmark or TagLib"
    exit 1
  }
  awk -v name="$name" -v m="$pair" -v calls="$calls" 'BEGIN {
    split(m, r, " ")
    printf "%s: ours/theirs = %.3f (processor time per file of 1,000 files read on one thread, median of 5 pairs alternating which side goes first; its pair: ours %.1f us, TagLib %.1f us per file; ours makes %s system calls per file)\n",
      name, r[1], r[2] / 1e3, r[3] / 1e3, calls
  }'
}

report "mp3_index_1000_files vs TagLib"
under_load report "mp3_index_1000_files vs TagLib, beside stress-ng"

# mutagen in wall time: a Python script's passes, timed inside itself.
ours_wall=$(ours_ns real)
awk -v a="$ours_wall" -v fps="$mutagen_fps" 'BEGIN {
  b = 1e9 / fps
  printf "mp3_index_1000_files vs mutagen: ours/theirs = %.3f (wall time per file of 1,000 files read on one thread, each side its best pass; ours %.1f us, mutagen %.1f us per file)\n",
    a / b, a / 1e3, b / 1e3
}'

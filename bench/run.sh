#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them beside the public tools they
# are compared with; every comparison is printed as a ratio from this one run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

. tools/common.sh
install_missing deps/debian-packages.txt bench/debian-packages.txt
use_ccache

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPICROVA_BENCH=ON \
  -DPICROVA_TESTS=OFF >/dev/null
cmake --build "$build" --target picrova_bench picrova

# The benchmarks' files beside the build, not in the system's temporary
# folder: the program's folder tree shows every folder above the one it
# opens and watches them, and a temporary folder that other programs keep
# changing would make the window's figures measure their work.
work=$(mktemp -d "$root/$build/work-XXXXXX")
trap 'rm -rf "$work"' EXIT
export PICROVA_BENCH_WORK="$work"
export PICROVA_BENCH="$root/$build/bench/picrova_bench"

# Every benchmark runs as a user who has finished the first start's set-up
# with its defaults: the program's own first start makes that profile once,
# and each benchmark takes a copy of it.
. bench/compare_common.sh
export PICROVA_SETUP_PROFILE="$work/setup-profile"
make_setup_profile "$PICROVA_SETUP_PROFILE"

failed=()
(use_setup_profile benchmarks && exec "$PICROVA_BENCH" --benchmark_format=console "$@") ||
  failed+=(picrova_bench)

# Comparisons: each script in bench/compare/ times one of our operations and
# the public tool doing the same work, and prints "name: ours/theirs = ratio".
# Every one runs, also after another has failed; the run fails if any did.
for script in bench/compare/*.sh; do
  [ -e "$script" ] || continue
  bash "$script" || failed+=("$script")
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "bench/run.sh: failed: ${failed[*]}" >&2
  exit 1
fi

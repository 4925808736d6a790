#!/usr/bin/env bash
# Runs test programs of the sanitizer build whole, as a developer does and
# ctest does not (ctest gives each suite a process of its own): each once in
# its own order, then shuffled and repeated, so that a test that passes only
# beside certain neighbours shows. One program at a time, on at most the
# cores given; a log per run under the scratch folder, its tail on failure.
#
#   tools/run_test_programs.sh [-r repeats] [-s seed] [-c cores] [program...]
#
# Defaults: 20 repeats, seed 1, cores 0-2, every build/test/tests/*_tests.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repeats=20 seed=1 cores=0-2
while getopts "r:s:c:" opt; do
  case $opt in
    r) repeats=$OPTARG ;;
    s) seed=$OPTARG ;;
    c) cores=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  mapfile -t programs < <(find "$root/build/test/tests" -maxdepth 1 -name '*_tests' -type f -executable | sort)
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/picrova-whole-XXXXXX")
chmod 700 "$scratch"
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
run() {
  local name=$1 label=$2
  shift 2
  local log="$scratch/$name.$label.log" start=$SECONDS
  if taskset -c "$cores" "$@" --gtest_brief=1 >"$log" 2>&1; then
    echo "$name $label: ok ($((SECONDS - start)) s)"
  else
    echo "$name $label: FAILED ($((SECONDS - start)) s), log $log"
    grep -E '^\[  FAILED  \]|Failure|ERROR: |SUMMARY: ' "$log" | head -n 40 | sed "s/^/  /"
    status=1
  fi
}
for program in "${programs[@]}"; do
  name=$(basename "$program")
  run "$name" whole "$program"
  run "$name" "shuffled-seed$seed-x$repeats" "$program" --gtest_shuffle \
    --gtest_random_seed="$seed" --gtest_repeat="$repeats"
done
echo "logs: $scratch"
exit $status

#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs them, then builds and runs the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
. tools/common.sh

install_missing deps/debian-packages.txt
use_ccache

jobs=$(nproc)
build=build/test
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DPICROVA_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"

runtime=$(mktemp -d "${TMPDIR:-/tmp}/picrova-runtime-XXXXXX")
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

(cd "$build" && ctest --output-on-failure --no-tests=error --repeat after-timeout:2 -j "$jobs")

# Smoke runs of the sanitizer build of the program itself, offscreen: a small
# folder of JPEGs and of the files that once made it crash or stall; second
# starts handing it folders and files; "[quit]" from clients that hang up at
# once. Each run must end by itself with exit 0, no sanitizer report and
# well-formed cache files (the driver bounds each wait).
timeout 600 "$build/tests/picrova_smoke" "$build/app/picrova"

# Fuzzing: clang's libFuzzer in a build folder of its own, each target for a
# short fixed time on a scratch copy of its seed corpus.
fuzz_build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DPICROVA_FUZZ=ON >/dev/null
cmake --build "$fuzz_build" -j "$jobs"

seconds=${FUZZ_SECONDS:-15}
# Leak checks with the same suppressions as the tests above (set by the
# runner of each target).
export ASAN_OPTIONS="detect_leaks=1"
export FUZZ_SECONDS_EACH="$seconds" FUZZ_SCRATCH="$runtime"
# One target per core at a time; each prints its own result line.
status=0
find "$fuzz_build/fuzz" -maxdepth 1 -name '*_fuzz' -type f -executable | sort |
  xargs -r -P "$jobs" -n 1 tools/run_fuzz_target.sh || status=1
exit $status

#!/usr/bin/env bash
# Runs one fuzz target for $FUZZ_SECONDS_EACH seconds on a scratch copy of its
# seed corpus under $FUZZ_SCRATCH; prints one result line, the log on failure.
# Leaks are looked for, with the tests' suppressions of the system libraries
# that keep their allocations for the whole process (such as fontconfig's
# caches), so that only a leak of ours ends a run red.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
target=$1
name=$(basename "$target")
scratch="$FUZZ_SCRATCH/corpus-$name"
log="$FUZZ_SCRATCH/$name.log"
mkdir -p "$scratch"
[ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$scratch/"
if "$target" -max_total_time="$FUZZ_SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=0 -artifact_prefix="$FUZZ_SCRATCH/$name-" "$scratch" >"$log" 2>&1; then
  runs=$(grep -Eo '#[0-9]+' "$log" | tail -n 1 || true)
  echo "fuzz $name: ok (${runs:-#0} runs in ${FUZZ_SECONDS_EACH}s)"
else
  { echo "fuzz $name: FAILED"; tail -n 60 "$log"; } | sed "s/^/[$name] /"
  exit 1
fi

# Shared by the scripts in bench/compare/ (sourced, not run on its own).

# Prints the shortest wall time of three runs of a command, in seconds; the
# shortest is the one least disturbed by the rest of the machine.
best_of_three() {
  local best="" start end t
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    t=$(( end - start ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  python3 -c "print($best / 1e9)"
}

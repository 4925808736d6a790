#!/usr/bin/env bash
# The rotate action on a folder of 50 camera-like photos (4000 x 3000), in
# this one run:
#   ours: TransformSelectedJpegs in place (turn, verify, sibling written and
#         fsynced, renamed over the original, folder fsynced, date kept)
#   exiftran -9 -i -p on copies of the same photos, one command for all 50
# Both are wall time, the best of three, in pairs whose first side
# alternates; ours runs inside the benchmark program, as a user who has
# finished the set-up, so exiftran's start-up (the same command on a 16 x 16
# photo) is subtracted from its time and neither side counts a start.
set -euo pipefail
: "${PICROVA_BENCH:?set PICROVA_BENCH to the benchmark program}"
. "$(dirname "$0")/../compare_common.sh"

if ! command -v exiftran >/dev/null; then
  echo "rotate_folder: exiftran is not installed (bench/debian-packages.txt), comparison skipped"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/picrova-rotate-folder-XXXXXX")
trap 'rm -rf "$work"' EXIT

export PICROVA_BENCH_WORK="$work"
use_setup_profile rotate-folder

# Our turn of the folder in seconds, the best of three repetitions, alone
# in a process of the benchmark program (which writes the photos first).
rotate_ours() {
  "$PICROVA_BENCH" --benchmark_filter='^BM_RotateFolderInPlace' --benchmark_repetitions=3 \
    --benchmark_format=csv 2>/dev/null | awk -F, '
    index($1, "\"BM_RotateFolderInPlace") == 1 && $1 !~ /_(mean|median|stddev|cv)"$/ {
      f = ($5 == "ns") ? 1e-9 : ($5 == "us") ? 1e-6 : ($5 == "ms") ? 1e-3 : 1
      v = $3 * f
      if (best == "" || v < best) best = v
    }
    END { if (best == "") exit 1; printf "%.9f\n", best }'
}
src="$work/rotate_folder"
rotate_ours >/dev/null || { echo "rotate_folder: no result from the benchmark"; exit 1; }

peer="$work/peer"
mkdir -p "$peer"
cp "$src"/photo_*.jpg "$src/tiny.jpg" "$peer/"
photos=("$peer"/photo_*.jpg)

# exiftran's turn of the copies, the best of three, less its start-up on
# the tiny photo (the best of three too), and that start-up.
rotate_peer() {
  local full startup
  full=$(best_ns 3 exiftran -9 -i -p "${photos[@]}")
  startup=$(best_ns 3 exiftran -9 -i -p "$peer/tiny.jpg")
  peer_less_startup "$full" "$startup"
}
pairs=$(alternated_pairs 3 rotate_ours rotate_peer)

"$PYTHON" - "$pairs" "${#photos[@]}" <<'PY'
import sys
import alternated as alt
pairs = alt.read(sys.argv[1])
print(f"rotate_folder: ours/theirs = {alt.ratio(pairs):.3f} ({sys.argv[2]} photos of "
      f"4000 x 3000 turned in place; wall {alt.ours(pairs) * 1e3:.0f} ms, ours with a verify and "
      f"two fsyncs per photo, / {alt.theirs(pairs) * 1e3:.0f} ms, exiftran -9 -i -p less its "
      f"start-up of {alt.theirs(pairs, 1) / 1e6:.1f} ms; {alt.note(pairs)})")
PY

#!/usr/bin/env bash
# Word wrapping of a 10 MB text at width 100: ours on fixed metrics of one
# unit per character against `fold -s -w 100` on the same file, and ours on
# real font metrics for scale. fold's start-up (on a one-line text) is taken
# off its time.
set -euo pipefail
: "${PICROVA_BENCH:?}"
. "$(dirname "$0")/../compare_common.sh"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/wrap_text.json"

"$PICROVA_BENCH" --benchmark_filter='^BM_WrapTextLines' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

text="$work/wrap_text.txt"
[ -f "$text" ] || { echo "wrap_text: no text was written" >&2; exit 1; }

make_tiny_inputs "$work/wrap_text_tiny"
startup=$(startup_ns fold -s -w 100 "$work/wrap_text_tiny/tiny.txt")
best=$(best_ns 3 fold -s -w 100 "$text")

"$PYTHON" - "$json" "$best" "$startup" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
startup_s = int(sys.argv[3]) / 1e9
fold_s = int(sys.argv[2]) / 1e9 - startup_s
if fold_s <= 0:
    sys.exit("wrap_text: fold took no time once its start-up was taken off")
note = f"with its start-up of {startup_s * 1e3:.1f} ms taken off"

def seconds(run):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
    return run["real_time"] * scale

fixed = runs["BM_WrapTextLinesFixed"]
font = runs["BM_WrapTextLinesFont"]
print(f"wrap_text_lines_fixed: ours/theirs = {seconds(fixed) / fold_s:.2f} "
      f"(s: ours {seconds(fixed):.3f}, fold -s -w 100 {fold_s:.3f} {note}; {int(fixed['lines'])} lines)")
print(f"wrap_text_lines_font: ours/theirs = {seconds(font) / fold_s:.2f} "
      f"(s: ours {seconds(font):.3f} on font metrics, fold -s -w 100 {fold_s:.3f} {note}; "
      f"{int(font['lines'])} lines)")
PY

#!/usr/bin/env bash
# Word wrapping of a 10 MB text at width 100: ours on fixed metrics of one
# unit per character against `fold -s -w 100` on the same file, and ours on
# real font metrics for scale.
set -euo pipefail
: "${PICROVA_BENCH:?}"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/wrap_text.json"

"$PICROVA_BENCH" --benchmark_filter='^BM_WrapTextLines' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

text="$work/wrap_text.txt"
[ -f "$text" ] || { echo "wrap_text: no text was written" >&2; exit 1; }

best=""
for _ in 1 2 3; do
  start=$(date +%s%N)
  fold -s -w 100 "$text" >/dev/null
  end=$(date +%s%N)
  t=$(( end - start ))
  if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
done

python3 - "$json" "$best" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
fold_s = int(sys.argv[2]) / 1e9

def seconds(run):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
    return run["real_time"] * scale

fixed = runs["BM_WrapTextLinesFixed"]
font = runs["BM_WrapTextLinesFont"]
print(f"wrap_text_lines_fixed: ours/theirs = {seconds(fixed) / fold_s:.2f} "
      f"(s: ours {seconds(fixed):.3f}, fold -s -w 100 {fold_s:.3f}; {int(fixed['lines'])} lines)")
print(f"wrap_text_lines_font: ours/theirs = {seconds(font) / fold_s:.2f} "
      f"(s: ours {seconds(font):.3f} on font metrics, fold -s -w 100 {fold_s:.3f}; "
      f"{int(font['lines'])} lines)")
PY

#!/usr/bin/env bash
# The text writer's benchmarks beside the public tools on the same 1 GiB
# listing: the index rebuild against `wc -l`, reading one line by number
# against `sed -n 'Np'`, and what syncing every line costs the writer. The
# tools' start-up (on a one-line text) is taken off their times.
set -euo pipefail
: "${PICROVA_BENCH:?}"
. "$(dirname "$0")/../compare_common.sh"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/text_writer.json"

"$PICROVA_BENCH" --benchmark_filter='^BM_Text(WriterLines|IndexRebuild|GetFirstLine)' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

listing="$work/text_listing.txt"
[ -f "$listing" ] || { echo "text_writer: no listing was written" >&2; exit 1; }

make_tiny_inputs "$work"
wc_startup=$(startup_ns wc -l "$work/tiny.txt")
sed_startup=$(startup_ns sed -n 1p "$work/tiny.txt")

size=$(stat -c %s "$listing")
wc_s=$(minus_startup "$(best_of_three wc -l "$listing")" "$wc_startup")
lines=$("$PYTHON" - "$json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
for name in ("BM_TextGetFirstLine/at:0/real_time", "BM_TextGetFirstLine/at:1/real_time",
             "BM_TextGetFirstLine/at:2/real_time"):
    print(int(runs[name]["line"]))
PY
)
read -r first middle last <<<"$(echo $lines)"
sed_first=$(minus_startup "$(best_of_three sed -n "${first}p" "$listing")" "$sed_startup")
sed_middle=$(minus_startup "$(best_of_three sed -n "${middle}p" "$listing")" "$sed_startup")
sed_last=$(minus_startup "$(best_of_three sed -n "${last}p" "$listing")" "$sed_startup")

"$PYTHON" - "$json" "$size" "$wc_s" "$sed_first" "$sed_middle" "$sed_last" "$wc_startup" "$sed_startup" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
size = int(sys.argv[2])
wc_s = float(sys.argv[3])
sed = [float(v) for v in sys.argv[4:7]]
wc_startup_ms, sed_startup_ms = (float(v) / 1e6 for v in sys.argv[7:9])

def seconds(run):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
    return run["real_time"] * scale

for mode, arg in (("afmNone", 0), ("afmTime", 1), ("afmLine", 2)):
    run = runs[f"BM_TextWriterLines/afm:{arg}/iterations:1/real_time"]
    print(f"text_writer_lines_{mode}: {run['lines_per_s']:.0f} lines/s ({int(run['lines'])} lines)")
none = runs["BM_TextWriterLines/afm:0/iterations:1/real_time"]["lines_per_s"]
for mode, arg in (("afmTime", 1), ("afmLine", 2)):
    rate = runs[f"BM_TextWriterLines/afm:{arg}/iterations:1/real_time"]["lines_per_s"]
    print(f"text_writer_lines_{mode}_vs_afmNone: ours/theirs = {rate / none:.4f} (lines/s)")

rebuild = runs["BM_TextIndexRebuild/iterations:2/real_time"]
ours_mbps = rebuild["bytes_per_second"] / 1e6
wc_mbps = size / wc_s / 1e6
print(f"text_index_rebuild: ours/theirs = {ours_mbps / wc_mbps:.3f} "
      f"(MB/s: ours {ours_mbps:.0f}, wc -l {wc_mbps:.0f} with its start-up of "
      f"{wc_startup_ms:.1f} ms taken off; {size / 2**20:.0f} MiB, "
      f"{int(rebuild['lines'])} lines)")

for where, arg, theirs in (("first", 0, sed[0]), ("middle", 1, sed[1]), ("last", 2, sed[2])):
    run = runs[f"BM_TextGetFirstLine/at:{arg}/real_time"]
    ours = seconds(run)
    print(f"text_get_first_line_{where}: ours/theirs = {ours / theirs:.2e} "
          f"(s per line: ours {ours:.2e}, sed -n 'Np' {theirs:.3f} with its start-up of "
          f"{sed_startup_ms:.1f} ms taken off; line {int(run['line'])})")
PY

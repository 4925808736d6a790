#!/usr/bin/env bash
# The text writer's benchmarks beside the public tools on the same 1 GiB
# listing: the index rebuild against `wc -l`, reading one line by number
# against `sed -n 'Np'`, and what syncing every line costs the writer. The
# tools' start-up (on a one-line text) is taken off their times; ours and
# the tools run in pairs whose first side alternates, ours as a user who
# has finished the set-up.
set -euo pipefail
: "${PICROVA_BENCH:?}"
. "$(dirname "$0")/../compare_common.sh"
work=${PICROVA_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/picrova-bench-XXXXXX")}
export PICROVA_BENCH_WORK="$work"
json="$work/text_writer.json"

use_setup_profile text-writer

# The writer's lines alone, once (no peer); this also writes the listing.
"$PICROVA_BENCH" --benchmark_filter='^BM_Text(WriterLines|GetFirstLine)' \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

listing="$work/text_listing.txt"
[ -f "$listing" ] || { echo "text_writer: no listing was written" >&2; exit 1; }
read -r first middle last <<<"$("$PYTHON" - "$json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
print(*(int(runs[f"BM_TextGetFirstLine/at:{i}/real_time"]["line"]) for i in range(3)))
PY
)"

# Ours alone in a process of the benchmark program: the rebuild's bytes per
# second and lines, and the seconds per line read at the first, middle and
# last line.
text_ours() {
  our_figures '^BM_Text(IndexRebuild|GetFirstLine)' \
    BM_TextIndexRebuild@bytes_per_second BM_TextIndexRebuild@lines \
    BM_TextGetFirstLine/at:0 BM_TextGetFirstLine/at:1 BM_TextGetFirstLine/at:2
}
make_tiny_inputs "$work"
# wc -l over the listing and sed -n 'Np' at those lines, each less its
# start-up on a one-line text: seconds, then the two start-ups.
text_tools() {
  local wc_startup sed_startup wc_s at figures=()
  wc_startup=$(startup_ns wc -l "$work/tiny.txt")
  sed_startup=$(startup_ns sed -n 1p "$work/tiny.txt")
  read -r wc_s _ < <(peer_less_startup "$(best_ns 1 wc -l "$listing")" "$wc_startup") || return 1
  figures+=("$wc_s")
  for at in "$first" "$middle" "$last"; do
    read -r at _ < <(peer_less_startup "$(best_ns 1 sed -n "${at}p" "$listing")" "$sed_startup") ||
      return 1
    figures+=("$at")
  done
  echo "${figures[*]}" "$wc_startup" "$sed_startup"
}
pairs=$(alternated_pairs 3 text_ours text_tools)

"$PYTHON" - "$json" "$(stat -c %s "$listing")" "$pairs" <<'PY'
import json, sys
import alternated as alt
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
size = int(sys.argv[2])
pairs = alt.read(sys.argv[3])

for mode, arg in (("afmNone", 0), ("afmTime", 1), ("afmLine", 2)):
    run = runs[f"BM_TextWriterLines/afm:{arg}/iterations:1/real_time"]
    print(f"text_writer_lines_{mode}: {run['lines_per_s']:.0f} lines/s ({int(run['lines'])} lines)")
none = runs["BM_TextWriterLines/afm:0/iterations:1/real_time"]["lines_per_s"]
for mode, arg in (("afmTime", 1), ("afmLine", 2)):
    rate = runs[f"BM_TextWriterLines/afm:{arg}/iterations:1/real_time"]["lines_per_s"]
    print(f"text_writer_lines_{mode}_vs_afmNone: ours/theirs = {rate / none:.4f} (lines/s)")

# The rebuild in MB/s on both sides.
rates = [([a[0] / 1e6], [size / b[0] / 1e6]) for a, b in pairs]
print(f"text_index_rebuild: ours/theirs = {alt.ratio(rates):.3f} "
      f"(MB/s: ours {alt.ours(rates):.0f}, wc -l {alt.theirs(rates):.0f} with its start-up of "
      f"{alt.theirs(pairs, 4) / 1e6:.1f} ms taken off; {size / 2**20:.0f} MiB, "
      f"{alt.ours(pairs, 1):.0f} lines; {alt.note(pairs)})")

lines = [int(runs[f"BM_TextGetFirstLine/at:{i}/real_time"]["line"]) for i in range(3)]
for i, where in enumerate(("first", "middle", "last")):
    print(f"text_get_first_line_{where}: ours/theirs = {alt.ratio(pairs, 2 + i, 1 + i):.2e} "
          f"(s per line: ours {alt.ours(pairs, 2 + i):.2e}, sed -n 'Np' "
          f"{alt.theirs(pairs, 1 + i):.3f} with its start-up of {alt.theirs(pairs, 5) / 1e6:.1f} ms "
          f"taken off; line {lines[i]}; {alt.note(pairs)})")
PY

#!/usr/bin/env bash
# The look of a user whose program speaks another language. The language
# units are built into the program, so a Release build is made (in
# build/look-language) from the committed sources with German ("DEU") added
# to every unit, each German text the English one behind "DE-". Driven as a
# user would, with -setlng:DEU: the first start's set-up with its defaults,
# a start on a folder of photos in the large grid (-dm:4), the File menu, a
# second start handing the running window another folder (without
# switches, as the desktop starts it: a start with switches is a window of
# its own), the "MP3 Music Explorer" tab (its explorer made when first
# shown), Alt+F4. Screenshots go to $1 (default /tmp/shots-language).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/common.sh
root=$PWD
copy="$root/build/look-language"
mkdir -p "$copy/src"
git archive HEAD | tar -x -C "$copy/src"
python3 - "$copy/src/core/language/languages" <<'EOF'
import pathlib, re, sys
value = re.compile(r'<Val Lng="ENU" Cap="([^"]*)"/>')
def german(match):
    text = match.group(1)
    # Numbers and empty values (sizes, positions) stay as they are.
    cap = "DE-" + text if re.search(r"[A-Za-z]", text) else text
    return f'{match.group(0)}\n<Val Lng="DEU" Cap="{cap}"/>'
for unit in pathlib.Path(sys.argv[1]).glob("*.lng"):
    unit.write_text(value.sub(german, unit.read_text(encoding="utf-8-sig")), encoding="utf-8-sig")
EOF
use_ccache
cmake -S "$copy/src" -B "$copy/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPICROVA_TESTS=OFF >/dev/null
cmake --build "$copy/build" --target picrova -j "$(nproc)" >/dev/null

shots=${1:-/tmp/shots-language}
. tools/look_common.sh
export PICROVA_PROGRAM="$copy/build/app/picrova"
photos="$work/photos"
others="$work/others"
make_photos "$photos" a b c d e f
make_photos "$others" g h i
start_display

skip_first_start -setlng:DEU
start -setlng:DEU -dm:4 "$photos"
sleep "${PICROVA_LOOK_START:-20}"
shot 1-grid
xdotool mousemove 107 93 click 1; sleep 2   # the File menu
shot 2-file-menu
xdotool key Escape; sleep 1
"$PICROVA_PROGRAM" "$others" >"$work/second.log" 2>&1 || echo "second start: exit $?" >>"$work/second.log"
sleep 8
shot 3-second-start
xdotool mousemove 300 148 click 1; sleep 4   # the "DE-MP3 Music Explorer" tab
shot 4-music-page
xdotool key alt+F4; sleep 4
if kill -0 "$app" 2>/dev/null; then echo "still running" >"$shots/process.txt"
else echo "ended" >"$shots/process.txt"; fi
cp "$work/second.log" "$shots/second.log"

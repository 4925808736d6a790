#!/usr/bin/env bash
# Other programs' icons through the set-up and the uninstall of an
# installed copy, as a user goes through them. A Release build is installed
# (cmake --install) into a folder of its own; the user already has icons of
# other programs in his icon folder: in 16x16 and 48x48, and a 64x64 size
# folder that is a link into his dotfiles, with a cache of them all made by
# the desktop's tool. The installed program's first start goes through the
# set-up with its defaults (Return on each page, Escape on the folder
# question, Alt+F4); then "another program" copies its icon into 48x48/apps
# without updating any cache; then the installed program is started with
# -ui, the uninstall confirmed with Return and the window closed with
# Alt+F4. After each step what the user's
# other programs find is checked from outside: a GTK program's and a Qt
# program's lookups by name (tests/icon_lookups, the Qt one from build/test),
# the desktop tool's --validate of the cache, the names the cache lists, and
# the install folder's listing. Everything goes to $1 (default
# /tmp/shots-icons), the checks into checks.txt there.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/common.sh
root=$PWD
use_ccache
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/run --target picrova picrova_media -j 3 >/dev/null
lookups=${QT_ICON_LOOKUPS:-$root/build/test/tests/qt_icon_lookups}
[ -x "$lookups" ] || { echo "build qt_icon_lookups in build/test first" >&2; exit 1; }

shots=${1:-/tmp/shots-icons}
rm -rf "$shots"
. tools/look_common.sh
install="$work/install"
cmake --install build/run --prefix "$install" >/dev/null
export PICROVA_PROGRAM="$install/bin/picrova"
checks="$shots/checks.txt"
theme="$XDG_DATA_HOME/icons/hicolor"
names="viewer dotapp latecomer picrova"

# The user's icons before the program: a cache of them by the desktop's tool.
png() { convert -size "$1x$1" xc:"$2" "$3"; }
mkdir -p "$theme/16x16/apps" "$theme/48x48/apps" "$HOME/dotfiles/icons64/apps"
png 16 orange "$theme/16x16/apps/viewer.png"
png 48 orange "$theme/48x48/apps/viewer.png"
png 64 green "$HOME/dotfiles/icons64/apps/dotapp.png"
ln -s "$HOME/dotfiles/icons64" "$theme/64x64"
gtk-update-icon-cache --force --ignore-theme-index --quiet "$theme"

cache_names() {
  python3 - "$theme/icon-theme.cache" <<'EOF'
import struct, sys
try:
    data = open(sys.argv[1], "rb").read()
except OSError:
    print("  no cache"); sys.exit()
u32 = lambda at: struct.unpack_from(">I", data, at)[0]
hash_at = u32(4); names = []
for b in range(u32(hash_at)):
    record = u32(hash_at + 4 + 4 * b)
    while record != 0xFFFFFFFF:
        at = u32(record + 4); names.append(data[at:data.index(b"\0", at)].decode())
        record = u32(record)
print("  cache lists:", " ".join(sorted(names)))
EOF
}
check() {
  {
    echo "== $1"
    echo "-- GTK (file found at 16 24 32 48 64)"
    XDG_DATA_DIRS=/usr/share /usr/bin/python3 tests/icon_lookups/gtk_icon_lookups.py $names | sed 's/^/  /'
    echo "-- Qt (sizes found)"
    XDG_DATA_DIRS=/usr/share QT_QPA_PLATFORM=offscreen "$lookups" $names 2>/dev/null | sed 's/^/  /'
    echo "-- the cache"
    if [ -e "$theme/icon-theme.cache" ]; then
      gtk-update-icon-cache --validate --ignore-theme-index "$theme" && echo "  --validate: valid" ||
        echo "  --validate: INVALID"
      echo "  cache $(stat -c %.9Y "$theme/icon-theme.cache"), folder $(stat -c %.9Y "$theme")"
    fi
    cache_names
    echo "-- the install folder"
    if [ -d "$install/bin" ]; then ls -A "$install/bin" | sed 's/^/  /'; else echo "  (gone)"; fi
  } >>"$checks"
}

start_display
check "before the program"

start
sleep "${PICROVA_LOOK_START:-10}"
shot 1-setup
for _ in 1 2 3 4; do xdotool key Return; sleep 2; done
sleep 4
shot 2-folder-question
xdotool key Escape; sleep 3
shot 3-main-window
xdotool key alt+F4; sleep 5
kill -0 "$app" 2>/dev/null && { echo "the first start did not end" >>"$checks"; kill "$app"; }
app=
check "after the set-up"

png 48 purple "$theme/48x48/apps/latecomer.png"
check "after another program copied latecomer.png into 48x48/apps"

start -ui
sleep 8
shot 4-uninstall-question
xdotool key Return
sleep 3
shot 5-uninstall-confirmed
# The uninstall is done as the window closes.
xdotool key alt+F4
sleep 8
kill -0 "$app" 2>/dev/null && echo "the program did not end after the uninstall" >>"$checks"
cp "$work/program.log" "$shots/uninstall.log"
app=
check "after the uninstall"
ls -la "$XDG_DATA_HOME/icons/hicolor" "$XDG_DATA_HOME/icons/hicolor/"*/ >>"$checks" 2>&1 || true

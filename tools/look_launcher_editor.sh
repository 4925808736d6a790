#!/usr/bin/env bash
# The launcher given a text file as its program, under Xvfb with a window
# manager: the file's type has no program, the question offers the desktop's
# text editor, Yes is answered. The default text editor of the private
# profile is vim, whose desktop entry asks for a terminal: with a terminal
# emulator installed (x-terminal-emulator or xdg-terminal-exec) vim must
# appear in a terminal window; without one the launcher must say, in one
# message, that it could not start it because no terminal emulator is
# installed. Screenshots go to $1 (default /tmp/shots-launcher-
# editor); the launcher is the test build's unless TOLLWICK_PROGRAM names
# another.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-launcher-editor}
. tools/look_common.sh
if [ ! -f /usr/share/applications/vim.desktop ]; then
  echo "vim's desktop entry is not installed" >&2
  exit 1
fi
make_launcher_medium
mkdir -p "$XDG_CONFIG_HOME"
# A log file: a kind of text that has no program of its own here.
printf 'A text file the launcher was given as its program.\n' > "$medium/notes.log"
printf '[tollwick]\nPicrova_Path=notes.log\n' > "$medium/tollwick.ini"
printf '[Default Applications]\ntext/plain=vim.desktop\n' > "$XDG_CONFIG_HOME/mimeapps.list"
echo "text/plain: $(xdg-mime query default text/plain)" | tee "$shots/profile.txt"
terminal=$(command -v x-terminal-emulator || command -v xdg-terminal-exec || true)
echo "terminal emulator: ${terminal:-none}" | tee -a "$shots/profile.txt"
start_display

start_launcher
shot 2-editor-offered
xdotool key y  # Yes
sleep 5
shot 3-after-yes
xdotool search --name . getwindowname %@ 2>/dev/null | sort -u > "$shots/windows.txt" || true
if [ -z "$terminal" ]; then
  xdotool key Return  # the start's one error
  sleep 3
  shot 4-closed
else
  # vim in the terminal: leave it without saving.
  xdotool type --delay 50 ':q!'
  xdotool key Return
  sleep 3
  shot 4-editor-left
fi
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=
cp "$work/launcher.log" "$shots/launcher.log"

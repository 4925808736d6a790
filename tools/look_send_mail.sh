#!/usr/bin/env bash
# "Send to e-mail recipient" under Xvfb with a window manager, as a user
# does it: the program on a folder of two photos, both selected in the file
# list (a click, Ctrl+A), the action from the list's pop-up menu, once
# without and once with resizing. The mail program is a recording one set up
# as the desktop's mailto handler (a desktop entry and mimeapps.list in the
# private profile, a plain X desktop so that xdg-email starts that handler);
# what it was started with, decoded, goes to mail.txt beside the
# screenshots in $1 (default /tmp/shots-send-mail).
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-send-mail}
. tools/look_common.sh
photos="$work/photos"
make_photos "$photos" a b
export XDG_CURRENT_DESKTOP=X-Generic
unset MAILER BROWSER
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
recorder="$work/record-mail"
log="$work/mail.log"
# Records the address it gets and a copy of each attachment as it finds it
# (the reduced copies go with the program's temporary folder).
cat > "$recorder" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >> '$log'
mkdir -p '$shots/attached'
printf '%s\n' "\$1" | tr '?&' '\n\n' | sed -n 's/^attach=//p' |
  python3 -c 'import sys, urllib.parse; [print(urllib.parse.unquote(l.strip())) for l in sys.stdin]' |
  while read -r f; do cp "\$f" '$shots/attached/' && identify "\$f" >> '$shots/attached.txt'; done
SCRIPT
chmod 700 "$recorder"
printf '[Desktop Entry]\nType=Application\nName=Recording Mail\nExec=%s %%u\nMimeType=x-scheme-handler/mailto;\n' \
  "$recorder" > "$XDG_DATA_HOME/applications/recording-mail.desktop"
printf '[Default Applications]\nx-scheme-handler/mailto=recording-mail.desktop\n' \
  > "$XDG_CONFIG_HOME/mimeapps.list"
rm -rf "$shots/attached" "$shots/attached.txt"
start_display
echo "mailto handler: $(xdg-mime query default x-scheme-handler/mailto)" > "$shots/mail.txt"

skip_first_start "$photos/a.jpg"
echo "after the set-up: $(xdg-mime query default x-scheme-handler/mailto)" >> "$shots/mail.txt"
start "$photos/a.jpg"
sleep 20
send() {
  xdotool mousemove 150 394 click 1   # the list's first row
  sleep 2
  xdotool key ctrl+a
  sleep 2
  xdotool mousemove 150 394 click 3   # its pop-up menu
  sleep 2
  shot "$1-menu"
  xdotool mousemove 255 304 click 1   # "Send to e-mail recipient..."
  sleep 3
  shot "$1-question"
}
send 1
xdotool mousemove 763 398 click 1   # No: the originals
sleep 8
shot 1-after
send 2
xdotool mousemove 677 398 click 1   # Yes: the downsize dialog
sleep 3
xdotool mousemove 519 330 click 1   # "Handheld PC (fits a 240 x 320 screen)"
sleep 1
shot 2-downsize
xdotool mousemove 650 546 click 1   # OK
sleep 10
shot 2-after
{
  echo "--- what the mail program was started with, decoded:"
  python3 -c 'import sys, urllib.parse; [print(urllib.parse.unquote(l.rstrip())) for l in open(sys.argv[1])]' "$log" 2>/dev/null || echo "(not started)"
  echo "--- the attachments as it found them:"
  cat "$shots/attached.txt" 2>/dev/null || echo "(none)"
} >> "$shots/mail.txt"
cat "$shots/mail.txt"

#!/usr/bin/env bash
# The look of the image save dialog under Xvfb: the program on a photo,
# File > Save As (Alt+F, A), the dialog as it opens, a new name with ".bmp",
# the list of file types opened, the JPEG type chosen (the name's extension
# follows) and the save, which writes a JPEG; then Save As once more with
# "a.bmp" typed under the JPEG type: the question about "a.jpg", the photo
# itself, No (the dialog stays open) and Cancel. A screenshot after each
# step goes to $1 (default /tmp/shots-save-as), with the folder's files and
# the photo's checksum before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-save-as}
. tools/look_common.sh
photos="$work/photos"
make_photos "$photos" a
start_display

skip_first_start "$photos/a.jpg"
start "$photos/a.jpg"
sleep 20
xdotool key alt+f
sleep 2
xdotool key a
sleep 5
shot 1-save-as
# A new name typed over the selected one; then the file-type list: Tab from
# the name field reaches it, Space opens it.
xdotool type resampled.bmp
sleep 1
xdotool key Tab
sleep 1
xdotool key space
sleep 2
shot 2-types
xdotool key Down Return
sleep 2
shot 3-jpeg-chosen
xdotool key Return
sleep 5
shot 4-saved
ls -l "$photos" > "$shots/files.txt" 2>&1 || true
file "$photos"/* >> "$shots/files.txt" 2>&1 || true
md5sum "$photos/a.jpg" > "$shots/photo-before.txt"
# The JPEG type is kept; the name typed takes its extension and meets the
# photo: the question names "a.jpg", No (the default) keeps the dialog open.
xdotool key alt+f
sleep 2
xdotool key a
sleep 5
xdotool key ctrl+a
xdotool type a.bmp
sleep 1
xdotool key Return
sleep 3
shot 5-asked
xdotool key Return
sleep 2
shot 6-no-dialog-open
xdotool key Escape
sleep 2
shot 7-cancelled
md5sum "$photos/a.jpg" > "$shots/photo-after.txt"
ls -l "$photos" >> "$shots/files.txt" 2>&1 || true

#!/usr/bin/env bash
# The look of the rotation wizard on a folder where three names reach one
# photo (the photo bild.jpg of orientation 8, a symbolic link verweis.jpg to
# it and a hard link hart.jpg of it) beside an ordinary photo anders.jpg of
# orientation 6, and of the quick downsize of a photo of orientation 6. The
# program runs without root's override, is driven by xdotool through Tools >
# Image Rotation Wizard..., "Rotate now!", then Image > Quick downsize... on
# the second folder; a screenshot after each step goes to $1 (default
# /tmp/shots-linked), with what the folders, the trash and the copy hold
# after, checked by jpegtran, ImageMagick's compare and exiftool.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-linked}
. tools/look_common.sh
# ImageMagick's own tools, before any stand-in earlier on the path.
im() { /usr/bin/"$@"; }
photos="$work/photos"
mkdir -p "$photos" "$work/refs" "$work/klein"

# A photo of sides that are no multiple of the 16-pixel blocks, so that a
# second lossless turn would show in its size as well as its pixels.
im convert -size 643x401 xc:skyblue -fill red -draw "rectangle 20,20 260,140" \
  -fill darkgreen -draw "rectangle 400,250 620,380" -sampling-factor 2x2 \
  -quality 92 "$photos/bild.jpg"
im convert -size 517x333 xc:khaki -fill purple -draw "circle 100,100 100,160" \
  -sampling-factor 2x2 -quality 92 "$photos/anders.jpg"
exiftool -q -overwrite_original -n -Orientation=8 -Make=Kamerawerk -Model="KW 7" "$photos/bild.jpg"
exiftool -q -overwrite_original -n -Orientation=6 "$photos/anders.jpg"
ln -s bild.jpg "$photos/verweis.jpg"
ln "$photos/bild.jpg" "$photos/hart.jpg"
cp "$photos/bild.jpg" "$work/refs/bild-original.jpg"
cp "$photos/anders.jpg" "$work/refs/anders-original.jpg"
jpegtran -copy all -rotate 270 -trim "$photos/bild.jpg" >"$work/refs/bild-once.jpg"
jpegtran -copy all -rotate 270 -trim "$work/refs/bild-once.jpg" >"$work/refs/bild-twice.jpg"
jpegtran -copy all -rotate 90 -trim "$photos/anders.jpg" >"$work/refs/anders-once.jpg"

# The photo for the downsize: 3000x2000 stored, shown portrait.
im convert -size 3000x2000 xc:skyblue -fill red -draw "rectangle 0,0 1500,1000" \
  -fill darkgreen -draw "rectangle 1500,1000 3000,2000" -fill yellow -draw "circle 2700,300 2700,500" \
  -quality 90 "$work/klein/hoch.jpg"
exiftool -q -overwrite_original -n -Orientation=6 -Make=Kamerawerk -Model="KW 7" \
  -DateTimeOriginal="2019:07:14 15:16:17" -CreateDate="2019:07:14 15:16:17" \
  -ModifyDate="2019:07:14 15:16:17" "$work/klein/hoch.jpg"

{
  echo "== before"
  (cd "$photos" && ls -li)
} >"$shots/before.txt"
start_display

program=${PICROVA_PROGRAM:-build/run/app/picrova}
program_as_user

skip_first_start "$photos"
start "$photos/anders.jpg"
sleep 20
shot 0-folder
xdotool mousemove 279 93 click 1    # Tools
sleep 2
shot 1-tools-menu
xdotool mousemove 362 136 click 1   # Image Rotation Wizard...
sleep 6
shot 2-wizard-rows
xdotool mousemove 405 594 click 1   # Rotate now!
sleep 10
shot 3-after-rotate

# The second folder, handed over by a second start, its photo downsized.
"$wrapper" "$work/klein" >"$work/second.log" 2>&1 || echo "second start: exit $?" >>"$work/second.log"
sleep 10
shot 4-second-folder
xdotool mousemove 231 93 click 1    # Image
sleep 2
xdotool mousemove 288 228 click 1   # Quick downsize...
sleep 4
shot 5-downsize-dialog
xdotool key Return                  # OK, with Small (640 x 480)
sleep 10
shot 6-after-downsize
xdotool key alt+F4
sleep 5

same() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1 || true; }
copy="$work/klein/hoch_(640_x_480).jpg"
{
  echo "== the photos' folder after the wizard"
  (cd "$photos" && ls -li)
  for n in bild.jpg hart.jpg verweis.jpg; do
    echo "$n: pixels differing from one jpegtran turn: $(same "$work/refs/bild-once.jpg" "$photos/$n");" \
      "from two turns: $(same "$work/refs/bild-twice.jpg" "$photos/$n")"
  done
  echo "anders.jpg: pixels differing from one jpegtran turn: $(same "$work/refs/anders-once.jpg" "$photos/anders.jpg")"
  exiftool -s -Orientation -Make "$photos/bild.jpg" "$photos/anders.jpg"
  echo "== the trash"
  ls -l "$HOME/data/Trash/files"
  for n in bild anders; do
    cmp -s "$HOME/data/Trash/files/$n.jpg" "$work/refs/$n-original.jpg" &&
      echo "$n.jpg in the trash: the photo as it was" || echo "$n.jpg in the trash: NOT the original"
  done
  echo "== the downsized copy"
  ls -l "$work/klein"
  /usr/bin/identify -format '%f %wx%h\n' "$work/klein/hoch.jpg" "$copy"
  exiftool -s -Orientation -Make -Model -DateTimeOriginal -CreateDate -ModifyDate "$copy"
  /usr/bin/convert "$work/klein/hoch.jpg" -auto-orient -resize 320x480\! "$work/refs/shown.png"
  /usr/bin/convert "$copy" -auto-orient "$work/refs/copy.png"
  echo "mean difference from the photo as viewers show it:" \
    "$(/usr/bin/compare -metric MAE "$work/refs/shown.png" "$work/refs/copy.png" null: 2>&1 || true)"
} >"$shots/after.txt"
cp "$work/second.log" "$shots/second.log"

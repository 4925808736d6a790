#!/usr/bin/env bash
# The look of the status bar's note on names that cannot be shown: the
# program on a folder of two photos beside two files whose names are no
# valid text; screenshots during the first half minute go to $1 (default
# /tmp/shots-listing-note), with the folder's real names beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-listing-note}
. tools/look_common.sh
photos="$work/photos"
make_photos "$photos" a b
cp "$photos/a.jpg" "$photos/$(printf 'bad\377name.jpg')"
cp "$photos/b.jpg" "$photos/$(printf 'caf\351.jpg')"
start_display

skip_first_start "$photos"
start "$photos"
# The note stands for ten seconds after the listing; a slow build takes a
# while to list, so a shot every few seconds.
for n in 1 2 3 4 5 6; do
  sleep 4
  shot "$n-listing"
done
ls -b "$photos" > "$shots/files.txt"

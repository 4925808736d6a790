#!/usr/bin/env bash
# The look of pictures that other viewers show, under Xvfb: the program on a
# folder of one 201 x 121 picture (a red block at the top left, a blue one
# at the bottom right, a black arrow pointing left) stored as a Targa whose
# first column is the right one, a Sun raster of RGB order, a run-length Sun
# raster, an OS/2 1.x BMP whose colour table ends early, a BMP without its
# last row's padding, and a run-length Sun raster whose data ends early. The
# main window, then each file in the image's own window (Ctrl+F11, a click
# moves on); a screenshot of each goes to $1 (default /tmp/shots-pictures).
set -euo pipefail
cd "$(dirname "$0")/.."
shots=${1:-/tmp/shots-pictures}
. tools/look_common.sh
pictures="$work/pictures"
mkdir -p "$pictures"
python3 - "$pictures" <<'PY'
import struct, sys
folder = sys.argv[1]
W, H = 201, 121
def colour(x, y):
    if 8 <= x <= 60 and 8 <= y <= 50:
        return (220, 30, 30)
    if 130 <= x <= 190 and 60 <= y <= 112:
        return (30, 60, 220)
    if 70 <= x <= 120 and abs(y - 30) <= (x - 70) * 20 // 50:
        return (0, 0, 0)
    if 120 < x <= 170 and 26 <= y <= 34:
        return (0, 0, 0)
    return (255, 255, 255)
px = [[colour(x, y) for x in range(W)] for y in range(H)]
def put(name, data):
    with open(f"{folder}/{name}", "wb") as f:
        f.write(data)
# Descriptor 0x10: the bottom row first, each row from its right end.
rows = b"".join(bytes(px[H - 1 - r][W - 1 - c][::-1]) for r in range(H) for c in range(W))
put("a_right_to_left.tga", struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, W, H, 24, 0x10) + rows)
rows = b"".join(b"".join(bytes(px[y][x]) for x in range(W)) + b"\0" for y in range(H))
put("b_rgb_order.ras", struct.pack(">8I", 0x59A66A95, W, H, 24, len(rows), 3, 0, 0) + rows)
table = sorted({c for row in px for c in row})
index = {c: i for i, c in enumerate(table)}
data = bytes(index[px[y][x]] for y in range(H) for x in range(W))
runs, i = b"", 0
while i < len(data):
    n = 1
    while i + n < len(data) and data[i + n] == data[i] and n < 256:
        n += 1
    if n >= 3:
        runs += bytes([0x80, n - 1, data[i]])
    else:
        n = 1
        runs += data[i:i + 1]
    i += n
planes = bytes(c[0] for c in table) + bytes(c[1] for c in table) + bytes(c[2] for c in table)
put("c_run_length.ras", struct.pack(">8I", 0x59A66A95, W, H, 8, len(runs), 2, 1, len(planes)) + planes + runs)
stride = (W + 3) // 4 * 4
bgr = b"".join(bytes(c[::-1]) for c in table)
rows = b"".join(bytes(index[px[H - 1 - r][x]] for x in range(W)) + bytes(stride - W) for r in range(H))
offset = 14 + 12 + len(bgr)
put("d_os2_short_table.bmp", b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    + struct.pack("<IHHHH", 12, W, H, 1, 8) + bgr + rows)
stride = (W * 3 + 3) // 4 * 4
rows = b"".join(b"".join(bytes(px[H - 1 - r][x][::-1]) for x in range(W)) + bytes(stride - 3 * W)
                for r in range(H))
whole = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54) + struct.pack(
    "<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(rows), 2835, 2835, 0, 0) + rows
put("e_no_last_padding.bmp", whole[:-(stride - 3 * W)])
put("f_runs_ending_early.ras", struct.pack(">8I", 0x59A66A95, 40, 30, 8, 3, 2, 0, 0) + b"\x80\x09\x07")
PY
start_display

skip_first_start "$pictures/a_right_to_left.tga"
start "$pictures/a_right_to_left.tga"
sleep 20
shot 0-window
xdotool key ctrl+F11
sleep 4
n=1
for name in a-targa-right-to-left b-sun-rgb-order c-sun-run-length d-bmp-os2-short-table \
            e-bmp-no-last-padding f-sun-runs-ending-early; do
  shot "$n-$name"
  xdotool mousemove 640 400 click 1
  sleep 4
  n=$((n + 1))
done

"""When a folder handed to a running window of the program was first painted
whole in its grid: started beside the program, it says "ready", reads the
program's process id, waits for the program's window to be mapped and the
grid's area to settle (unchanged for two seconds), then hands the window
the folder over its own channel, as a second start with that folder would
("[FolderOpen(...)]" on the window's socket), and captures the area,
polled, until it has been unchanged for two seconds or the bound has
passed.

Printed is one line: the milliseconds from the request to each new picture
of the area, each with the number of its pixels in the colour of the
folder's thumbnails ("ms:pixels ..."), then "settled" or "unsettled". The
summary takes the whole grid to be the largest of those numbers that any
open of the same layout reached; an open that never reached it within the
bound never painted.

Arguments: the area as insets from the window's edges (left, top, right,
bottom), the window's socket, the folder, the bound in seconds.
"""
import socket
import sys
import time

import settled_paint as sp

# The thumbnails' colour (the photos are of one green, rgb(0, 200, 0)):
# green well up, red and blue low, as no part of the window is.
HIGH = bytes(1 if v >= 150 else 0 for v in range(256))
LOW = bytes(1 if v <= 80 else 0 for v in range(256))


def thumbnail_pixels(data):
    """The pixels of the thumbnails' colour in a capture of 32 bits a pixel
    (blue, green, red and a spare byte, as the server gives them)."""
    blue = int.from_bytes(data[0::4].translate(LOW), "little")
    green = int.from_bytes(data[1::4].translate(HIGH), "little")
    red = int.from_bytes(data[2::4].translate(LOW), "little")
    return (blue & green & red).bit_count()


def settle(screen, window, insets, limit_ns):
    """Polls until the area has not changed for two seconds."""
    start = changed = time.time_ns()
    last = None
    while time.time_ns() - changed < sp.SETTLED_NS:
        taken = screen.capture(window, insets)
        if taken is not None and taken[1] != last:
            last, changed = taken[1], taken[0]
        if time.time_ns() - start > limit_ns:
            sys.exit("open_paint: the window did not settle before the open")
        time.sleep(sp.POLL_S)


def main():
    insets = tuple(int(v) for v in sys.argv[1:5])
    channel, folder, bound = sys.argv[5], sys.argv[6], float(sys.argv[7])
    screen = sp.Screen()
    print("ready", flush=True)
    pid = int(sys.stdin.readline())
    window = screen.wait_mapped(pid)
    settle(screen, window, insets, sp.LIMIT_NS)

    quoted = folder.replace('"', '""')
    request = f'[FolderOpen("{quoted}")]\n'.encode()
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.connect(channel)
    start = time.time_ns()
    connection.sendall(request)

    pictures = []
    last = None
    changed = start
    settled = False
    while True:
        taken = screen.capture(window, insets, pixels=True)
        now = time.time_ns()
        if taken is not None and taken[1] != last:
            last, changed = taken[1], taken[0]
            pictures.append(((taken[0] - start) / 1e6, thumbnail_pixels(taken[2])))
        if pictures and now - changed >= sp.SETTLED_NS:
            settled = True
            break
        if now - start > bound * 1e9:
            break
        time.sleep(sp.POLL_S)
    screen.close()
    connection.settimeout(5)
    try:
        answer = connection.recv(16).strip()
    except OSError:
        answer = b""
    connection.close()
    if answer != b"ACK":
        sys.exit(f"open_paint: the window answered {answer!r} to the open")
    print(" ".join(f"{ms:.1f}:{count}" for ms, count in pictures),
          "settled" if settled else "unsettled")


if __name__ == "__main__":
    main()

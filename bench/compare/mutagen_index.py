#!/usr/bin/env python3
"""The peer of BM_Mp3IndexFolder: reads title, artist, album and bit rate of
every MP3 file of a folder with mutagen, warm cache, one thread. Writes the
rows as the benchmark does and prints the best of three passes in files per
second."""
import os
import sys
import time

from mutagen.mp3 import EasyMP3


def first(tags, key):
    values = tags.get(key) if tags is not None else None
    return values[0] if values else ""


def index(files, rows):
    for path in files:
        audio = EasyMP3(path)
        if rows is not None:
            rows.append("%s\t%s\t%s\t%s\t%d\n" % (
                os.path.basename(path), first(audio.tags, "title"), first(audio.tags, "artist"),
                first(audio.tags, "album"), audio.info.bitrate // 1000))


def main():
    folder, out = sys.argv[1], sys.argv[2]
    files = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".mp3"))
    rows = []
    index(files, rows)  # warms the cache
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.writelines(rows)
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        index(files, None)
        best = min(best, time.perf_counter() - start)
    print(len(files) / best)


if __name__ == "__main__":
    main()

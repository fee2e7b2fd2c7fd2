#!/usr/bin/env python3
"""Time to the first screen, beside less -R on the same files.

Starts the real binary and `less -R` in a pseudo-terminal (80x25,
TERM=xterm-256color, LANG=C.UTF-8) on a 4 KB and a 1 GiB text file, in turn,
many times, and takes for each run the time from just before the start to
the last byte of the first screen (the terminal then quiet for 300 ms). The
two programs alternate run by run, so a busy moment of the machine falls on
both alike. Prints the medians and the ratio (under 1: this program is the
quicker).

The files go to --dir and are kept and reused while their size matches.
Only the standard library is used.
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import measure  # noqa: E402  (the pseudo-terminal session)


def text_file(path, size):
    """Lines of 40 to 79 letters, `size` bytes in all."""
    if os.path.exists(path) and os.path.getsize(path) == size:
        return path
    block = bytearray()
    n = 0
    while len(block) < 1 << 20:
        width = 40 + n * 7 % 40
        block += bytes(ord("a") + (n + k) % 26 for k in range(width)) + b"\n"
        n += 1
    block = bytes(block[: 1 << 20])
    with open(path, "wb") as f:
        left = size
        while left > 0:
            f.write(block[: min(left, len(block))])
            left -= len(block)
    return path


def first_screen(argv, quit_key):
    start = time.monotonic()
    session = measure.Session(argv, 25)
    _, seconds, _ = session.settle(start, timeout=10.0, long_quiet=0.3)
    session.close(quit_key)
    return seconds


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "huepager"))
    p.add_argument("--less", default="/usr/bin/less")
    p.add_argument("--dir", default=os.environ.get("HUEPAGER_BENCH_DIR", "/tmp"))
    p.add_argument("--repeat", type=int, default=30, help="runs of each program on each file")
    p.add_argument("--big-mb", type=int, default=1024)
    args = p.parse_args()

    files = [("4 KB", text_file(os.path.join(args.dir, "huepager-start-4K.txt"), 4096)),
             ("%d MB" % args.big_mb, text_file(os.path.join(args.dir, "huepager-start-%dM.txt" % args.big_mb),
                                                args.big_mb << 20))]
    print("| file | huepager (median) | less -R (median) | ratio |")
    print("|---|---|---|---|")
    for label, path in files:
        ours, theirs = [], []
        for _ in range(args.repeat):
            ours.append(first_screen([args.binary, path], measure.QUIT["huepager"]))
            theirs.append(first_screen([args.less, "-R", path], measure.QUIT["less"]))
        a = statistics.median(t for t in ours if t is not None)
        b = statistics.median(t for t in theirs if t is not None)
        print("| %s | %.2f ms | %.2f ms | %.2fx |" % (label, a * 1000, b * 1000, a / b))


if __name__ == "__main__":
    main()

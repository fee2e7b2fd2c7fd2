#!/usr/bin/env python3
"""Bytes and time per key in the art view beside the line view, on screens
that are the same in both: dense art of 79 columns a row with CR LF line
ends, which neither view wraps. The art view pages over its canvas and the
line view over the file, but both hand the same screens to the same frame
writer, so the bytes should match. Also the time to the first screen in the
art view for a large picture (the canvas is built then).

Usage: bench/art_keys.py [--binary build/huepager] [--rows 25] [--repeat 20]
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure import KEYS, Session, dense_art_line  # noqa: E402

KEYS_USED = ("Down", "Up", "PgDn", "PgUp", "Home")


def art_rows(count, seed=7):
    state = [seed]
    return b"".join(dense_art_line(state, cells=79, end=b"\r\n") for _ in range(count))


def run(argv, rows, repeat):
    s = Session(argv, rows)
    start = time.monotonic()
    first_bytes, first_time, _ = s.settle(start, timeout=30.0, long_quiet=0.3)
    results = {k: [] for k in KEYS_USED}
    for name, count in (("Down", repeat), ("Up", repeat), ("PgDn", repeat), ("PgUp", repeat)):
        for _ in range(count):
            results[name].append(s.key(KEYS[name])[:2])
    for _ in range(max(3, repeat // 2)):
        s.key(KEYS["PgDn"])
        results["Home"].append(s.key(KEYS["Home"])[:2])
    s.close(b"\x1b")
    return first_bytes, first_time, results


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build", "huepager"))
    parser.add_argument("--rows", type=int, default=25)
    parser.add_argument("--repeat", type=int, default=20)
    parser.add_argument("--big-rows", type=int, default=50000, help="rows of the large picture for the first screen")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "art79.ans")
        with open(path, "wb") as f:
            f.write(art_rows(400))
        line = run([args.binary, path], args.rows, args.repeat)
        art = run([args.binary, "/w", path], args.rows, args.repeat)

        print("%dx80, dense art of 79 columns (%d repeats)" % (args.rows, args.repeat))
        print("| key | line view bytes | art view bytes | line view ms | art view ms |")
        print("|---|---|---|---|---|")
        for name in KEYS_USED:
            lb = median(n for n, _ in line[2][name])
            ab = median(n for n, _ in art[2][name])
            lt = median(t for _, t in line[2][name])
            at = median(t for _, t in art[2][name])
            print("| %s | %d | %d | %.2f | %.2f |" % (name, lb, ab, lt * 1000, at * 1000))

        big = os.path.join(directory, "big.ans")
        with open(big, "wb") as f:
            f.write(art_rows(args.big_rows))
        size_mb = os.path.getsize(big) / 1e6
        _, first_time, _ = run([args.binary, "/w", big], args.rows, 1)
        print("\nfirst screen of the art view on %.1f MB of dense art: %.0f ms" % (size_mb, first_time * 1000))


if __name__ == "__main__":
    main()

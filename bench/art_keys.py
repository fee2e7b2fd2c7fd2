#!/usr/bin/env python3
"""Bytes and time per key in the art view beside the line view, on screens
that are the same in both: dense art of 79 columns a row with CR LF line
ends, which neither view wraps. The art view pages over its canvas and the
line view over the file, but both hand the same screens to the same frame
writer, so the bytes should match. Also the time to the first screen in the
art view for a large picture (the canvas is built then). And the same
dense picture as an XBin in the VGA colours (the pc screen) beside one with
a palette of its own (the text screen, in RGB), on a 256-colour and a
direct-colour terminal.

Usage: bench/art_keys.py [--binary build/huepager] [--rows 25] [--repeat 20]
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure import GLYPHS, KEYS, Session, dense_art_line, lcg  # noqa: E402

KEYS_USED = ("Down", "Up", "PgDn", "PgUp", "Home")


def art_rows(count, seed=7):
    state = [seed]
    return b"".join(dense_art_line(state, cells=79, end=b"\r\n") for _ in range(count))


# The VGA colours as 6-bit values: the same picture either way, one drawn
# from the file's palette.
VGA_6BIT = bytes(v for rgb in ((0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0),
                               (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21),
                               (63, 21, 63), (63, 63, 21), (63, 63, 63)) for v in rgb)
VGA_6BIT = bytes(3) + VGA_6BIT
# A palette of its own: the VGA colours each moved a little, so none is one.
OWN_6BIT = bytes(min(63, v + 1) for v in VGA_6BIT)


def xbin(rows, palette=None, seed=7):
    """80 columns of block glyphs, each cell its own colours (never the
    same foreground and background)."""
    state = [seed]
    head = b"XBIN\x1a" + (80).to_bytes(2, "little") + rows.to_bytes(2, "little") + b"\x10"
    head += b"\x01" if palette else b"\x00"
    cells = bytearray()
    for _ in range(80 * rows):
        fg = lcg(state) % 16
        bg = (fg + 1 + lcg(state) % 15) % 16
        cells += bytes((GLYPHS[lcg(state) % len(GLYPHS)], bg << 4 | fg))
    return head + (palette or b"") + bytes(cells)


def run(argv, rows, repeat, environment=None):
    s = Session(argv, rows, environment=environment)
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

        vga = os.path.join(directory, "vga.xb")
        own = os.path.join(directory, "own.xb")
        with open(vga, "wb") as f:
            f.write(xbin(400))
        with open(own, "wb") as f:
            f.write(xbin(400, OWN_6BIT))
        # Each own-palette run beside the VGA one on the same terminal.
        pairs = []
        for terminal, colorterm in (("256 colours", ""), ("direct colour", "truecolor")):
            environment = {"COLORTERM": colorterm}
            pairs.append((terminal, run([args.binary, vga], args.rows, args.repeat, environment),
                          run([args.binary, own], args.rows, args.repeat, environment)))
        print("\n%dx80, a dense XBin: bytes per key in the VGA colours / with its own palette (ratio)" % args.rows)
        print("| key | " + " | ".join(terminal for terminal, _, _ in pairs) + " |")
        print("|---|" + "---|" * len(pairs))
        for name in KEYS_USED:
            cells = []
            for _, vga_run, own_run in pairs:
                base = median(n for n, _ in vga_run[2][name])
                b = median(n for n, _ in own_run[2][name])
                cells.append("%d / %d (%.2fx)" % (base, b, b / base))
            print("| %s | %s |" % (name, " | ".join(cells)))


if __name__ == "__main__":
    main()

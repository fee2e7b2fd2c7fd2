#!/usr/bin/env python3
"""Bytes per frame of a playback against the floor of the frames shown.

Plays generated pieces in the real binary (`--baud N /p`) in a pseudo-
terminal (TERM=xterm-256color, LANG=C.UTF-8) and reads what it writes as it
comes, each read taken as one frame (frames go out at most 60 a second, so a
read holds one, or a few when the machine is slow: then their floor is the
floor of their sum, the stricter figure). Each frame's bytes are set beside
the fewest bytes floor.py's greedy encoder needs for the same visible
change. The pieces: floor.py's art-like fixtures, an ANSiMation that
redraws the screen with ESC[H, and one that draws down past the window and
back up. Prints a Markdown table: total bytes / total floor, and the median
frame's ratio; with --judge, ends with status 1 over 1.1x.
"""

import argparse
import os
import select
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import floor  # noqa: E402
import measure  # noqa: E402

TARGET = 1.1


def animation():
    """Eight passes over the same 20 rows, each in other colours and glyphs."""
    out = b""
    for frame in range(8):
        out += b"\x1b[H"
        for row in range(20):
            colour = 31 + (frame + row) % 7
            glyph = bytes([0xB0 + (frame + row) % 3])
            out += b"\x1b[%d;%dm" % (colour, 40 + frame % 8) + glyph * 60 + b"\x1b[0m\r\n"
    return out


def scroller():
    """Rows drawn down past the window, then the cursor sent back up."""
    out = b""
    for row in range(60):
        out += b"\x1b[%dm" % (31 + row % 7) + (b"row %02d " % row) * 9 + b"\r\n"
    for row in range(0, 60, 5):
        out += b"\x1b[%d;1H\x1b[1;33mback %02d\x1b[0m" % (row + 1, row)
    return out


def pieces(directory):
    made = {name: path for name, path in floor.fixtures(directory).items() if name.startswith("art-like")}
    for name, data in (("animation", animation()), ("scroll up and down", scroller())):
        path = os.path.join(directory, "huepager-play-%s.ans" % name.split()[0])
        measure.write_if_changed(path, data)
        made[name] = path
    return made


def play(binary, path, rows, baud, seconds):
    session = measure.Session([binary, "--baud", str(baud), "/p", path], rows)
    term = floor.Terminal(rows, 80)
    frames = []
    start = time.monotonic()
    first = True
    while time.monotonic() - start < seconds:
        ready, _, _ = select.select([session.fd], [], [], 0.5)
        if not ready:
            if session.sleeping():
                break  # done: the art view waits for a key
            continue
        try:
            data = os.read(session.fd, 65536)
        except OSError:
            break
        if not data:
            break
        before = term.copy()
        term.feed(data)
        if first:  # the start-up: the terminal set up, the blank first frame
            first = False
            continue
        frames.append((len(data), floor.floor_bytes(before, term, rows - 1)))
    session.close(b"\x1b")
    return frames


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "huepager"))
    p.add_argument("--dir", default="/tmp", help="where the pieces go")
    p.add_argument("--rows", type=int, default=25)
    p.add_argument("--baud", type=int, default=57600)
    p.add_argument("--seconds", type=float, default=6.0, help="of each piece's playing")
    p.add_argument("--judge", action="store_true", help="status 1 when a figure is over the target")
    args = p.parse_args()
    over = []
    print("| piece | frames | bytes / floor, times the floor | median frame | target |")
    print("|---|---|---|---|---|")
    for name, path in pieces(args.dir).items():
        print("play floor: %s ..." % name, file=sys.stderr)
        frames = [f for f in play(args.binary, path, args.rows, args.baud, args.seconds) if f[1] > 0]
        ours = sum(f[0] for f in frames)
        least = sum(f[1] for f in frames)
        total = ours / least if least else None
        median = statistics.median(f[0] / f[1] for f in frames) if frames else None
        print("| %s | %d | %d B / %d B, %s | %s | <= %.1fx |" % (
            name, len(frames), ours, least, "%.2fx" % total if total else "-",
            "%.2fx" % median if median else "-", TARGET))
        if total is None or total > TARGET:
            over.append(name)
    if over:
        print("bytes per frame over %.1fx the floor: %s" % (TARGET, ", ".join(over)), file=sys.stderr)
    return 1 if args.judge and over else 0


if __name__ == "__main__":
    sys.exit(main())

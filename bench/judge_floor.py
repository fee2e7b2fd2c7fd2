#!/usr/bin/env python3
"""Judges the bytes-per-key table of floor.py: every figure within its target.

Reads the Markdown table floor.py prints from standard input, passes it on,
and ends with status 1, naming each figure, when the bytes a key sent exceed
its target times the floor. The targets (1.1x to 1.5x) are the headroom over
the frame writer's figures of about 1.0x, so only a real regression fails;
bytes, not times, so a slow machine cannot. A table without figures fails
too: a floor that stopped measuring must not pass.
"""

import re
import sys

FIGURE = re.compile(r"(\d+) B / (\d+) B, ([0-9.]+)x")
TARGET = re.compile(r"<= ([0-9.]+)x")


def main():
    judged, over = 0, []
    for line in sys.stdin:
        sys.stdout.write(line)
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        target = TARGET.fullmatch(cells[-1]) if len(cells) >= 4 else None
        if target is None:
            continue
        limit = float(target.group(1))
        for cell in cells[2:-1]:
            figure = FIGURE.fullmatch(cell)
            judged += 1
            if figure is None or float(figure.group(3)) > limit:
                over.append("%s, %s: %s, target <= %.1fx" % (cells[0], cells[1], cell, limit))
    if judged == 0:
        over.append("no figures in the table")
    for o in over:
        print("bytes per key over the floor's target: " + o, file=sys.stderr)
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())

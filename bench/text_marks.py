#!/usr/bin/env python3
"""Peak RSS of the text view on one line of marks: a character followed by
N combining acute accents (U+0301) or N zero-width spaces (U+200B), the
real binary in a pseudo-terminal (measure.py's harness). The first screen
and then End are shown; the process's VmHWM is read after each. A line of
marks should cost what any long line costs: a few megabytes.

Files go to HUEPAGER_BENCH_DIR (default /tmp) and are kept while their size
matches. --counts sets the lengths (default 1000000 and 10000000).
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402

MARKS = {"U+0301": "\u0301".encode(), "U+200B": "\u200b".encode()}


def marks_file(directory, name, mark, count):
    path = os.path.join(directory, "huepager-marks-%s-%d.txt" % (name[2:], count))
    size = 1 + len(mark) * count + 1
    if not (os.path.exists(path) and os.path.getsize(path) == size):
        with open(path, "wb") as f:
            f.write(b"x")
            block = mark * 65536
            left = count
            while left > 0:
                n = min(left, 65536)
                f.write(block[: n * len(mark)])
                left -= n
            f.write(b"\n")
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "huepager"))
    parser.add_argument("--counts", type=int, nargs="+", default=[1000000, 10000000])
    parser.add_argument("--marks", nargs="+", default=list(MARKS), choices=list(MARKS))
    args = parser.parse_args()
    directory = os.environ.get("HUEPAGER_BENCH_DIR", "/tmp")
    print("%-8s %10s %10s %14s %14s" % ("mark", "count", "file MB", "first MB", "End MB"))
    for name in args.marks:
        for count in args.counts:
            path = marks_file(directory, name, MARKS[name], count)
            s = measure.Session([os.path.abspath(args.binary), "/u", path], 25)
            s.settle(time.monotonic(), timeout=600.0, long_quiet=0.3)
            first = measure.proc_fields(s.pid)["hwm_kb"]
            s.key(measure.KEYS["End"], timeout=600.0)
            end = measure.proc_fields(s.pid)["hwm_kb"]
            s.close(measure.QUIT["huepager"])
            print("%-8s %10d %10.1f %14.1f %14.1f" % (name, count, os.path.getsize(path) / 1e6, first / 1024, end / 1024))


if __name__ == "__main__":
    main()

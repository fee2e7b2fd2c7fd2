#!/usr/bin/env python3
"""Peak RSS after End on a large file, the viewer beside less -R, and where
the memory goes.

Each program is run --runs times in turn in a pseudo-terminal (as
measure.py runs them), End is pressed, and once the terminal is quiet the
process's VmHWM is read, with its resident memory by mapping from
/proc/PID/smaps: the program's own memory (heap, anonymous, stack), the
program's file, and the shared libraries and locale files, whose resident
pages are page cache shared with every process and vary from run to run
with where they land. Medians are printed, so one unlucky layout does not
decide a figure.

Only the standard library is used.
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402


def resident_by_kind(pid, program):
    kinds = {"own": 0, "file": 0, "shared": 0}
    kind = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and not fields[0].endswith(":"):
                name = fields[5] if len(fields) > 5 else ""
                if name == "" or name in ("[heap]", "[stack]"):
                    kind = "own"
                elif os.path.basename(name) == os.path.basename(program):
                    kind = "file"
                elif name.startswith("["):
                    kind = None  # vdso and the like
                else:
                    kind = "shared"
            elif fields[0] == "Rss:" and kind is not None:
                kinds[kind] += int(fields[1])
    return kinds


def end_sample(name, argv, rows, columns):
    keys = measure.KEYS if name == "huepager" else measure.LESS_KEYS
    s = measure.Session(argv, rows, columns)
    s.settle(time.monotonic(), timeout=30.0, long_quiet=0.3)
    s.key(keys["End"], timeout=600.0)
    sample = dict(resident_by_kind(s.pid, argv[0]), hwm=measure.proc_fields(s.pid)["hwm_kb"])
    s.close(measure.QUIT[name])
    return sample


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", default=os.path.join(measure.ROOT, "build", "huepager"))
    p.add_argument("--less", default="/usr/bin/less")
    p.add_argument("--dir", default="/tmp", help="where the generated file goes")
    p.add_argument("--big-mb", type=int, default=600)
    p.add_argument("--sizes", default="80x25,80x50")
    p.add_argument("--runs", type=int, default=7)
    args = p.parse_args()

    path = measure.big_file(args.dir, "long", args.big_mb)
    programs = [("huepager", [args.binary, path])]
    if os.access(args.less, os.X_OK):
        programs.append(("less", [args.less, "-R", path]))
    print("| program, size | peak RSS (median) | own: heap, anonymous, stack | its file | shared libraries, locale |")
    print("|---|---|---|---|---|")
    for size in args.sizes.split(","):
        columns, rows = (int(v) for v in size.split("x"))
        samples = {name: [] for name, _ in programs}
        for _ in range(args.runs):
            for name, argv in programs:
                samples[name].append(end_sample(name, argv, rows, columns))
        for name, _ in programs:
            median = {k: statistics.median(s[k] for s in samples[name]) for k in ("hwm", "own", "file", "shared")}
            print("| %s, %dx%d | %d kB (%d to %d) | %d kB | %d kB | %d kB |" % (
                name, columns, rows, median["hwm"], min(s["hwm"] for s in samples[name]),
                max(s["hwm"] for s in samples[name]), median["own"], median["file"], median["shared"]))


if __name__ == "__main__":
    main()

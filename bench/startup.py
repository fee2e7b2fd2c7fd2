#!/usr/bin/env python3
"""Time to the first screen, beside less -R on the same files.

Starts the real binary and `less -R` in a pseudo-terminal (80x25,
TERM=xterm-256color, LANG=C.UTF-8) on a 4 KB and a 1 GiB text file, in turn,
many times, and takes for each run the time from just before the start to
the last byte of the first screen (the terminal then quiet for 300 ms). The
two programs alternate run by run, so a busy moment of the machine falls on
both alike. Prints the medians and the ratio (under 1: this program is the
quicker), and beside them the same time for `/bin/echo`, what starting any
program in the harness costs.

The files go to --dir and are kept and reused while their size matches.
Only the standard library is used.
"""

import argparse
import fcntl
import os
import select
import statistics
import struct
import sys
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import measure  # noqa: E402  (the quit keys)

ENVIRONMENT = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin",
               "HOME": os.environ.get("HOME", "/tmp"), "LESSHISTFILE": "-"}
QUIET_S = 0.3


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
    """Seconds from just before the start to the last byte of the first
    screen. The program is started with posix_spawn (no copy of this
    interpreter is made, so the harness adds little) as a session leader
    whose standard descriptors open the pseudo-terminal, its controlling
    terminal then."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    name = os.ttyname(slave)
    start = time.monotonic()
    pid = os.posix_spawn(argv[0], argv, ENVIRONMENT, setsid=True, file_actions=[
        (os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0), (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2),
        (os.POSIX_SPAWN_CLOSE, master), (os.POSIX_SPAWN_CLOSE, slave)])
    os.close(slave)
    last = None
    while select.select([master], [], [], QUIET_S)[0]:
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data:
            break
        last = time.monotonic()
    os.write(master, quit_key)
    os.waitpid(pid, 0)
    os.close(master)
    return last - start if last is not None else None


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", action="append",
                   help="the program to time (default build/huepager); given twice, both are timed in the same run")
    p.add_argument("--less", default="/usr/bin/less")
    p.add_argument("--dir", default=os.environ.get("HUEPAGER_BENCH_DIR", "/tmp"))
    p.add_argument("--repeat", type=int, default=30, help="runs of each program on each file")
    p.add_argument("--big-mb", type=int, default=1024)
    args = p.parse_args()

    files = [("4 KB", text_file(os.path.join(args.dir, "huepager-start-4K.txt"), 4096)),
             ("%d MB" % args.big_mb, text_file(os.path.join(args.dir, "huepager-start-%dM.txt" % args.big_mb),
                                                args.big_mb << 20))]
    binaries = args.binary or [os.path.join(ROOT, "build", "huepager")]
    names = ["huepager" if len(binaries) == 1 else "huepager %s" % b for b in binaries]
    print("| file | %s | less -R | /bin/echo x |" % " | ".join("%s (ratio to less)" % n for n in names))
    print("|---|%s---|---|" % ("---|" * len(binaries)))
    for label, path in files:
        times = {k: [] for k in binaries + ["less", "echo"]}
        for _ in range(args.repeat):
            for b in binaries:
                times[b].append(first_screen([b, path], measure.QUIT["huepager"]))
            times["less"].append(first_screen([args.less, "-R", path], measure.QUIT["less"]))
            times["echo"].append(first_screen(["/bin/echo", "x"], b"q"))
        median = {k: statistics.median(t for t in ts if t is not None) for k, ts in times.items()}
        cells = ["%.2f ms (%.2fx)" % (median[b] * 1000, median[b] / median["less"]) for b in binaries]
        print("| %s | %s | %.2f ms | %.2f ms |" % (label, " | ".join(cells), median["less"] * 1000, median["echo"] * 1000))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Measures the viewer as a user feels it, beside less -R, in one run.

Runs the real binary in a pseudo-terminal of a given size (TERM=xterm-256color,
LANG=C.UTF-8), answers nothing, sends keys, and records for each key the bytes
the program wrote to the terminal and the time from the key to its last output
byte (the key counts as done once the terminal has been quiet for --quiet-ms
and the process sleeps). It also records CPU time and context switches while
the program waits for a key, and the peak RSS after End on a large file. When
less is installed it does the same with `less -R` and prints the ratios; with
the scan benchmark built it adds the End scan rows from the same run.

Only the standard library is used.
"""

import argparse
import json
import os
import pty
import select
import signal
import statistics
import struct
import subprocess
import sys
import termios
import fcntl
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# xterm-256color in keypad-transmit mode, which both programs switch on.
KEYS = {
    "Down": b"\x1bOB",
    "Up": b"\x1bOA",
    "PgDn": b"\x1b[6~",
    "PgUp": b"\x1b[5~",
    "Home": b"\x1bOH",
    "End": b"\x1bOF",
}
# less has no default binding for every keypad sequence; g and G are its own.
LESS_KEYS = dict(KEYS, Home=b"g", End=b"G")
QUIT = {"huepager": b"\x1b", "less": b"q"}

LINE_LIMIT = 1022
PAGE_SLOTS = 13000


# ---------------------------------------------------------------- files

def lcg(state):
    state[0] = (state[0] * 1664525 + 1013904223) & 0xFFFFFFFF
    return state[0] >> 8


GLYPHS = [0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xDD, 0xDE]


def dense_art_line(state, cells=80, end=b"\n"):
    """80 cells, each with its own colour sequence and a block glyph (the
    same generator as the draw benchmark)."""
    out = bytearray()
    last_fg = -1
    for _ in range(cells):
        while True:
            fg = lcg(state) % 8
            bg = lcg(state) % 8
            if fg != bg and fg != last_fg:
                break
        last_fg = fg
        out += b"\x1b[%d;3%d;4%dm" % (lcg(state) % 2, fg, bg)
        out.append(GLYPHS[lcg(state) % len(GLYPHS)])
    out += b"\x1b[0m" + end
    return bytes(out)


def plain_line(state):
    length = 40 + lcg(state) % 40
    out = bytearray()
    for _ in range(length):
        r = lcg(state) % 32
        out.append(0x20 if r < 5 else 0x61 + r % 26)
    out += b"\n"
    return bytes(out)


def cp437_to_utf8(data):
    """The art as less must be given it to show the same screen: in a UTF-8
    locale it would show a lone byte 0xDB as <DB>."""
    table = {0xB0: "\u2591", 0xB1: "\u2592", 0xB2: "\u2593", 0xDB: "\u2588",
             0xDC: "\u2584", 0xDF: "\u2580", 0xDD: "\u258C", 0xDE: "\u2590"}
    out = bytearray()
    for b in data:
        out += table[b].encode() if b in table else bytes([b])
    return bytes(out)


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


def small_files(directory):
    state = [4242]
    art = b"".join(dense_art_line(state) for _ in range(400))
    state = [4242]
    plain = b"".join(plain_line(state) for _ in range(2000))
    files = {
        "art": (os.path.join(directory, "huepager-measure-art.ans"), art),
        "art-utf8": (os.path.join(directory, "huepager-measure-art.utf8"), cp437_to_utf8(art)),
        "plain": (os.path.join(directory, "huepager-measure-plain.txt"), plain),
    }
    for path, data in files.values():
        write_if_changed(path, data)
    return {k: v[0] for k, v in files.items()}


def big_file(directory, kind, mb):
    """The scan benchmark's file of this kind and size; made here (by
    repeating one block) when the benchmark has not made it yet."""
    path = os.path.join(directory, "huepager-bench-%s-%dM.txt" % (kind, mb))
    size = mb << 20
    if os.path.exists(path) and os.path.getsize(path) == size:
        return path
    state = [12345]
    block = bytearray()
    while len(block) < (1 << 20) - 1100:
        n = lcg(state) % 80 if kind == "short" else 1021
        block += bytes(0x20 if (r := lcg(state) % 32) < 5 else 0x61 + r % 26 for _ in range(n))
        block += b"\n"
    with open(path + ".part", "wb") as f:
        left = size
        while left > 0:
            f.write(block[:left])
            left -= min(left, len(block))
    os.replace(path + ".part", path)
    return path


def scan_extent(path, text_rows):
    """The bytes the End scan reads from page 0: up to the end of the file,
    or up to where the index fills (12999 pages of text_rows - 1 lines)."""
    limit = (PAGE_SLOTS - 1) * (text_rows - 1)
    pieces = 0
    offset = 0
    size = os.path.getsize(path)
    with open(path, "rb") as f:
        data = b""
        base = 0
        while pieces < limit:
            start = offset - base
            lf = data.find(b"\n", start, start + LINE_LIMIT)
            if lf < 0 and len(data) - start < LINE_LIMIT:
                more = f.read(4 << 20)
                if more:
                    data = data[start:] + more
                    base = offset
                    continue
                return size  # the last line has no LF: the file ends with it
            offset = base + (lf + 1 if lf >= 0 else start + LINE_LIMIT)
            pieces += 1
            if offset >= size:
                return size  # its read leaves the end-of-file indicator clear; the next one sets it
    return offset


# ---------------------------------------------------------------- sessions

def proc_fields(pid):
    with open("/proc/%d/stat" % pid) as f:
        stat = f.read()
    rest = stat[stat.rindex(")") + 2:].split()
    state = rest[0]
    ticks = int(rest[11]) + int(rest[12])  # utime + stime
    status = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, value = line.partition(":")
            status[key] = value.strip()
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            cpu_ns = int(f.read().split()[0])
    except OSError:
        cpu_ns = ticks * 1_000_000_000 // os.sysconf("SC_CLK_TCK")
    return {
        "state": state,
        "cpu_ns": cpu_ns,
        "ticks": ticks,
        "voluntary": int(status.get("voluntary_ctxt_switches", "0")),
        "nonvoluntary": int(status.get("nonvoluntary_ctxt_switches", "0")),
        "hwm_kb": int(status.get("VmHWM", "0 kB").split()[0]),
        "rss_kb": int(status.get("VmRSS", "0 kB").split()[0]),
    }


class Session:
    def __init__(self, argv, rows, columns=80, quiet_ms=30, environment=None):
        self.quiet = quiet_ms / 1000.0
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin",
               "HOME": os.environ.get("HOME", "/tmp"), "LESSHISTFILE": "-"}
        env.update(environment or {})
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd
        self.transcript = []

    def sleeping(self):
        try:
            return proc_fields(self.pid)["state"] in ("S", "T", "t")
        except OSError:
            return True

    def settle(self, start, timeout=60.0, long_quiet=None):
        """Reads until the terminal has been quiet for the quiet window and
        the process sleeps. Returns (bytes, seconds from start to the last
        byte or None, the bytes)."""
        quiet = self.quiet if long_quiet is None else long_quiet
        chunks = []
        last = None
        while True:
            now = time.monotonic()
            if now - start > timeout:
                break
            wait = (last if last is not None else start) + quiet - now
            if wait <= 0:
                if self.sleeping():
                    break
                wait = 0.002
            ready, _, _ = select.select([self.fd], [], [], wait)
            if ready:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    break
                if not data:
                    break
                last = time.monotonic()
                chunks.append(data)
        out = b"".join(chunks)
        self.transcript.append(out)
        return len(out), (last - start if last is not None else None), out

    def key(self, sequence, timeout=60.0):
        start = time.monotonic()
        os.write(self.fd, sequence)
        return self.settle(start, timeout)

    def idle(self, seconds):
        """CPU and context switches while nothing is sent for `seconds`."""
        before = proc_fields(self.pid)
        end = time.monotonic() + seconds
        written = 0
        while True:
            left = end - time.monotonic()
            if left <= 0:
                break
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    written += len(os.read(self.fd, 65536))
                except OSError:
                    break
        after = proc_fields(self.pid)
        return {
            "cpu_ms": (after["cpu_ns"] - before["cpu_ns"]) / 1e6,
            "ticks": after["ticks"] - before["ticks"],
            "switches": (after["voluntary"] - before["voluntary"]) + (after["nonvoluntary"] - before["nonvoluntary"]),
            "bytes": written,
        }

    def close(self, quit_key):
        try:
            os.write(self.fd, quit_key)
            self.settle(time.monotonic(), timeout=2.0)
        except OSError:
            pass
        for _ in range(100):
            done, _ = os.waitpid(self.pid, os.WNOHANG)
            if done:
                break
            time.sleep(0.01)
        else:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def argv_for(program, binary, less, path):
    return [binary, path] if program == "huepager" else [less, "-R", path]


def key_run(program, argv, rows, quiet_ms, repeat):
    """The key sequence on one file at one size: Down and Up from the top,
    PgDn and PgUp, and Home after a PgDn."""
    keys = KEYS if program == "huepager" else LESS_KEYS
    s = Session(argv, rows, quiet_ms=quiet_ms)
    first_bytes, first_time, _ = s.settle(time.monotonic(), timeout=10.0, long_quiet=0.3)
    results = {k: [] for k in ("Down", "Up", "PgDn", "PgUp", "Home")}
    for name, count in (("Down", repeat), ("Up", repeat), ("PgDn", max(3, repeat // 2)), ("PgUp", max(3, repeat // 2))):
        for _ in range(count):
            n, t, _ = s.key(keys[name])
            results[name].append((n, t))
    for _ in range(max(3, repeat // 3)):
        n, t, _ = s.key(keys["PgDn"])
        results["PgDn"].append((n, t))
        n, t, _ = s.key(keys["Home"])
        results["Home"].append((n, t))
    s.close(QUIT[program])
    return {"start_bytes": first_bytes, "start_time": first_time, "keys": results}


def idle_run(program, argv, rows, seconds, quiet_ms):
    s = Session(argv, rows, quiet_ms=quiet_ms)
    s.settle(time.monotonic(), timeout=10.0, long_quiet=0.3)
    s.key((KEYS if program == "huepager" else LESS_KEYS)["Down"])
    result = s.idle(seconds)
    s.close(QUIT[program])
    return result


def end_run(program, argv, rows, quiet_ms):
    keys = KEYS if program == "huepager" else LESS_KEYS
    s = Session(argv, rows, quiet_ms=quiet_ms)
    s.settle(time.monotonic(), timeout=30.0, long_quiet=0.3)
    n, t, out = s.key(keys["End"], timeout=600.0)
    fields = proc_fields(s.pid)
    s.close(QUIT[program])
    return {"bytes": n, "time": t, "hwm_kb": fields["hwm_kb"], "too_big": b"File too big" in out}


# ---------------------------------------------------------------- report

def median_bytes(samples):
    return statistics.median(n for n, _ in samples)


def median_ms(samples):
    times = [t for _, t in samples if t is not None]
    return statistics.median(times) * 1000 if times else 0.0


def fmt_ratio(x):
    return "%.2fx" % x if x is not None else "-"


def ratio(a, b):
    return a / b if b else None


def verdict(ok):
    return "yes" if ok else "**no**"


def run_scan_bench(bench, directory, mb, min_time):
    env = dict(os.environ, HUEPAGER_BENCH_DIR=directory, HUEPAGER_BENCH_MB=str(mb))
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=%g" % min_time,
                          "--benchmark_filter=end_scan|reference_count"],
                         env=env, check=True, capture_output=True, text=True).stdout
    rates = {}
    for b in json.loads(out)["benchmarks"]:
        rates[b["name"]] = (b["bytes_per_second"], b.get("scanned_MB"))
    return rates


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "huepager"))
    p.add_argument("--scan-bench", default=None, help="scan_bench binary (default: beside the binary, bench/scan_bench)")
    p.add_argument("--less", default="/usr/bin/less")
    p.add_argument("--dir", default="/tmp", help="where the generated files go")
    p.add_argument("--big-mb", type=int, default=600, help="size of the large files for End and RSS")
    p.add_argument("--small-mb", type=int, default=64, help="the smaller size, to show RSS is flat in the file size")
    p.add_argument("--sizes", default="80x25,80x50")
    p.add_argument("--repeat", type=int, default=12, help="Down and Up presses per run")
    p.add_argument("--idle", type=float, default=10.0, help="seconds of waiting for a key")
    p.add_argument("--end-repeat", type=int, default=3, help="End runs per file and size (the median counts)")
    p.add_argument("--quiet-ms", type=float, default=30.0)
    p.add_argument("--bench-min-time", type=float, default=0.5)
    p.add_argument("--json", help="also write every figure to this file")
    args = p.parse_args()

    less = args.less if os.access(args.less, os.X_OK) else None
    scan_bench = args.scan_bench or os.path.join(os.path.dirname(os.path.abspath(args.binary)), "bench", "scan_bench")
    programs = ["huepager"] + (["less"] if less else [])
    sizes = [tuple(int(v) for v in s.split("x")) for s in args.sizes.split(",")]
    report = {"sizes": args.sizes, "big_mb": args.big_mb}

    # The scan rows first: the benchmark makes the large files.
    scan = None
    if os.access(scan_bench, os.X_OK):
        print("scan benchmark ...", file=sys.stderr)
        scan = run_scan_bench(scan_bench, args.dir, args.big_mb, args.bench_min_time)
        report["scan_bench"] = scan
    small = small_files(args.dir)
    big = {kind: big_file(args.dir, kind, args.big_mb) for kind in ("short", "long")}
    smaller = big_file(args.dir, "long", args.small_mb)

    def file_for(program, name):
        return small["art-utf8"] if program == "less" and name == "art" else small[name]

    keys = {}
    for program in programs:
        for (columns, rows) in sizes:
            for name in ("art", "plain"):
                print("keys: %s %dx%d %s ..." % (program, columns, rows, name), file=sys.stderr)
                argv = argv_for(program, args.binary, less, file_for(program, name))
                keys[(program, rows, name)] = key_run(program, argv, rows, args.quiet_ms, args.repeat)
    report["keys"] = {"%s %d %s" % k: v for k, v in keys.items()}

    idle = {}
    for program in programs:
        print("idle: %s %.0f s ..." % (program, args.idle), file=sys.stderr)
        idle[program] = idle_run(program, argv_for(program, args.binary, less, file_for(program, "art")), sizes[0][1], args.idle, args.quiet_ms)
    report["idle"] = idle

    ends = {}
    for program in programs:
        for (columns, rows) in sizes:
            for kind, path in (("short", big["short"]), ("long", big["long"]), ("long-small", smaller)):
                print("End: %s %dx%d %s ..." % (program, columns, rows, os.path.basename(path)), file=sys.stderr)
                runs = [end_run(program, argv_for(program, args.binary, less, path), rows, args.quiet_ms)
                        for _ in range(args.end_repeat)]
                r = dict(runs[0], time=statistics.median(x["time"] or 0 for x in runs),
                         hwm_kb=max(x["hwm_kb"] for x in runs), times=[x["time"] for x in runs])
                r["scanned"] = scan_extent(path, rows - 1) if program == "huepager" else os.path.getsize(path)
                ends[(program, rows, kind)] = r
    report["end"] = {"%s %d %s" % k: v for k, v in ends.items()}

    # ------------------------------------------------------------ table
    lines = []
    add = lines.append
    add("| figure | huepager | reference | ratio | target | met |")
    add("|---|---|---|---|---|---|")
    if scan:
        for kind, target in (("short", 0.4), ("long", 0.7)):
            ours, scanned = scan["end_scan/" + kind]
            ref, _ = scan["reference_count/" + kind]
            r = ours / ref
            add("| End scan, %s lines (%.0f MB scanned of %d MB) | %.0f MB/s | read+memchr %.0f MB/s | %.2fx | >= %.1fx | %s |"
                % ("1022-byte" if kind == "long" else "short", scanned or 0, args.big_mb, ours / 1e6, ref / 1e6, r, target, verdict(r >= target)))
    if less:
        for (columns, rows) in sizes:
            for kind in ("short", "long"):
                o = ends[("huepager", rows, kind)]
                l = ends[("less", rows, kind)]
                ours_rate = o["scanned"] / o["time"] if o["time"] else 0
                less_rate = l["scanned"] / l["time"] if l["time"] else 0
                r = ratio(ours_rate, less_rate)
                note = " (index full at %.0f MB)" % (o["scanned"] / 1e6) if o["too_big"] else ""
                add("| End, whole program, %s lines %d MB, %dx%d%s | %.0f MB/s (%.0f ms) | less -R %.0f MB/s (%.0f ms) | %s | >= 10x | %s |"
                    % ("1022-byte" if kind == "long" else "short", args.big_mb, columns, rows, note, ours_rate / 1e6, o["time"] * 1000,
                       less_rate / 1e6, l["time"] * 1000, fmt_ratio(r), verdict(r is not None and r >= 10)))
    for key, target in (("Down", 2.0), ("Up", 2.0), ("PgDn", 1.5), ("PgUp", 1.5), ("Home", 1.5)):
        for (columns, rows) in sizes:
            for name in ("art", "plain"):
                o = median_bytes(keys[("huepager", rows, name)]["keys"][key])
                if less:
                    l = median_bytes(keys[("less", rows, name)]["keys"][key])
                    r = ratio(o, l)
                    extra = ""
                    if key in ("PgDn", "PgUp", "Home"):
                        extra = "; full repaint %d B" % keys[("huepager", rows, name)]["start_bytes"]
                    add("| bytes per %s, %s, %dx%d | %d B | less -R %d B%s | %s | <= %.1fx | %s |"
                        % (key, "dense art" if name == "art" else "plain text", columns, rows, o, l, extra, fmt_ratio(r), target,
                           verdict(r is not None and r <= target)))
                else:
                    add("| bytes per %s, %s, %dx%d | %d B | - | - | <= %.1fx of less | - |"
                        % (key, "dense art" if name == "art" else "plain text", columns, rows, o, target))
    for key in ("Down", "PgDn", "Up", "PgUp", "Home"):
        for (columns, rows) in sizes:
            limit = 2.0 if rows <= 25 else 4.0
            for name in ("art", "plain"):
                o = median_ms(keys[("huepager", rows, name)]["keys"][key])
                ref = ""
                if less:
                    ref = "less -R %.2f ms" % median_ms(keys[("less", rows, name)]["keys"][key])
                measured = key in ("Down", "PgDn")
                add("| key to quiet terminal, %s, %s, %dx%d (median) | %.2f ms | %s | - | %s | %s |"
                    % (key, "dense art" if name == "art" else "plain text", columns, rows, o, ref,
                       "<= %.0f ms" % limit if measured else "(for information)", verdict(o <= limit) if measured else "-"))
    o = idle["huepager"]
    ref = "less -R %.2f ms, %d switches" % (idle["less"]["cpu_ms"], idle["less"]["switches"]) if less else "-"
    add("| CPU and wake-ups waiting %.0f s for a key | %.2f ms CPU, %d switches | %s | - | 0 ms, 0 | %s |"
        % (args.idle, o["cpu_ms"], o["switches"], ref, verdict(o["cpu_ms"] == 0 and o["switches"] == 0)))
    for (columns, rows) in sizes:
        o = ends[("huepager", rows, "long")]["hwm_kb"]
        o_small = ends[("huepager", rows, "long-small")]["hwm_kb"]
        if less:
            l = ends[("less", rows, "long")]["hwm_kb"]
            l_small = ends[("less", rows, "long-small")]["hwm_kb"]
            r = ratio(o, l)
            add("| peak RSS after End, %d MB file (%d MB file), %dx%d | %d kB (%d kB) | less -R %d kB (%d kB) | %s | <= 1.5x, flat | %s |"
                % (args.big_mb, args.small_mb, columns, rows, o, o_small, l, l_small, fmt_ratio(r),
                   verdict(r is not None and r <= 1.5 and abs(o - o_small) <= 256)))
        else:
            add("| peak RSS after End, %d MB file (%d MB file), %dx%d | %d kB (%d kB) | - | - | flat | %s |"
                % (args.big_mb, args.small_mb, columns, rows, o, o_small, verdict(abs(o - o_small) <= 256)))

    print("\n".join(lines))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(report, f, indent=1, default=str)


if __name__ == "__main__":
    main()

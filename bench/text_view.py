#!/usr/bin/env python3
"""The text view's speed and memory beside its references, in one run.

- Bytes per key: Down, PgDn and a search's Enter (the match at the top, in
  reverse video) in the text view (/u) beside `less -R` on the same coloured
  log file and terminal size (target: at most 1.1x).
- End over 1 GB of log lines: the text view's rate beside the line view's
  (/l) End scan over the same file, each as bytes scanned per second of the
  whole key (target: at least half the line view's rate). The line view
  stops at its last index slot, so its rate counts the bytes it covers.
- Peak RSS after End on a 10 GB file of short lines (target: under 64 MB).
- A search for a word that is not there (F, the word, Enter, until
  "..not found!" shows) over 200 MB of `git log -p` as written to a file,
  the same coloured as git colours it for its pager, and CJK prose, beside
  `grep -c -i -F` over the same file (target: no slower). Medians of five
  runs taken in turn; --search-mb 0 leaves them out.

The real binary and less run in a pseudo-terminal (measure.py's harness).
Files go to HUEPAGER_BENCH_DIR (default /tmp) and are kept while their size
matches; --big-gb 0 leaves the 10 GB file out.

--targets measures the text view's speed targets instead, each beside its
peer in one run, on 200 MB (--target-mb) of coloured `git log -p` and of
CJK prose made at run time, at 80x25 and 200x50: the first screen's bytes
and time beside `less -R`'s; Down, Up, PgDn, N to a match on the next line
and the Enter of a search (the match at the top, every match on the screen
in reverse) in bytes and time beside less's; End beside `wc -l` over the
same file; resident memory after End beside less's. --before BINARY adds
an older build to the same runs, so before and after stand side by side.
"""

import argparse
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402

LEVELS = [b"\x1b[32mINFO\x1b[m", b"\x1b[33mWARN\x1b[m", b"\x1b[1;31mERROR\x1b[m\x1b[K", b"\x1b[36mDEBUG\x1b[m"]


def log_block(lines, seed):
    """Log lines as tools write them: a time, a coloured level, a message."""
    state = [seed]
    out = bytearray()
    for k in range(lines):
        level = LEVELS[measure.lcg(state) % len(LEVELS)]
        words = b" ".join(b"w%d" % (measure.lcg(state) % 1000) for _ in range(4 + measure.lcg(state) % 8))
        out += b"2026-12-24 10:%02d:%02d.%03d %s worker-%d: handled %s\n" % (
            k // 60 % 60, k % 60, measure.lcg(state) % 1000, level, measure.lcg(state) % 16, words)
    return bytes(out)


def file_of(path, size, block):
    if os.path.exists(path) and os.path.getsize(path) == size:
        return path
    with open(path, "wb") as f:
        written = 0
        while written < size:
            piece = block[: size - written]
            f.write(piece)
            written += len(piece)
    return path


WORDS = [b"buffer", b"index", b"count", b"length", b"offset", b"screen", b"row", b"line", b"read", b"write",
         b"file", b"size", b"error", b"return", b"const", b"value", b"static", b"int", b"char", b"void", b"struct",
         b"next", b"page", b"key"]


def git_log_block(commits, seed, colour):
    """`git log -p` of made-up commits: header, message, hunks of C indented
    with TABs; coloured as git colours it for its pager."""
    state = [seed]
    out = bytearray()

    def word():
        return WORDS[measure.lcg(state) % len(WORDS)]

    def paint(sgr, text):
        out.extend((b"\x1b[" + sgr + b"m" + text + b"\x1b[m\n") if colour else text + b"\n")

    for _ in range(commits):
        paint(b"33", b"commit " + b"".join(b"%x" % (measure.lcg(state) % 16) for _ in range(40)))
        out.extend(b"Author: A Developer <dev@example.org>\nDate:   Tue Dec 22 10:%02d:00 2026 +0100\n\n"
                   % (10 + measure.lcg(state) % 50))
        out.extend(b"    Fix the %s %s of the %s\n\n" % (word(), word(), word()))
        name = b"src/%s_%s.c" % (word(), word())
        for head in (b"diff --git a/%s b/%s" % (name, name), b"index 3f2a1b0..9c8d7e6 100644", b"--- a/" + name,
                     b"+++ b/" + name):
            paint(b"1", head)
        for _ in range(1 + measure.lcg(state) % 3):
            at = 10 + measure.lcg(state) % 900
            paint(b"36", b"@@ -%d,7 +%d,8 @@ static int %s_%s(void)" % (at, at, word(), word()))
            for _ in range(6 + measure.lcg(state) % 10):
                code = b"\t" * (1 + measure.lcg(state) % 3) + b"%s = %s(%s, %d);" % (
                    word(), word(), word(), measure.lcg(state) % 4096)
                kind = measure.lcg(state) % 8
                if kind == 0:
                    paint(b"31", b"-" + code)
                elif kind == 1:
                    paint(b"32", b"+" + code)
                else:
                    out.extend(b" " + code + b"\n")
        out.extend(b"\n")
    return bytes(out)


def cjk_block(lines, seed):
    """CJK prose: 10 to 60 Han characters of U+4E00 to U+62FF a line, a
    comma or a number now and then, a full stop at the end."""
    state = [seed]
    out = bytearray()
    for _ in range(lines):
        for _ in range(10 + measure.lcg(state) % 51):
            pick = measure.lcg(state) % 40
            if pick == 0:
                out.extend("\uff0c".encode())
            elif pick == 1:
                out.extend(b"%d" % (measure.lcg(state) % 2027))
            else:
                out.extend(chr(0x4E00 + measure.lcg(state) % 0x1500).encode())
        out.extend("\u3002\n".encode())
    return bytes(out)


def search_time(argv, find, word):
    """Seconds from Enter to the last byte of the answer, in a 80x25 pane."""
    s = measure.Session(argv, 25, 80)
    s.settle(measure.time.monotonic(), timeout=20.0, long_quiet=0.3)
    s.key(find + word)
    _, t, out = s.key(b"\r", timeout=120.0)
    s.close(b"q")
    return t or 0.0, b"not found" in out or b"Pattern not found" in out


def grep_time(path, word):
    env = dict(os.environ, LC_ALL="C")
    start = measure.time.monotonic()
    subprocess.run(["grep", "-c", "-i", "-F", "-e", word, path], env=env, stdout=subprocess.DEVNULL, check=False)
    return measure.time.monotonic() - start


def key_bytes(argv, rows, columns, keys, find, again, down, pgdn, searches):
    """Median bytes of Down, of PgDn, of the Enter that ends a search for
    "ERROR" (the match brought to the top and every match on the screen
    highlighted) and of N to a match on the next line; `find` opens the
    program's search prompt, `again` repeats it."""
    s = measure.Session(argv, rows, columns)
    s.settle(measure.time.monotonic(), timeout=20.0, long_quiet=0.3)
    counts = {"Down": [], "PgDn": [], "search": [], "N": []}
    for _ in range(down):
        counts["Down"].append(s.key(keys["Down"])[0])
    for _ in range(pgdn):
        counts["PgDn"].append(s.key(keys["PgDn"])[0])
    for _ in range(searches):
        s.key(find + b"ERROR")
        counts["search"].append(s.key(b"\r")[0])
    # N to a match on the next line: "worker-" is on every line.
    s.key(find + b"worker-")
    s.key(b"\r")
    for _ in range(searches):
        counts["N"].append(s.key(again)[0])
    s.close(b"q")
    return {k: statistics.median(v) for k, v in counts.items()}


def end_key(argv, rows, columns):
    s = measure.Session(argv, rows, columns)
    s.settle(measure.time.monotonic(), timeout=60.0, long_quiet=0.3)
    n, t, out = s.key(measure.KEYS["End"], timeout=1200.0)
    fields = measure.proc_fields(s.pid)
    s.close(b"q")
    return {"time": t or 0.0, "hwm_kb": fields["hwm_kb"], "too_big": b"File too big" in out}


def first_and_keys(argv, rows, columns, keys, find, again, word, every_line, presses):
    """One run of a program: the first screen, then each key `presses`
    times, a search for `word` (its Enter), N after a search for
    `every_line` (on nearly every line); then End in a new session, and
    the memory after it. Bytes and seconds of each."""
    out = {"first": [], "Down": [], "Up": [], "PgDn": [], "search": [], "N": [], "End": []}
    start = measure.time.monotonic()
    s = measure.Session(argv, rows, columns)
    n, t, shown = s.settle(start, timeout=30.0, long_quiet=0.3)
    out["first"].append((n, t or 0.0))
    out["text"] = b"Text" in shown or argv[0].endswith("less")
    for key in ("Down", "Up"):
        for _ in range(presses):
            n, t, _ = s.key(keys[key])
            out[key].append((n, t or 0.0))
    for _ in range(presses):
        n, t, _ = s.key(keys["PgDn"])
        out["PgDn"].append((n, t or 0.0))
    for _ in range(3):
        s.key(find + word)
        n, t, _ = s.key(b"\r")
        out["search"].append((n, t or 0.0))
    s.key(find + every_line)
    s.key(b"\r")
    for _ in range(presses):
        n, t, _ = s.key(again)
        out["N"].append((n, t or 0.0))
    s.close(b"q")
    # End as soon as the first screen shows, and the memory after it, in a
    # session of its own: the searches above would count in its memory.
    s = measure.Session(argv, rows, columns)
    s.settle(measure.time.monotonic(), timeout=30.0, long_quiet=0.3)
    n, t, _ = s.key(keys["End"], timeout=600.0)
    out["End"].append((n, t or 0.0))
    fields = measure.proc_fields(s.pid)
    out["rss_kb"] = fields["rss_kb"]
    out["hwm_kb"] = fields["hwm_kb"]
    s.close(b"q")
    return out


# less echoes a keypad sequence it does not bind as a command being typed;
# its own letters move it without that.
LESS_LETTERS = {"Down": b"j", "Up": b"k", "PgDn": b"f", "End": b"G"}


def wc_time(path):
    start = measure.time.monotonic()
    subprocess.run(["wc", "-l", path], stdout=subprocess.DEVNULL, check=False)
    return measure.time.monotonic() - start


def targets(args, directory):
    size = args.target_mb << 20
    fixtures = [
        ("git log -p, coloured", "huepager-text-gitlog-colour-%dM.txt", lambda: git_log_block(4000, 3, True),
         b"static", b"e"),
        ("CJK", "huepager-text-cjk-%dM.txt", lambda: cjk_block(60000, 5), "\u4e00".encode(), "\u3002".encode()),
    ]
    programs = [("after", args.binary)]
    if args.before:
        programs.append(("before", args.before))
    have_less = os.access(args.less, os.X_OK)
    print("| file, size | measure | " + " | ".join(name for name, _ in programs)
          + " | peer | ratio (after) | target | |")
    print("|---|---|" + "---|" * len(programs) + "---|---|---|---|")
    for name, pattern, block, word, every_line in fixtures:
        path = os.path.join(directory, pattern % args.target_mb)
        if not (os.path.exists(path) and os.path.getsize(path) == size):
            file_of(path, size, block())
        for rows, columns in ((25, 80), (50, 200)):
            runs = {label: [] for label, _ in programs}
            less_runs, wc_runs = [], []
            for _ in range(args.runs):
                for label, binary in programs:
                    runs[label].append(first_and_keys([binary, "/u", path], rows, columns, measure.KEYS, b"F", b"N",
                                                      word, every_line, args.presses))
                if have_less:
                    less_runs.append(first_and_keys([args.less, "-R", path], rows, columns, LESS_LETTERS, b"/",
                                                    b"n", word, every_line, args.presses))
                wc_runs.append(wc_time(path))

            def med(samples, key, part):
                values = [v[part] for run in samples for v in run[key]]
                return statistics.median(values) if values else 0.0

            where = "%s, %dx%d" % (name, columns, rows)
            if not all(run["text"] for label in runs for run in runs[label]):
                print("| %s | (not every run opened in the text view) |" % where)
            for key in ("first", "Down", "Up", "PgDn", "N", "search"):
                label = {"first": "first screen", "search": "search's Enter"}.get(key, key)
                ours = [med(runs[p], key, 0) for p, _ in programs]
                peer = med(less_runs, key, 0) if have_less else 0
                r = ours[0] / peer if peer else float("inf")
                print("| %s | %s, bytes | %s | less %d B | %.2fx | <= %s | %s |" % (
                    where, label, " | ".join("%d B" % v for v in ours), peer, r, "1.0x" if key == "first" else "1.1x",
                    "met" if r <= (1.0 if key == "first" else 1.1) else "MISSED"))
                ours = [med(runs[p], key, 1) * 1000 for p, _ in programs]
                peer = med(less_runs, key, 1) * 1000 if have_less else 0
                r = ours[0] / peer if peer else float("inf")
                print("| %s | %s, time | %s | less %.2f ms | %.2fx | <= 1.1x | %s |" % (
                    where, label, " | ".join("%.2f ms" % v for v in ours), peer, r, "met" if r <= 1.1 else "MISSED"))
            ours = [med(runs[p], "End", 1) * 1000 for p, _ in programs]
            peer = statistics.median(wc_runs) * 1000
            r = ours[0] / peer if peer else float("inf")
            print("| %s | End, time | %s | wc -l %.1f ms | %.2fx | <= 1.1x | %s |" % (
                where, " | ".join("%.1f ms" % v for v in ours), peer, r, "met" if r <= 1.1 else "MISSED"))
            for field, label in (("rss_kb", "resident after End"), ("hwm_kb", "peak resident")):
                ours = [statistics.median(run[field] for run in runs[p]) for p, _ in programs]
                peer = statistics.median(run[field] for run in less_runs) if have_less else 0
                r = ours[0] / peer if peer else float("inf")
                print("| %s | %s | %s | less %d kB | %.2fx | <= 1.0x | %s |" % (
                    where, label, " | ".join("%d kB" % v for v in ours), peer, r, "met" if r <= 1.0 else "MISSED"))
            sys.stdout.flush()


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--binary", default=os.path.join(measure.ROOT, "build", "huepager"))
    p.add_argument("--less", default="/usr/bin/less")
    p.add_argument("--gb", type=float, default=1.0, help="size of the End file")
    p.add_argument("--big-gb", type=float, default=10.0, help="size of the RSS file; 0 leaves it out")
    p.add_argument("--search-mb", type=int, default=200, help="size of the search files; 0 leaves them out")
    p.add_argument("--only-search", action="store_true", help="the search rows alone")
    p.add_argument("--targets", action="store_true", help="the speed targets beside less and wc, alone")
    p.add_argument("--target-mb", type=int, default=200, help="size of the targets' files")
    p.add_argument("--before", help="an older build measured in the same runs")
    p.add_argument("--runs", type=int, default=5, help="runs of each program, taken in turn")
    p.add_argument("--presses", type=int, default=10, help="presses of each key a run")
    args = p.parse_args()
    directory = os.environ.get("HUEPAGER_BENCH_DIR", "/tmp")
    if args.targets:
        targets(args, directory)
        return
    rows_out = []

    if args.search_mb > 0:
        size = args.search_mb << 20
        fixtures = [
            ("git log -p", "huepager-text-gitlog-%dM.txt", lambda: git_log_block(4000, 3, False), b"frobnicated"),
            ("git log -p, coloured", "huepager-text-gitlog-colour-%dM.txt", lambda: git_log_block(4000, 3, True),
             b"frobnicated"),
            ("CJK", "huepager-text-cjk-%dM.txt", lambda: cjk_block(60000, 5), "\u4e2d\u9f98".encode()),
        ]
        for name, pattern, block, word in fixtures:
            path = os.path.join(directory, pattern % args.search_mb)
            if not (os.path.exists(path) and os.path.getsize(path) == size):
                file_of(path, size, block())
            ours, grep, answered = [], [], True
            for _ in range(5):
                t, said = search_time([args.binary, "/u", path], b"F", word)
                ours.append(t)
                answered = answered and said
                grep.append(grep_time(path, word))
            a, b = statistics.median(ours), statistics.median(grep)
            r = a / b if b else float("inf")
            rows_out.append("| search for a word not there, %d MB of %s, 80x25 | %.0f ms%s | grep -c -i -F %.0f ms | %.2fx | <= 1.0x | %s |"
                            % (args.search_mb, name, a * 1000, "" if answered else " (no answer seen)", b * 1000, r,
                               "met" if r <= 1.0 else "MISSED"))
    if args.only_search:
        print("| measure | text view | reference | ratio | target | |")
        print("|---|---|---|---|---|---|")
        for row in rows_out:
            print(row)
        return

    keys_file = file_of(os.path.join(directory, "huepager-text-keys.log"), 4 << 20, log_block(40000, 7))
    if os.access(args.less, os.X_OK):
        for rows, columns in ((25, 80), (50, 200)):
            ours = key_bytes([args.binary, "/u", keys_file], rows, columns, measure.KEYS, b"F", b"N", 40, 10, 10)
            less = key_bytes([args.less, "-R", keys_file], rows, columns, measure.LESS_KEYS, b"/", b"n", 40, 10, 10)
            for key in ("Down", "PgDn", "search", "N"):
                r = ours[key] / less[key] if less[key] else float("inf")
                rows_out.append("| bytes per %s, coloured log, %dx%d | %d B | less -R %d B | %.2fx | <= 1.1x | %s |"
                                % (key, columns, rows, ours[key], less[key], r, "met" if r <= 1.1 else "MISSED"))

    block = log_block(200000, 11)
    end_file = file_of(os.path.join(directory, "huepager-text-end-%gG.log" % args.gb), int(args.gb * (1 << 30)), block)
    size = os.path.getsize(end_file)
    # The median of five runs each, taken in turn: the line view's scan is
    # over in milliseconds, so one run is at the mercy of the machine.
    runs = {"/u": [], "/l": []}
    for _ in range(5):
        for switch in runs:
            runs[switch].append(end_key([args.binary, switch, end_file], 25, 80))
    text = sorted(runs["/u"], key=lambda r: r["time"])[2]
    line = sorted(runs["/l"], key=lambda r: r["time"])[2]
    line_bytes = measure.scan_extent(end_file, 24)
    text_rate = size / text["time"] if text["time"] else 0
    line_rate = line_bytes / line["time"] if line["time"] else 0
    r = text_rate / line_rate if line_rate else float("inf")
    rows_out.append("| End, %g GB of log lines, 80x25 | %.0f MB/s (%.2f s) | line view %.0f MB/s (%.0f MB in %.3f s%s) | %.2fx | >= 0.5x | %s |"
                    % (args.gb, text_rate / 1e6, text["time"], line_rate / 1e6, line_bytes / 1e6, line["time"],
                       ", File too big" if line["too_big"] else "", r, "met" if r >= 0.5 else "MISSED"))

    if args.big_gb > 0:
        short = b"".join(b"%07d\n" % k for k in range(1 << 17))  # 8-byte lines
        big = file_of(os.path.join(directory, "huepager-text-big-%gG.txt" % args.big_gb), int(args.big_gb * (1 << 30)), short)
        result = end_key([args.binary, "/u", big], 25, 80)
        mb = result["hwm_kb"] / 1024
        rows_out.append("| peak RSS after End, %g GB of 8-byte lines, 80x25 | %.1f MB (End %.1f s) | - | - | < 64 MB | %s |"
                        % (args.big_gb, mb, result["time"], "met" if mb < 64 else "MISSED"))

    print("| measure | text view | reference | ratio | target | |")
    print("|---|---|---|---|---|---|")
    for row in rows_out:
        print(row)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Bytes per key against the floor, on art-like fixtures the project makes.

Runs the real binary in a pseudo-terminal (TERM=xterm-256color, LANG=C.UTF-8)
on generated files that behave like real ANSI art, sends keys, and feeds
everything it writes through an emulated terminal. For each key it sets the
bytes the program wrote beside the floor: what a greedy encoder over the same
emulated terminal needs to make the same visible change with the same
256-colour codes. Visible means what a person sees: the foreground of a blank
and the background of a full block do not count.

The encoder knows what the program's terminal offers (cursor addressing and
cursor-forward, colour selections one by one or joined, writing through
unchanged cells, erase to the end of the line, a one-line scroll of the text
rows, deleting or inserting a cell at the start of a row) and takes, key by
key, the cheapest of: the plain cell diff, the diff after a scroll up, after
a scroll down, and after shifting rows sideways where that pays.

Only the standard library is used. Prints a Markdown table of medians.
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import measure  # noqa: E402  (the pseudo-terminal session and the dense art generator)

KEYS = {
    "Down": b"\x1bOB",
    "Up": b"\x1bOA",
    "Right": b"\x1bOC",
    "Left": b"\x1bOD",
    "PgDn": b"\x1b[6~",
    "PgUp": b"\x1b[5~",
    "Home": b"\x1bOH",
}

BLANKS = (" ", "\u00a0")
FULL_BLOCK = "\u2588"


# ---------------------------------------------------------------- fixtures

def lcg(state):
    state[0] = (state[0] * 1103515245 + 12345) & 0x7FFFFFFF
    return state[0] >> 4


def art_like(seed, lines=300):
    """Lines as art editors save them: colour runs of block and line-drawing
    glyphs, cursor-forward runs instead of blanks, blanks written in stray
    foregrounds, lines that end early on a coloured background, and every
    few lines one longer than the screen (a wrapped or sideways-wide row)."""
    state = [seed]
    glyphs = [0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xC4, 0xCD, 0xBA, 0xB3, 0xFE, ord("o"), ord(".")]
    out = bytearray()
    for n in range(lines):
        width = 80 if n % 7 else 120 + lcg(state) % 80
        if n % 5 == 4:
            width = 20 + lcg(state) % 50  # ends early
        column = 0
        fg, bg = 7, 0
        out += b"\x1b[0m"
        while column < width:
            kind = lcg(state) % 10
            run = 1 + lcg(state) % 12
            run = min(run, width - column)
            if kind < 2:
                out += b"\x1b[%dC" % run  # cursor forward over blanks
            elif kind < 4:
                fg = lcg(state) % 8  # blanks in a stray foreground
                out += b"\x1b[%d;3%dm" % (lcg(state) % 2, fg) + b" " * run
            else:
                if kind < 7:
                    fg, bg = lcg(state) % 8, lcg(state) % 8
                    out += b"\x1b[%d;3%d;4%dm" % (lcg(state) % 2, fg, bg)
                g = glyphs[lcg(state) % len(glyphs)]
                out += bytes([g]) * run
            column += run
        if n % 5 == 4:
            out += b"\x1b[4%dm" % (lcg(state) % 8)  # the rest of the row in a background nobody draws
        out += b"\r\n"
    return bytes(out)


def fixtures(directory):
    made = {}
    for seed in (1, 2, 3, 4, 5):
        path = os.path.join(directory, "huepager-floor-art-%d.ans" % seed)
        measure.write_if_changed(path, art_like(seed))
        made["art-like %d" % seed] = path
    state = [4242]
    dense = b"".join(measure.dense_art_line(state) for _ in range(400))
    path = os.path.join(directory, "huepager-floor-dense.ans")
    measure.write_if_changed(path, dense)
    made["dense synthetic"] = path
    return made


# ---------------------------------------------------------------- terminal

class Terminal:
    """The part of xterm-256color the program uses: bce, delayed wrap."""

    def __init__(self, rows, columns):
        self.rows, self.columns = rows, columns
        self.fg, self.bg, self.bold = -1, -1, False
        self.row = self.column = 0
        self.wrap = False
        self.top, self.bottom = 0, rows - 1
        self.cells = [[self.blank() for _ in range(columns)] for _ in range(rows)]
        self.pending = b""

    def blank(self):
        return (" ", self.fg, self.bg, False)

    def copy(self):
        t = Terminal.__new__(Terminal)
        t.__dict__.update(self.__dict__)
        t.cells = [list(r) for r in self.cells]
        return t

    # -- operations
    def scroll(self, top, bottom, up):
        if up:
            del self.cells[top]
            self.cells.insert(bottom, [self.blank() for _ in range(self.columns)])
        else:
            del self.cells[bottom]
            self.cells.insert(top, [self.blank() for _ in range(self.columns)])

    def index(self):
        if self.row == self.bottom:
            self.scroll(self.top, self.bottom, True)
        elif self.row < self.rows - 1:
            self.row += 1

    def put(self, glyph):
        if self.wrap:
            self.column = 0
            self.index()
            self.wrap = False
        self.cells[self.row][self.column] = (glyph, self.fg, self.bg, self.bold)
        if self.column == self.columns - 1:
            self.wrap = True
        else:
            self.column += 1

    def sgr(self, params):
        values = [int(p) if p.isdigit() else 0 for p in params.split(";")] if params else [0]
        k = 0
        while k < len(values):
            v = values[k]
            if v == 0:
                self.fg, self.bg, self.bold = -1, -1, False
            elif v == 1:
                self.bold = True
            elif v == 22:
                self.bold = False
            elif 30 <= v <= 37:
                self.fg = v - 30
            elif 40 <= v <= 47:
                self.bg = v - 40
            elif 90 <= v <= 97:
                self.fg = v - 90 + 8
            elif 100 <= v <= 107:
                self.bg = v - 100 + 8
            elif v == 39:
                self.fg = -1
            elif v == 49:
                self.bg = -1
            elif v in (38, 48) and k + 2 < len(values) and values[k + 1] == 5:
                if v == 38:
                    self.fg = values[k + 2]
                else:
                    self.bg = values[k + 2]
                k += 2
            k += 1

    def csi(self, params, final):
        private = params.startswith("?")
        nums = [int(p) if p.isdigit() else 0 for p in params.lstrip("?").split(";")] if params.lstrip("?") else []
        n = nums[0] if nums and nums[0] > 0 else 1
        if final in "Hf":
            self.row = min(max((nums[0] if nums and nums[0] else 1) - 1, 0), self.rows - 1)
            self.column = min(max((nums[1] if len(nums) > 1 and nums[1] else 1) - 1, 0), self.columns - 1)
            self.wrap = False
        elif final == "C":
            self.column = min(self.column + n, self.columns - 1)
            self.wrap = False
        elif final == "D":
            self.column = max(self.column - n, 0)
            self.wrap = False
        elif final == "A":
            self.row = max(self.row - n, 0)
        elif final == "B":
            self.row = min(self.row + n, self.rows - 1)
        elif final == "K":
            mode = nums[0] if nums else 0
            span = range(self.column, self.columns) if mode == 0 else range(0, self.column + 1) if mode == 1 else range(self.columns)
            for c in span:
                self.cells[self.row][c] = self.blank()
        elif final == "J":
            mode = nums[0] if nums else 0
            for r in range(self.rows):
                for c in range(self.columns):
                    if mode == 2 or (mode == 0 and (r > self.row or (r == self.row and c >= self.column))):
                        self.cells[r][c] = self.blank()
        elif final == "r" and not private:
            self.top = (nums[0] if nums and nums[0] else 1) - 1
            self.bottom = (nums[1] if len(nums) > 1 and nums[1] else self.rows) - 1
            self.row = self.column = 0
            self.wrap = False
        elif final == "m":
            self.sgr(params)
        elif final == "@":
            row = self.cells[self.row]
            for _ in range(n):
                row.insert(self.column, self.blank())
                row.pop()
        elif final == "P":
            row = self.cells[self.row]
            for _ in range(n):
                del row[self.column]
                row.append(self.blank())
        elif final == "S":
            for _ in range(n):
                self.scroll(self.top, self.bottom, True)
        elif final == "T":
            for _ in range(n):
                self.scroll(self.top, self.bottom, False)
        elif final in "hl" and private and 1049 in nums:
            self.cells = [[(" ", -1, -1, False) for _ in range(self.columns)] for _ in range(self.rows)]

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        i = 0
        n = len(data)
        while i < n:
            b = data[i]
            if b == 0x1B:
                if i + 1 >= n:
                    break
                nxt = data[i + 1]
                if nxt == ord("["):
                    j = i + 2
                    while j < n and 0x20 <= data[j] < 0x40:
                        j += 1
                    if j >= n:
                        break
                    self.csi(data[i + 2:j].decode("latin-1"), chr(data[j]))
                    i = j + 1
                elif nxt == ord("]"):
                    j = data.find(b"\x07", i)
                    if j < 0:
                        break
                    i = j + 1
                elif nxt in b"()":
                    if i + 2 >= n:
                        break
                    i += 3
                elif nxt == ord("M"):
                    if self.row == self.top:
                        self.scroll(self.top, self.bottom, False)
                    elif self.row > 0:
                        self.row -= 1
                    i += 2
                else:
                    i += 2
            elif b == 0x0A:
                self.index()
                i += 1
            elif b == 0x0D:
                self.column = 0
                self.wrap = False
                i += 1
            elif b == 0x08:
                self.column = max(self.column - 1, 0)
                i += 1
            elif b < 0x20:
                i += 1
            else:
                size = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + size > n:
                    break
                self.put(data[i:i + size].decode("utf-8", "replace"))
                i += size
        self.pending = data[i:]


def visible(cell):
    glyph, fg, bg, bold = cell
    if glyph in BLANKS:
        return ("blank", bg)
    if glyph == FULL_BLOCK:
        return ("block", fg, bold)
    return (glyph, fg, bg, bold)


# ---------------------------------------------------------------- floor

def cup(row, column):
    return len("\x1b[%d;%dH" % (row + 1, column + 1))


def sgr_cost(state, cell):
    """Bytes to select the colours the cell shows, and the new state."""
    glyph, fg, bg, bold = cell
    fg_seen = glyph not in BLANKS
    bg_seen = glyph != FULL_BLOCK
    want_fg = fg if fg_seen else state[0]
    want_bg = bg if bg_seen else state[1]
    new_fg = fg_seen and fg != state[0]
    new_bg = bg_seen and bg != state[1]
    if new_fg and new_bg:
        cost = len("\x1b[38;5;%d;48;5;%dm" % (fg, bg))
    elif new_fg:
        cost = len("\x1b[38;5;%dm" % fg)
    elif new_bg:
        cost = len("\x1b[48;5;%dm" % bg)
    else:
        cost = 0
    return cost, (want_fg, want_bg)


def row_cost(have, want, row, cursor, colours, columns):
    """Greedy cost of making one row look right; returns (bytes, cursor, colours)."""
    diff = [c for c in range(columns) if visible(have[c]) != visible(want[c])]
    total = 0
    k = 0
    while k < len(diff):
        c = diff[k]
        # A blank tail in one background: erased in one go.
        tail = want[c:]
        if want[c][0] in BLANKS and all(x[0] in BLANKS and x[2] == want[c][2] for x in tail) and columns - c > 3:
            move = 0 if cursor == (row, c) else cup(row, c)
            s, colours = sgr_cost(colours, want[c])
            return total + move + s + 3, (row, c), colours
        if cursor != (row, c):
            best = cup(row, c)
            if cursor[0] == row and cursor[1] is not None and cursor[1] < c:
                gap = c - cursor[1]
                best = min(best, len("\x1b[%dC" % gap))
                through = 0
                ok = True
                for x in range(cursor[1], c):
                    s, _ = sgr_cost(colours, want[x])
                    if s:
                        ok = False
                        break
                    through += len(want[x][0].encode())
                if ok:
                    best = min(best, through)
            total += best
        s, colours = sgr_cost(colours, want[c])
        total += s + len(want[c][0].encode())
        cursor = (row, c + 1) if c + 1 < columns else (None, None)
        k += 1
    return total, cursor, colours


def diff_cost(have, want, cursor, colours, rows, columns, shiftable=False):
    total = 0
    for r in range(rows):
        if shiftable:
            plain, _, _ = row_cost(have.cells[r], want.cells[r], r, cursor, colours, columns)
            best = None
            for op in ("dch", "ich"):
                shifted = list(have.cells[r])
                if op == "dch":
                    shifted = shifted[1:] + [(" ", colours[0], colours[1], False)]
                else:
                    shifted = [(" ", colours[0], colours[1], False)] + shifted[:-1]
                cost, _, _ = row_cost(shifted, want.cells[r], r, (r, 0), colours, columns)
                cost += (0 if cursor == (r, 0) else cup(r, 0)) + 3
                if cost < plain and (best is None or cost < best[0]):
                    best = (cost, shifted)
            if best is not None:
                have.cells[r] = best[1]
                total += (0 if cursor == (r, 0) else cup(r, 0)) + 3
                cursor = (r, 0)
        cost, cursor, colours = row_cost(have.cells[r], want.cells[r], r, cursor, colours, columns)
        total += cost
    return total


def floor_bytes(before, after, text_rows):
    rows, columns = before.rows, before.columns
    cursor = (None, None) if before.wrap else (before.row, before.column)
    colours = (before.fg, before.bg)
    options = [diff_cost(before.copy(), after, cursor, colours, rows, columns)]
    options.append(diff_cost(before.copy(), after, cursor, colours, rows, columns, shiftable=True))
    region = len("\x1b[1;%dr" % text_rows) + len("\x1b[r")  # the region set, and back to the whole screen
    for up in (True, False):
        moved = before.copy()
        moved.scroll(0, text_rows - 1, up)
        cost = region + cup(text_rows - 1 if up else 0, 0) + (1 if up else 2)
        options.append(cost + diff_cost(moved, after, (None, None), colours, rows, columns))
    return min(options)


# ---------------------------------------------------------------- runs

def run(binary, path, rows, repeat, quiet_ms):
    session = measure.Session([binary, path], rows, quiet_ms=quiet_ms)
    term = Terminal(rows, 80)
    _, _, first = session.settle(time.monotonic(), timeout=10.0, long_quiet=0.3)
    term.feed(first)
    plan = ([("Down", repeat), ("Up", repeat), ("Right", repeat), ("Left", repeat),
             ("PgDn", max(3, repeat // 2)), ("PgUp", max(3, repeat // 2))])
    results = {k: [] for k in KEYS}

    def press(name):
        before = term.copy()
        n, _, out = session.key(KEYS[name])
        term.feed(out)
        results[name].append((n, floor_bytes(before, term, rows - 1)))

    for name, count in plan:
        for _ in range(count):
            press(name)
    for _ in range(max(3, repeat // 3)):
        press("PgDn")
        press("Home")
    session.close(b"\x1b")
    return results


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "huepager"))
    p.add_argument("--dir", default="/tmp", help="where the fixtures go")
    p.add_argument("--sizes", default="80x25,80x50")
    p.add_argument("--repeat", type=int, default=8, help="presses of Down, Up, Right and Left per run")
    p.add_argument("--quiet-ms", type=float, default=30.0)
    p.add_argument("--verbose", action="store_true", help="also the figures of each fixture")
    p.add_argument("--files", nargs="*", help="measure these files instead of the fixtures (by hand, on real art)")
    args = p.parse_args()

    files = {os.path.basename(f): f for f in args.files} if args.files else fixtures(args.dir)
    sizes = [tuple(int(v) for v in s.split("x")) for s in args.sizes.split(",")]
    table = {}
    for (columns, rows) in sizes:
        for name, path in files.items():
            print("floor: %dx%d %s ..." % (columns, rows, name), file=sys.stderr)
            table[(rows, name)] = run(args.binary, path, rows, args.repeat, args.quiet_ms)

    def ratios(rows, keys, names):
        values = []
        for name in names:
            for key in keys:
                values += [ours / floor for ours, floor in table[(rows, name)][key] if floor > 0]
        return statistics.median(values) if values else None

    def medians(rows, keys, names, k):
        values = [sample[k] for name in names for key in keys for sample in table[(rows, name)][key]]
        return statistics.median(values) if values else 0

    art_like_names = [n for n in files if n.startswith("art-like")] if not args.files else list(files)
    groups = [("Down", ["Down"], 1.3), ("Up", ["Up"], 1.3), ("Right, Left", ["Right", "Left"], 1.5),
              ("PgDn", ["PgDn"], 1.1), ("PgUp", ["PgUp"], 1.1), ("Home", ["Home"], 1.1)]
    print("| key | fixtures | %s | target |" % " | ".join("bytes / floor %dx%d, times the floor" % (c, r) for c, r in sizes))
    print("|---|---|%s---|" % ("---|" * len(sizes)))
    for label, keys, target in groups:
        wanted = ((art_like_names, "art-like (5)"), (["dense synthetic"], "dense synthetic"))
        if args.files:
            wanted = ((art_like_names, "given files (%d)" % len(files)),)
        for names, what in wanted:
            cells = []
            for (columns, rows) in sizes:
                r = ratios(rows, keys, names)
                cells.append("%d B / %d B, %s" % (medians(rows, keys, names, 0), medians(rows, keys, names, 1),
                                                   "%.2fx" % r if r is not None else "-"))
            print("| %s | %s | %s | <= %.1fx |" % (label, what, " | ".join(cells), target))
    if args.verbose:
        for (rows, name), result in sorted(table.items()):
            for key, samples in result.items():
                print("%d %s %s: %s" % (rows, name, key, samples), file=sys.stderr)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the four samples, all the project's own; run it from the top of
the tree, the output is checked in.

samples/huepager-sample.ans, the screen the README opens: the 16 colours on
the 8 backgrounds, the code page 437 box and block glyphs, a tab ruler,
cursor movement, long lines for sideways scrolling, and a few hundred lines
so paging has work to do.

samples/huepager-art.ans, a picture for the art view, drawn the way scene
art is: rows of exactly 80 columns with no line ends, so the whole picture
is one line of the file that only the 80-column wrap breaks into rows;
runs of black skipped with ESC[nC; bright backgrounds as iCE colours
(blink); a SAUCE record after the end-of-file byte with its width.

samples/huepager-screen.bin, a binary screen 160 columns wide: the PC's
text memory as it was, pairs of glyph and attribute, with a SAUCE record
of the binary type that gives the width and turns iCE colours on.

samples/huepager-palette.xb, an XBin with its own palette of 16 colours
(a gradient from deep blue to amber that the VGA colours do not have), its
cells compressed in runs of the four kinds.
"""

ESC = b"\x1b["


def sgr(*params):
    return ESC + b";".join(str(p).encode() for p in params) + b"m"


def cp(*codes):
    return bytes(codes)


out = bytearray()


def line(*parts, end=b"\r\n"):
    for p in parts:
        out.extend(p if isinstance(p, bytes) else p.encode("ascii"))
    out.extend(end)


# Title box in double lines.
title = b" HUEPAGER sample screen: colours, glyphs, tabs and cursor moves "
width = len(title)
line(sgr(0, 1, 36, 44), cp(0xC9) + cp(0xCD) * width + cp(0xBB), sgr(0))
line(sgr(0, 1, 36, 44), cp(0xBA), sgr(1, 33, 44), title, sgr(1, 36, 44), cp(0xBA), sgr(0))
line(sgr(0, 1, 36, 44), cp(0xC8) + cp(0xCD) * width + cp(0xBC), sgr(0))
line("")

# The 16 foregrounds on the 8 backgrounds.
line(sgr(0, 1, 37), "Foreground 30-37, then bright (1;30-37), on each background 40-47:", sgr(0))
for bg in range(8):
    parts = [sgr(0, 37), "  4%d " % bg]
    for bright in (0, 1):
        for fg in range(8):
            parts.append(sgr(bright, 30 + fg, 40 + bg))
            parts.append(" Hue")
    parts.append(sgr(0))
    line(*parts)
line("")

# Box glyphs, single and double, and the shading blocks.
line(sgr(0, 1, 37), "Code page 437 boxes and blocks:", sgr(0))
line(sgr(0, 32), "  ", cp(0xDA, 0xC4, 0xC4, 0xC2, 0xC4, 0xC4, 0xBF), "   ",
     sgr(1, 32), cp(0xC9, 0xCD, 0xCD, 0xCB, 0xCD, 0xCD, 0xBB), "   ",
     sgr(0, 33), cp(0xD5, 0xCD, 0xCD, 0xD1, 0xCD, 0xCD, 0xB8), "   ",
     sgr(0, 35), cp(0xD6, 0xC4, 0xC4, 0xD2, 0xC4, 0xC4, 0xB7), "   ",
     sgr(0, 37), cp(0xB0) * 4, cp(0xB1) * 4, cp(0xB2) * 4, cp(0xDB) * 4, sgr(0))
line(sgr(0, 32), "  ", cp(0xC3, 0xC4, 0xC4, 0xC5, 0xC4, 0xC4, 0xB4), "   ",
     sgr(1, 32), cp(0xCC, 0xCD, 0xCD, 0xCE, 0xCD, 0xCD, 0xB9), "   ",
     sgr(0, 33), cp(0xC6, 0xCD, 0xCD, 0xD8, 0xCD, 0xCD, 0xB5), "   ",
     sgr(0, 35), cp(0xC7, 0xC4, 0xC4, 0xD7, 0xC4, 0xC4, 0xB6), "   ",
     sgr(0, 31, 44), cp(0xDC) * 4, cp(0xDF) * 4, cp(0xDD) * 4, cp(0xDE) * 4, sgr(0))
line(sgr(0, 32), "  ", cp(0xC0, 0xC4, 0xC4, 0xC1, 0xC4, 0xC4, 0xD9), "   ",
     sgr(1, 32), cp(0xC8, 0xCD, 0xCD, 0xCA, 0xCD, 0xCD, 0xBC), "   ",
     sgr(0, 33), cp(0xD4, 0xCD, 0xCD, 0xCF, 0xCD, 0xCD, 0xBE), "   ",
     sgr(0, 35), cp(0xD3, 0xC4, 0xC4, 0xD0, 0xC4, 0xC4, 0xBD), "   ",
     sgr(1, 37), cp(0x02, 0x03, 0x04, 0x05, 0x06, 0x0E, 0x0F, 0x18, 0x19, 0x1A, 0x1B, 0x7F, 0xE0, 0xE3, 0xEC),
     sgr(0))
line("")

# A shaded gradient across the full width, dark to bright and back.
parts = []
for i in range(80):
    step = min(i, 79 - i) * 12 // 40
    fg = 30 + (1 + step % 7)
    parts.append(sgr(1 if step > 5 else 0, fg, 40))
    parts.append(cp((0xB0, 0xB1, 0xB2, 0xDB)[step % 4]))
line(*parts, sgr(0))
line("")

# Tab ruler: the tab stops every 8 columns of the line.
line(sgr(0, 1, 37), "Tab stops every 8 columns:", sgr(0))
line("".join("%-8d" % c for c in range(0, 80, 8)).rstrip())
line("\t".join("|" for _ in range(10)))
line(sgr(0, 30, 47), "\tgrey\ttab\tcells\t", sgr(0))
line("")

# Cursor movement: columns skipped with C, a saved position, and a row
# drawn over from below with A.
line(sgr(0, 1, 37), "Cursor movement (ESC[nC skips columns, ESC[s/ESC[u return, ESC[A goes up):", sgr(0))
line(sgr(0, 33), "brackets drawn first [", " " * 40, "]", ESC + b"41D", sgr(1, 33), "<- ESC[41D came back",
     ESC + b"s", ESC + b"4C", sgr(0, 36), "saved here", ESC + b"u", sgr(1, 31), "..", sgr(0))
line(sgr(0, 32), "this row is drawn first and then partly covered by the next line")
line(ESC + b"1A", ESC + b"40C", sgr(1, 35, 40), "<- the next line came up here", sgr(0))
line("")

# Attribute codes: byte 1 and an attribute byte, restored by 1 and 0xFF.
line(sgr(0), "Attribute codes: ", cp(0x01, 0x1F), " white on blue ", cp(0x01, 0xFF), " back to grey ", cp(0x01, 0x4E), " yellow on red ", cp(0x01, 0xFF))
line("")

# A line longer than the window, to scroll sideways.
ruler = "".join(("%d" % (c // 10 % 10)) if c % 10 == 0 else "." for c in range(1, 1500))
line(sgr(0, 1, 32), "Scroll right ->", sgr(0, 32), ruler[15:], sgr(0))
line("")

# Many coloured lines, so paging has work to do.
words = ["amber", "azure", "cobalt", "crimson", "ember", "indigo", "jade", "ochre", "onyx", "plum",
         "rust", "sable", "teal", "umber", "violet"]
for n in range(1, 361):
    fg = 31 + n % 7
    bg = 40 + (n // 7) % 8
    if bg - 40 == fg - 30:
        bg = 40
    text = " ".join(words[(n * k) % len(words)] for k in range(1, 6))
    bar = cp(0xDB) * (n % 12) + cp(0xB2, 0xB1, 0xB0)
    line(sgr(0, 1, 37), "%4d " % n, sgr(0, fg, bg), " %-40s" % text, sgr(0, fg), " ", bar, sgr(0),
         end=b"\n" if n % 2 else b"\r\n")

line(sgr(0, 1, 36), cp(0xC4) * 28, " end of the sample ", cp(0xC4) * 28, sgr(0))

with open("samples/huepager-sample.ans", "wb") as f:
    f.write(out)


# The picture, cell by cell: (glyph, foreground 0-15, background 0-15) in
# PC colour numbers, then encoded as scene art encodes it.
ART_WIDTH, ART_ROWS = 80, 40
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN, LIGHT_RED, PINK, YELLOW, WHITE = range(8, 16)
FULL, LOWER, UPPER, LIGHT, MEDIUM, DARK = 0xDB, 0xDC, 0xDF, 0xB0, 0xB1, 0xB2

grid = [[(0x20, GREY, BLACK) for _ in range(ART_WIDTH)] for _ in range(ART_ROWS)]


def put(row, column, glyph, fg, bg):
    if 0 <= row < ART_ROWS and 0 <= column < ART_WIDTH:
        grid[row][column] = (glyph, fg, bg)


# Night sky: black at the top, dark blue, then dusk in bright blue and
# magenta towards the horizon, dithered with the shading blocks.
bands = [(0, 3, BLACK, BLACK), (3, 6, BLACK, BLUE), (6, 9, BLUE, BLUE), (9, 11, BLUE, LIGHT_BLUE),
         (11, 13, LIGHT_BLUE, MAGENTA), (13, 16, MAGENTA, PINK)]
for top, bottom, upper, lower in bands:
    for row in range(top, bottom):
        for column in range(ART_WIDTH):
            if upper == lower:
                put(row, column, 0x20, GREY, upper)
            else:
                shade = (LIGHT, MEDIUM, DARK)[(row - top + column // 9) % 3]
                put(row, column, shade, lower, upper)
for k in range(23):
    row, column = (k * 7) % 8, (k * 37 + 5) % 80
    put(row, column, (0xFA, 0xF9, 0x2A, 0x0F)[k % 4], (WHITE, YELLOW, LIGHT_CYAN, GREY)[k % 4], grid[row][column][2])

# The sun on the horizon, in half blocks so it is round.
for row in range(9, 16):
    for column in range(28, 52):
        dx, dy_top, dy_bottom = (column - 39.5) / 2.0, row * 2 - 31, row * 2 + 1 - 31
        top_in, bottom_in = dx * dx + dy_top * dy_top < 36, dx * dx + dy_bottom * dy_bottom < 36
        sky = grid[row][column][2]
        if top_in and bottom_in:
            put(row, column, FULL, YELLOW if row < 13 else BROWN + 8 * (row < 14), sky)
        elif top_in:
            put(row, column, UPPER, YELLOW, sky)
        elif bottom_in:
            put(row, column, LOWER, YELLOW, sky)

# Mountains along the horizon on either side of the sun, dark grey peaks.
for column in range(ART_WIDTH):
    if abs(column - 39.5) < 14:
        continue
    height = max(0, 5 - abs((column % 26) - 13) // 2) + (column % 7 == 3)
    for k in range(height):
        put(15 - k, column, FULL if k < height - 1 else LOWER, DARK_GREY if k < 3 else GREY, grid[15 - k][column][2])

# The sea: rows of blue with the sun's path in it, and a bright cyan swell.
for row in range(16, 28):
    for column in range(ART_WIDTH):
        wave = (column + row * 3) % 11
        bg = BLUE if row < 22 else BLACK
        glyph, fg = (0x7E, LIGHT_BLUE) if wave == 0 else (0xF7, CYAN) if wave == 5 else (0x20, GREY)
        if abs(column - 39.5) < 8 - (row - 16) * 0.6 and (column + row) % 3:
            glyph, fg = (UPPER, YELLOW) if row % 2 else (LOWER, BROWN)
        if row >= 22 and glyph == 0x20:
            continue  # black water: left undrawn, skipped with ESC[nC
        put(row, column, glyph, fg, bg)

# The title in block letters on a bright blue band: bright backgrounds show
# only in the art view, where the SAUCE record's iCE flag makes them so.
FONT = {
    "H": ["#   #", "#   #", "#####", "#   #", "#   #"],
    "U": ["#   #", "#   #", "#   #", "#   #", " ### "],
    "E": ["#####", "#    ", "#### ", "#    ", "#####"],
    "P": ["#### ", "#   #", "#### ", "#    ", "#    "],
    "A": [" ### ", "#   #", "#####", "#   #", "#   #"],
    "G": [" ####", "#    ", "#  ##", "#   #", " ####"],
    "R": ["#### ", "#   #", "#### ", "#  # ", "#   #"],
}
letter_colours = [LIGHT_RED, YELLOW, LIGHT_GREEN, LIGHT_CYAN, WHITE, PINK, YELLOW, LIGHT_RED]
for row in range(29, 36):
    for column in range(ART_WIDTH):
        put(row, column, 0x20, GREY, LIGHT_BLUE)
for k, letter in enumerate("HUEPAGER"):
    left = 13 + k * 7
    for dy, pattern in enumerate(FONT[letter]):
        for dx, mark in enumerate(pattern):
            if mark == "#":
                put(30 + dy, left + dx, FULL, letter_colours[k], LIGHT_BLUE)
caption = "an original picture for the art view: huepager /w huepager-art.ans"
for k, ch in enumerate(caption):
    put(37, 7 + k, ord(ch), LIGHT_CYAN if k < 31 else WHITE, BLACK)
signature = "hp!"
for k, ch in enumerate(signature):
    put(39, 77 + k, ord(ch), DARK_GREY, BLACK)  # ends in the last column: the wrap


def encode(grid):
    art = bytearray()
    state = None  # (fg, bg) as drawn
    for row in grid:
        column = 0
        while column < ART_WIDTH:
            glyph, fg, bg = row[column]
            if (glyph, fg, bg) == (0x20, GREY, BLACK):
                run = column
                while run < ART_WIDTH and row[run] == (0x20, GREY, BLACK):
                    run += 1
                art += ESC + b"%dC" % (run - column)
                column = run
                continue
            if state != (fg, bg):
                # iCE: blink selects the bright half of the backgrounds.
                params = [0]
                if fg & 8:
                    params.append(1)
                if bg & 8:
                    params.append(5)
                params += [30 + [0, 4, 2, 6, 1, 5, 3, 7][fg & 7], 40 + [0, 4, 2, 6, 1, 5, 3, 7][bg & 7]]
                art += sgr(*params)
                state = (fg, bg)
            art.append(glyph)
            column += 1
    return bytes(art) + sgr(0)


def sauce_record(width, rows, title, author, group):
    record = bytearray(b"SAUCE00")
    record += title.encode().ljust(35, b" ") + author.encode().ljust(20, b" ") + group.encode().ljust(20, b" ")
    record += b"20261222" + (0).to_bytes(4, "little")
    record += bytes([1, 1]) + width.to_bytes(2, "little") + rows.to_bytes(2, "little") + bytes(4)
    record += bytes([0, 1])  # no comments; iCE colours
    record += b"IBM VGA".ljust(22, b"\0")
    assert len(record) == 128
    return bytes(record)


art = encode(grid)
with open("samples/huepager-art.ans", "wb") as f:
    f.write(art + b"\x1a" + sauce_record(ART_WIDTH, ART_ROWS, "Dusk over the sea", "huepager", "huepager project"))



def record(data_type, file_type, width, rows, flags, title):
    record = bytearray(b"SAUCE00")
    record += title.encode().ljust(35, b" ") + b"huepager".ljust(20, b" ") + b"huepager project".ljust(20, b" ")
    record += b"20261224" + (0).to_bytes(4, "little")
    record += bytes([data_type, file_type]) + width.to_bytes(2, "little") + rows.to_bytes(2, "little") + bytes(4)
    record += bytes([0, flags])
    record += b"IBM VGA".ljust(22, b"\0")
    assert len(record) == 128
    return bytes(record)


# The binary screen: colour bars over the 16 backgrounds (the bright half
# only with iCE colours), a ruler every ten columns so the width shows, and
# a double-line frame.
BIN_WIDTH, BIN_ROWS = 160, 25
screen = [[(0x20, 0x07) for _ in range(BIN_WIDTH)] for _ in range(BIN_ROWS)]
for row in range(BIN_ROWS):
    for column in range(BIN_WIDTH):
        if row in (0, BIN_ROWS - 1) or column in (0, BIN_WIDTH - 1):
            corner = {(0, 0): 0xC9, (0, 1): 0xBB, (1, 0): 0xC8, (1, 1): 0xBC}
            edge = 0xCD if row in (0, BIN_ROWS - 1) else 0xBA
            key = (row != 0, column != 0)
            glyph = corner[key] if row in (0, BIN_ROWS - 1) and column in (0, BIN_WIDTH - 1) else edge
            screen[row][column] = (glyph, 0x1F)
        elif row == 2:
            mark = str(column // 10 % 10) if column % 10 == 0 else "."
            screen[row][column] = (ord(mark), 0x0E if column % 10 == 0 else 0x08)
        elif 4 <= row < 20:
            bg = (column - 1) * 16 // (BIN_WIDTH - 2)
            shade = (0xB0, 0xB1, 0xB2, 0xDB)[(row - 4) // 4]
            screen[row][column] = (shade, bg << 4 | (15 - bg))
title = b" HUEPAGER binary screen: 160 columns, 16 backgrounds "
for i, c in enumerate(title):
    screen[21][(BIN_WIDTH - len(title)) // 2 + i] = (c, 0x9F)
cells = bytearray()
for row in screen:
    for glyph, attr in row:
        cells += bytes([glyph, attr])
with open("samples/huepager-screen.bin", "wb") as f:
    f.write(bytes(cells) + b"\x1a" + record(5, BIN_WIDTH // 2, 0, 0, 1, "Sixteen backgrounds"))


# The XBin: its own palette, a gradient the VGA colours cannot show, in
# bands of shading blocks; the title on the darkest colour.
XB_WIDTH, XB_ROWS = 80, 20
palette = []
for i in range(16):
    t = i / 15
    palette.append((round(4 + 59 * t), round(6 + 34 * t * (1 - t) * 4 * 0.8), round(40 * (1 - t) + 8)))
xb = [[(0x20, 0x00) for _ in range(XB_WIDTH)] for _ in range(XB_ROWS)]
for row in range(XB_ROWS):
    for column in range(XB_WIDTH):
        colour = min(15, column * 16 // XB_WIDTH)
        nxt = min(15, colour + 1)
        if row < 16:
            shade = (0xDB, 0xB2, 0xB1, 0xB0)[row // 4]
            xb[row][column] = (shade, nxt << 4 | colour)
for i, c in enumerate(b"HUEPAGER XBin: a palette of its own"):
    xb[17][22 + i] = (c, 0x0F)


def runs(cells):
    # Runs as an editor writes them: a cell repeated (kind 3), one glyph in
    # several colours (kind 1), one colour with several glyphs (kind 2),
    # else plain pairs (kind 0); at most 64 cells each.
    out = bytearray()
    i = 0
    while i < len(cells):
        n = 1
        while i + n < len(cells) and n < 64 and cells[i + n] == cells[i]:
            n += 1
        if n > 1:
            out += bytes([0xC0 | (n - 1), cells[i][0], cells[i][1]])
            i += n
            continue
        for kind, same, varies in ((0x40, 0, 1), (0x80, 1, 0)):
            n = sharing(cells, i, same)
            if n > 2:
                out += bytes([kind | (n - 1), cells[i][same]]) + bytes(c[varies] for c in cells[i:i + n])
                i += n
                break
        else:
            out += bytes([0x00, cells[i][0], cells[i][1]])
            i += 1
    return bytes(out)


def sharing(cells, i, part):
    # Cells from i on with the same glyph (part 0) or attribute (part 1)
    # whose other part changes from cell to cell.
    n = 1
    while i + n < len(cells) and n < 64 and cells[i + n][part] == cells[i][part] and cells[i + n] != cells[i + n - 1]:
        n += 1
    return n


header = b"XBIN\x1a" + XB_WIDTH.to_bytes(2, "little") + XB_ROWS.to_bytes(2, "little") + bytes([16, 1 | 4])
body = runs([cell for row in xb for cell in row])
with open("samples/huepager-palette.xb", "wb") as f:
    f.write(header + bytes(v for rgb in palette for v in rgb) + body + b"\x1a"
            + record(6, 0, XB_WIDTH, XB_ROWS, 0, "A palette of its own"))

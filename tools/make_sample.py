#!/usr/bin/env python3
"""Writes samples/huepager-sample.ans, the screen the README opens.

The sample is the project's own: the 16 colours on the 8 backgrounds, the
code page 437 box and block glyphs, a tab ruler, cursor movement, long lines
for sideways scrolling, and a few hundred lines so paging has work to do.
Run it from the top of the tree; the output is checked in.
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

#!/usr/bin/env python3
"""Writes the expected screens of the shipped sample for the pane test.

A model of the line view written from its rules (the line reader's 1022-byte
pieces and CR LF rule, the ANSI line renderer, the page renderer, the pager's
NPage, Right, End and Home, the status row), sharing nothing with the
program, so the screens it writes can catch the program's faults. Run it
after the sample changes and check the new screens by eye:

    python3 tests/e2e/sample_screens.py samples/huepager-sample.ans > tests/e2e/huepager-sample.screens

Each screen is a line "= <keys so far>" and 25 rows, each "glyphs|attributes",
the attributes two hex digits a cell.
"""

import os
import sys

ROWS, COLS, PIECE = 24, 80, 1022
COLOUR_MAP = [0, 4, 2, 6, 1, 5, 3, 7]
GLYPHS = (" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
          " !\"#$%&'()*+,-./0123456789:;<=>?"
          "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
          "`abcdefghijklmnopqrstuvwxyz{|}~⌂"
          "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
          "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
          "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
          "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ")
assert len(GLYPHS) == 256


def pieces(data):
    """The reader's lines, each with the offset after it. A read at the end
    gives an empty line; a last line without LF ends the file itself unless
    it fills a whole piece."""
    out, pos = [], 0
    while True:
        if pos >= len(data):
            out.append((b"", pos))
            return out
        end = data.find(b"\n", pos, pos + PIECE)
        stop = end + 1 if end >= 0 else min(pos + PIECE, len(data))
        line = data[pos:stop]
        n = line.find(b"\0")
        n = len(line) if n < 0 else n
        if n >= 2 and line[n - 2] == 13:
            line = line[:n - 2] + b"\n"
        out.append((line, stop))
        if end < 0 and stop == len(data) and stop - pos < PIECE:
            return out
        pos = stop


class View:
    def __init__(self):
        self.cells = [[(" ", 0x07)] * COLS for _ in range(ROWS)]
        self.saved = (0, 0)

    def render_line(self, line, hscroll, st):
        if st["reset"]:
            st.update(y=0, intensity=0, fg=7, bg=0, saved_attr=7, reset=False)
        x, furthest, visible, start, attr = 0, 0, True, st["y"], 7
        i = 0
        while i < len(line) and line[i] not in (10, 0):
            b = line[i]
            if x - hscroll >= COLS:
                visible = False
            if b == 1 and i + 1 < len(line):
                a = line[i + 1]
                if a == 0xFF:
                    attr = st["saved_attr"]
                else:
                    st["saved_attr"], attr = attr, a & 0x7F
                i += 2
                continue
            if b == 27 and i + 1 < len(line) and line[i + 1] == ord("["):
                j = i + 2
                while j < len(line) and (48 <= line[j] <= 57 or line[j] == 59):
                    j += 1
                f = chr(line[j]) if j < len(line) else "\0"
                text = line[i + 2:j].decode()
                if f not in "ABCDHJfmsu":
                    i += 1
                    continue
                first = text.split(";")[0]
                count = int(first) if first.isdigit() else 1
                if f == "A":
                    st["y"] = max(0, st["y"] - count)
                elif f == "B":
                    st["y"] = min(ROWS - 1, st["y"] + count)
                elif f == "C":
                    x = min(79, x + count)
                    furthest = max(furthest, x)
                elif f == "D":
                    x = max(0, x - count)
                elif f in "Hf":
                    parts = text.split(";")
                    row = int(parts[0]) if parts[0].isdigit() else 0
                    col = int(parts[1]) if parts[0].isdigit() and len(parts) > 1 and parts[1].isdigit() else 0
                    x, st["y"] = min(79, max(0, col - 1)), min(ROWS - 1, max(0, row - 1))
                    furthest = max(furthest, x)
                elif f == "J":
                    if j > i + 2 and line[j - 1] == ord("2"):
                        x, st["y"], st["intensity"], st["fg"], st["bg"] = 0, 0, 0, 7, 0
                elif f == "s":
                    self.saved = (x, st["y"])
                elif f == "u":
                    x, st["y"] = self.saved
                elif f == "m":
                    p = i + 2
                    while True:
                        digits = b""
                        while p + len(digits) < len(line) and 48 <= line[p + len(digits)] <= 57:
                            digits += bytes([line[p + len(digits)]])
                        n = int(digits) if digits else 0
                        if n < 10:
                            st["intensity"] = n
                            if n == 0:
                                st["fg"], st["bg"] = 7, 0
                            if n not in (0, 1):
                                st["intensity"] = 666
                            p += 2
                        else:
                            if n < 40:
                                st["fg"] = COLOUR_MAP[n - 30]
                            else:
                                st["bg"] = COLOUR_MAP[n - 40]
                            p += 3
                        if line[p - 1] == ord("m"):
                            break
                    if st["fg"] < 8 and st["intensity"]:
                        st["fg"] += 8
                    if st["fg"] >= 8 and not st["intensity"]:
                        st["fg"] -= 8
                    attr = (st["bg"] * 16 + st["fg"]) & 0xFF
                    i = p
                    continue
                i = j + 1
                continue
            if visible:
                if b == 9:
                    n = 8 - x % 8
                    for k in range(n):
                        if 0 <= x + k - hscroll < COLS:
                            self.cells[st["y"]][x + k - hscroll] = (" ", attr)
                    x += n
                else:
                    if x >= hscroll:
                        self.cells[st["y"]][x - hscroll] = (GLYPHS[b], attr)
                    x += 1
                    furthest = max(furthest, x)
            i += 1
        c = max(furthest, hscroll)
        while c - hscroll < COLS:
            self.cells[start][c - hscroll] = (" ", 0x00)
            c += 1
        st["y"] += 1
        return st["y"] - 1


def main():
    data = open(sys.argv[1], "rb").read()
    name = os.path.basename(sys.argv[1]).upper()[:14]
    lines = pieces(data)
    size = len(data)
    view = View()
    page_start = {0: 0}  # page -> index into lines

    def draw(page, hscroll):
        """Draws a page from its line 0; gives the top line number, which
        counts 23 lines a page whatever the lines drew, and the position
        the drawing read to."""
        st = {"reset": True}
        first = page_start[page]
        k = first
        while True:
            line, end = lines[k]
            r = view.render_line(line, hscroll, st)
            if r == ROWS - 2:
                page_start[page + 1] = k + 1
            if r == ROWS - 1:
                return page * (ROWS - 1), end
            if k == len(lines) - 1:
                break
            k += 1
        for _ in range(ROWS - 1 - r):
            view.render_line(b"\n", 0, st)
        return page * (ROWS - 1), size

    def screen(title, top, position):
        percent = min(100, position * 100 // size)
        status = [" "] * COLS
        for k, ch in enumerate("Ansi On    Clrscr Off"):
            status[15 + k] = ch
        for k, ch in enumerate("Line %d" % (top + 1)):
            status[61 + k] = ch
        for k, ch in enumerate("%d%%" % percent):
            status[74 + k] = ch
        attrs = [0x30] * COLS
        for k, ch in enumerate(name):
            status[1 + k], attrs[1 + k] = ch, 0x3B
        print("= " + title)
        for row in view.cells:
            print("".join(g for g, _ in row) + "|" + "".join("%02X" % a for _, a in row))
        print("".join(status) + "|" + "".join("%02X" % a for a in attrs))

    top, pos = draw(0, 0)
    screen("start", top, pos)
    top, pos = draw(1, 0)
    screen("NPage", top, pos)
    top, pos = draw(1, 1)
    screen("NPage Right", top, pos)
    # End scans from the highest page shown, 23 lines a page from its entry.
    max_page = 1
    last_page = max_page + (len(lines) - 1 - page_start[max_page]) // (ROWS - 1)
    for page in range(max_page + 1, last_page + 1):
        page_start[page] = page_start[max_page] + (page - max_page) * (ROWS - 1)
    top, pos = draw(last_page, 1)
    screen("NPage Right End", top, pos)
    top, pos = draw(0, 1)
    screen("NPage Right End Home", top, pos)


if __name__ == "__main__":
    main()

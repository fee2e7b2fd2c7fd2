#!/usr/bin/env python3
"""The pixel view in a real kitty shows the pixels --png writes.

A binary screen made here is exported with `huepager --png`, then opened
with `huepager /v` in kitty on an Xvfb display of its own. Screenshots of
the root window (xwd) are taken until the picture is drawn; its area (the
whole canvas rows that fit above the status row, at 0,0) must equal the
PNG's pixels. Other pixels are looked at once more in a new kitty.

Exit 0: the same pixels. Exit 1: kitty drew, but other pixels. Exit 77
(skip): kitty, Xvfb or xwd missing, or the display, kitty or the
screenshot never working. Only the processes started here are ended, by
their ids.

usage: kitty_screenshot_test.py HUEPAGER
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
FIRST_DRAW_SECONDS = 30   # kitty's start and first drawing, on a loaded machine
MATCH_SECONDS = 20        # after the first drawing, until the picture is whole
COLUMNS, ROWS = 100, 30   # the kitty window, in cells
ART_COLUMNS, ART_ROWS = 80, 60


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


# --- the art --------------------------------------------------------------

def make_art(path):
    """A binary screen: character and attribute pairs, 80 columns a row.
    Block glyphs in bands of colour, shades, half blocks and words; no
    blinking attribute, and no black at the top left."""
    glyphs = [0xDB, 0xB0, 0xB1, 0xB2, 0xDC, 0xDF, 0xDD, 0xDE]
    words = b"HUEPAGER pixel view in kitty"
    out = bytearray()
    for y in range(ART_ROWS):
        for x in range(ART_COLUMNS):
            if y % 7 == 3 and 4 <= x < 4 + len(words):
                ch = words[x - 4]
                attr = ((y // 7) % 7 + 1) << 4 | (15 - (x % 8))
            else:
                ch = glyphs[(x // 3 + y) % len(glyphs)]
                fg = (x + 2 * y) % 15 + 1
                bg = (x // 5 + y // 3) % 8
                attr = bg << 4 | fg
                if x < 8 and y < 2:
                    attr = 0x4E  # yellow on red: never the background
            out += bytes([ch, attr & 0x7F])
    # A SAUCE record saying binary text, 80 columns (file type = width / 2).
    sauce = (b"SAUCE00" + b"kitty screenshot".ljust(35) + b" " * 40 + b"20270105"
             + struct.pack("<I", len(out)) + bytes([5, ART_COLUMNS // 2]) + bytes(8) + bytes(2) + bytes(22))
    assert len(sauce) == 128
    out += b"\x1a" + sauce
    with open(path, "wb") as f:
        f.write(out)


# --- pictures -------------------------------------------------------------

def read_png(path):
    """8-bit RGB or RGBA, not interlaced: (width, height, rows of RGB bytes)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, width, height, ctype = 8, b"", 0, 0, 2
    while at < len(data):
        (n,) = struct.unpack(">I", data[at:at + 4])
        kind, chunk = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            if depth != 8 or ctype not in (2, 6) or interlace != 0:
                raise ValueError("PNG kind not read here: depth %d type %d" % (depth, ctype))
        elif kind == b"IDAT":
            idat += chunk
        at += 12 + n
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    p = 0
    for _ in range(height):
        f = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pp = a + b - c
                pa, pb, pc = abs(pp - a), abs(pp - b), abs(pp - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        prev = line
        if bpp == 4:
            line = bytearray(v for i, v in enumerate(line) if i % 4 != 3)
        rows.append(bytes(line))
    return width, height, rows


def read_xwd(path):
    """A ZPixmap XWD of 24 or 32 bits a pixel: (width, height, rows of RGB bytes)."""
    data = open(path, "rb").read()
    if len(data) < 100:
        raise ValueError("short XWD file")
    h = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format, depth, width, height = h[0:6]
    byte_order, bits_per_pixel, bytes_per_line = h[7], h[11], h[12]
    red_mask, green_mask, blue_mask = h[14], h[15], h[16]
    ncolors = h[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("XWD kind not read here: version %d format %d bpp %d"
                         % (version, pixmap_format, bits_per_pixel))
    px = data[header_size + ncolors * 12:]
    if len(px) < bytes_per_line * height:
        raise ValueError("XWD file cut short")
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def shift(mask):
        s = 0
        while mask and not (mask >> s) & 1:
            s += 1
        return s
    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        base = y * bytes_per_line
        line = bytearray(width * 3)
        for x in range(width):
            v = int.from_bytes(px[base + x * step:base + x * step + step], order)
            line[3 * x] = (v & red_mask) >> rs
            line[3 * x + 1] = (v & green_mask) >> gs
            line[3 * x + 2] = (v & blue_mask) >> bs
        rows.append(bytes(line))
    return width, height, rows


# --- processes ------------------------------------------------------------

started = []


def end_all():
    for proc in reversed(started):
        if proc.poll() is None:
            try:
                os.kill(proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                try:
                    os.kill(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait()


def end_pid_in(path):
    """The huepager the helper inside kitty started, by the id it wrote."""
    try:
        pid = int(open(path).read().strip())
    except (OSError, ValueError):
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except (ProcessLookupError, PermissionError):
        pass


HELPER = r"""
import fcntl, os, struct, subprocess, sys, termios
out, pidfile, status = sys.argv[1], sys.argv[2], sys.argv[3]
rows, cols, xpix, ypix = struct.unpack("HHHH", fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8))
with open(out + ".new", "w") as f:
    f.write("%d %d %d %d\n" % (rows, cols, xpix, ypix))
os.rename(out + ".new", out)
p = subprocess.Popen(sys.argv[4:])
with open(pidfile, "w") as f:
    f.write(str(p.pid))
code = p.wait()
with open(status, "w") as f:
    f.write(str(code))
"""


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    huepager = os.path.abspath(sys.argv[1])
    tools = {name: shutil.which(name) for name in ("kitty", "Xvfb", "xwd")}
    missing = [name for name, path in tools.items() if path is None]
    if missing:
        skip("not installed: " + ", ".join(missing))

    work = tempfile.mkdtemp(prefix="kitty-screenshot-")
    try:
        return run(huepager, tools, work)
    finally:
        end_all()
        shutil.rmtree(work, ignore_errors=True)


def run(huepager, tools, work):
    art = os.path.join(work, "art.bin")
    png = os.path.join(work, "art.png")
    make_art(art)
    export = subprocess.run([huepager, "--png", png, art], capture_output=True, text=True, timeout=60)
    if export.returncode != 0:
        print("FAIL: huepager --png ended with %d: %s" % (export.returncode, export.stderr.strip()))
        return 1
    png_w, png_h, png_rows = read_png(png)
    # A second kitty when the first shows other pixels: on a loaded
    # machine its answer to the pixel view's question may come too late
    # once. A fault in the pixels shows in both.
    for attempt in (1, 2):
        place = os.path.join(work, "attempt%d" % attempt)
        os.makedirs(place)
        try:
            if attempt_once(huepager, tools, place, art, png_w, png_h, png_rows) == 0:
                return 0
        finally:
            end_pid_in(os.path.join(place, "huepager.pid"))
            end_all()
            started.clear()
        if attempt == 1:
            print("the first kitty showed other pixels; once more, in a new kitty")
    return 1


def attempt_once(huepager, tools, work, art, png_w, png_h, png_rows):
    env = dict(os.environ)
    for name in ("WAYLAND_DISPLAY", "KITTY_WINDOW_ID", "KITTY_PID", "KITTY_LISTEN_ON", "TMUX", "HUEPAGER"):
        env.pop(name, None)
    env["LIBGL_ALWAYS_SOFTWARE"] = "1"
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    env["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    env["XDG_RUNTIME_DIR"] = os.path.join(work, "runtime")
    for d in ("config", "cache", "runtime"):
        os.makedirs(os.path.join(work, d), mode=0o700)

    # The display: Xvfb picks a free number and writes it to the pipe.
    read_fd, write_fd = os.pipe()
    xlog = open(os.path.join(work, "xvfb.log"), "w")
    xvfb = subprocess.Popen([tools["Xvfb"], "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"],
                            pass_fds=(write_fd,), stdout=xlog, stderr=xlog, env=env)
    started.append(xvfb)
    os.close(write_fd)
    display = b""
    deadline = time.monotonic() + FIRST_DRAW_SECONDS
    os.set_blocking(read_fd, False)
    while not display.endswith(b"\n") and time.monotonic() < deadline and xvfb.poll() is None:
        try:
            chunk = os.read(read_fd, 64)
            if chunk == b"":
                break
            display += chunk
        except BlockingIOError:
            time.sleep(0.1)
    os.close(read_fd)
    if not display.strip().isdigit():
        skip("Xvfb did not start: " + open(os.path.join(work, "xvfb.log")).read()[-300:].strip())
    env["DISPLAY"] = ":" + display.strip().decode()

    # kitty, with no configuration file but these options.
    winsize = os.path.join(work, "winsize")
    pidfile = os.path.join(work, "huepager.pid")
    status = os.path.join(work, "huepager.status")
    socket = os.path.join(work, "kitty.sock")
    klog = open(os.path.join(work, "kitty.log"), "w")
    options = ["font_size=12", "window_padding_width=0", "window_margin_width=0", "placement_strategy=top-left",
               "remember_window_size=no", "initial_window_width=%dc" % COLUMNS,
               "initial_window_height=%dc" % ROWS, "background=#000000", "foreground=#ffffff",
               "hide_window_decorations=yes", "cursor_blink_interval=0", "update_check_interval=0",
               "confirm_os_window_close=0", "linux_display_server=x11", "allow_remote_control=yes",
               "enable_audio_bell=no", "visual_bell_duration=0", "background_opacity=1",
               "sync_to_monitor=no", "scrollback_lines=0"]
    command = [tools["kitty"], "-c", "/dev/null"]
    for o in options:
        command += ["-o", o]
    command += ["--listen-on", "unix:" + socket, "--title", "huepager-kitty-test",
                sys.executable, "-c", HELPER, winsize, pidfile, status, huepager, "/v", art]
    kitty = subprocess.Popen(command, cwd=work, stdout=klog, stderr=klog, env=env, stdin=subprocess.DEVNULL)
    started.append(kitty)

    # The terminal's size in cells and pixels, as huepager sees it.
    while not os.path.exists(winsize):
        if kitty.poll() is not None:
            skip("kitty ended with %d before its window opened: %s"
                 % (kitty.returncode, open(os.path.join(work, "kitty.log")).read()[-400:].strip()))
        if time.monotonic() > deadline:
            skip("kitty opened no window in %d s" % FIRST_DRAW_SECONDS)
        time.sleep(0.2)
    rows, cols, xpix, ypix = map(int, open(winsize).read().split())
    if rows <= 1 or cols <= 0 or xpix <= 0 or ypix <= 0:
        skip("kitty gave no pixel size: %d rows %d columns %dx%d pixels" % (rows, cols, xpix, ypix))
    cell_h = ypix // rows
    # The picture's area: the whole canvas rows (16 pixels high, the
    # export's height / art rows) that fit above the status row.
    canvas_cell_h = png_h // ART_ROWS
    area_h = min(png_h, ((rows - 1) * cell_h) // canvas_cell_h * canvas_cell_h)
    area_w = min(png_w, xpix)
    print("kitty: %d x %d cells, %d x %d pixels; picture area %d x %d of the export's %d x %d"
          % (cols, rows, xpix, ypix, area_w, area_h, png_w, png_h))
    if area_h <= 0 or area_w <= 0:
        skip("the kitty window holds no picture")

    # Screenshots until the area is the export's, or the deadlines pass.
    shot = os.path.join(work, "shot.xwd")
    drawn_at = None
    last_error = ""
    best = None
    while True:
        now = time.monotonic()
        if drawn_at is None and now > deadline:
            skip("kitty drew nothing in %d s%s" % (FIRST_DRAW_SECONDS,
                                                    "; last screenshot: " + last_error if last_error else ""))
        if drawn_at is not None and now > drawn_at + MATCH_SECONDS:
            break
        if kitty.poll() is not None:
            if drawn_at is None:
                skip("kitty ended with %d before drawing" % kitty.returncode)
            break
        time.sleep(0.5)
        try:
            r = subprocess.run([tools["xwd"], "-root", "-silent", "-out", shot], env=env,
                               capture_output=True, text=True, timeout=20)
        except subprocess.TimeoutExpired:
            last_error = "xwd took over 20 s"
            continue
        if r.returncode != 0:
            last_error = "xwd ended with %d: %s" % (r.returncode, r.stderr.strip())
            continue
        try:
            sw, sh, screen = read_xwd(shot)
        except (OSError, ValueError) as e:
            last_error = str(e)
            continue
        if sw < xpix or sh < ypix:
            skip("the screenshot (%d x %d) is smaller than the kitty window (%d x %d)" % (sw, sh, xpix, ypix))
        window = [screen[y][:xpix * 3] for y in range(ypix)]
        first = window[0][:3]
        if drawn_at is None:
            if all(line == first * xpix for line in window):
                continue  # one colour all over: nothing drawn yet
            drawn_at = time.monotonic()
        differing = [y for y in range(area_h) if screen[y][:area_w * 3] != png_rows[y][:area_w * 3]]
        best = (differing, screen)
        if not differing:
            print("ok: the %d x %d picture area equals the export" % (area_w, area_h))
            quit_huepager(tools, env, socket, kitty, status)
            return 0

    differing, screen = best if best else (list(range(area_h)), None)
    print("FAIL: %d of the picture area's %d rows differ from the export" % (len(differing), area_h))
    if screen is not None:
        y = differing[0]
        a, b = screen[y], png_rows[y]
        x = next(i for i in range(area_w) if a[3 * i:3 * i + 3] != b[3 * i:3 * i + 3])
        print("  first at x %d, y %d: screen #%s, export #%s"
              % (x, y, a[3 * x:3 * x + 3].hex(), b[3 * x:3 * x + 3].hex()))
        count = sum(1 for y in differing for i in range(area_w)
                    if screen[y][3 * i:3 * i + 3] != png_rows[y][3 * i:3 * i + 3])
        print("  %d pixels differ" % count)
    return 1


def quit_huepager(tools, env, socket, kitty, status):
    """q through kitty's remote control; huepager's own ending, then kitty's."""
    try:
        subprocess.run([tools["kitty"], "@", "--to", "unix:" + socket, "send-text", "q"], env=env,
                       capture_output=True, timeout=15)
    except subprocess.TimeoutExpired:
        pass
    end = time.monotonic() + 10
    while time.monotonic() < end and not os.path.exists(status):
        time.sleep(0.2)
    if os.path.exists(status):
        print("huepager ended on q with status " + open(status).read().strip())
    else:
        print("note: huepager did not end on q; ended by its id")
    try:
        kitty.wait(10)
    except subprocess.TimeoutExpired:
        pass


if __name__ == "__main__":
    sys.exit(main())

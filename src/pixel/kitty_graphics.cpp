// The sequences are built with plain appends: a key's placement is a few
// dozen bytes, and a band's transmission is dominated by zlib and base64.
// Answers are matched by their exact shapes, so a key typed during the wait
// is never taken for one.
#include "pixel/kitty_graphics.h"

#include <algorithm>
#include <zlib.h>

namespace {

constexpr char ESC = '\x1b';
const std::string_view APC_GRAPHICS = "\x1b_G";
const std::string_view ST = "\x1b\\";
// A multiple of 4, so a chunk cut from the base64 text never splits a group of four characters,
// which the protocol asks of every chunk but the last.
constexpr std::size_t CHUNK_CHARS = 4096;  // the protocol's largest chunk

std::string base64(const uint8_t* bytes, std::size_t length) {
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t n = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        out += DIGITS[n >> 18];
        out += DIGITS[n >> 12 & 63];
        out += DIGITS[n >> 6 & 63];
        out += DIGITS[n & 63];
    }
    if (i < length) {
        // One byte left over gives two digits and "==", two give three digits and "="; the absent
        // byte counts as zero.
        const uint32_t n = uint32_t{bytes[i]} << 16 | (i + 1 < length ? uint32_t{bytes[i + 1]} << 8 : 0);
        out += DIGITS[n >> 18];
        out += DIGITS[n >> 12 & 63];
        out += i + 1 < length ? DIGITS[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Numbers separated by ';' from `at` up to the final byte `final`: the
// index past it, 0 when the shape does not match, npos while cut short.
std::size_t numbers_until(std::string_view s, std::size_t at, char final, std::vector<int>& numbers) {
    // Starting with one 0, an omitted number reads as 0 and the list is never empty, which the
    // search from `begin() + 1` in take_answers relies on.
    numbers.assign(1, 0);
    for (; at < s.size(); ++at) {
        const char c = s[at];
        if (is_digit(c)) {
            // The cap keeps a long run of digits from overflowing: at most 100000 * 10 + 9 is ever
            // computed.
            numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 100000);
        } else if (c == ';') {
            numbers.push_back(0);
        } else {
            return c == final ? at + 1 : 0;
        }
    }
    return std::string_view::npos;
}

}  // namespace

// The attributes are asked for last: terminals answer in order and nearly all know this query, so
// their answer arriving without a graphics one before it tells that the protocol is not there.
std::string detection_query(bool ask_cell_size) {
    std::string out = "\x1b_Gi=" + std::to_string(KITTY_QUERY_ID) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    if (ask_cell_size) out += "\x1b[16t";
    out += "\x1b[c";
    return out;
}

// Returns the keys among the bytes, with the answers taken out. A sequence cut short waits in
// `held` and is read again from its ESC when more arrives, so the same `held` and `answers` must
// come back at each call. A lone ESC is held too, since it may begin an answer: ESC, then "x" in
// the next call, returns both as keys.
std::string take_answers(std::string_view arrived, std::string& held, TerminalAnswers& answers) {
    const std::string bytes = held + std::string(arrived);
    held.clear();
    std::string keys;
    const std::string_view s = bytes;
    std::vector<int> numbers;
    std::size_t at = 0;
    while (at < s.size()) {
        if (s[at] != ESC) {
            keys += s[at++];
            continue;
        }
        const std::string_view rest = s.substr(at);
        // The graphics answer: ESC _ G keys ; message ESC backslash.
        if (rest.size() < APC_GRAPHICS.size() ? APC_GRAPHICS.substr(0, rest.size()) == rest
                                              : rest.substr(0, APC_GRAPHICS.size()) == APC_GRAPHICS) {
            const std::size_t end = rest.find(ST);
            if (end == std::string_view::npos) {
                held = std::string(rest);
                break;
            }
            const std::string_view body = rest.substr(APC_GRAPHICS.size(), end - APC_GRAPHICS.size());
            // A graphics answer with any other text, such as an error, is still taken out of the
            // keys but leaves `kitty` as it was.
            if (body == "i=" + std::to_string(KITTY_QUERY_ID) + ";OK") answers.kitty = true;
            at += end + ST.size();
            continue;
        }
        // The device attributes: ESC [ ? n ; n ... c.
        if (rest.size() < 3 && std::string_view("\x1b[?").substr(0, rest.size()) == rest) {
            held = std::string(rest);
            break;
        }
        if (rest.substr(0, 3) == "\x1b[?") {
            const std::size_t end = numbers_until(rest, 3, 'c', numbers);
            if (end == std::string_view::npos) {
                held = std::string(rest);
                break;
            }
            if (end != 0) {
                answers.attributes = true;
                // The first number is the terminal's class, not a feature, so it is skipped: ESC [
                // ? 62 ; 4 c means sixel, ESC [ ? 4 c does not.
                answers.sixel = answers.sixel || std::find(numbers.begin() + 1, numbers.end(), 4) != numbers.end();
                at += end;
                continue;
            }
        }
        // The cell size: ESC [ 6 ; height ; width t.
        if (rest.substr(0, 4) == "\x1b[6;") {
            const std::size_t end = numbers_until(rest, 4, 't', numbers);
            if (end == std::string_view::npos) {
                held = std::string(rest);
                break;
            }
            // ESC [ 6 ; 20 ; 10 t gives height 20 and width 10. With another count of numbers, or
            // another final byte as in Ctrl+Page Down's ESC [ 6 ; 5 ~, the sequence stays with the
            // keys.
            if (end != 0 && numbers.size() == 2) {
                answers.cell_height = numbers[0];
                answers.cell_width = numbers[1];
                at += end;
                continue;
            }
        } else if (rest.size() < 4 && std::string_view("\x1b[6;").substr(0, rest.size()) == rest) {
            held = std::string(rest);
            break;
        }
        // No answer begins here, so the ESC is a key's; the bytes after it follow as plain ones on
        // the next turns.
        keys += s[at++];
    }
    return keys;
}

std::string kitty_transmit(uint32_t id, const uint8_t* rgb, int width, int height) {
    const uLong length = static_cast<uLong>(width) * static_cast<uLong>(height) * 3;
    // The worst case for zlib, so the buffer is large enough; compress2 then sets `packed_length`
    // to the bytes really used, and only those are encoded.
    uLongf packed_length = compressBound(length);
    std::string packed(packed_length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_length, rgb, length, 6) != Z_OK) return {};
    const std::string text = base64(reinterpret_cast<const uint8_t*>(packed.data()), packed_length);
    std::string out;
    out.reserve(text.size() + text.size() / CHUNK_CHARS * 16 + 96);
    for (std::size_t at = 0; at < text.size() || at == 0; at += CHUNK_CHARS) {
        // A text of exactly 8192 characters makes two chunks, the second marked last, with no
        // empty one after it.
        const bool last = at + CHUNK_CHARS >= text.size();
        out += APC_GRAPHICS;
        // Only the first chunk describes the image; the later ones carry just `m`. `a=t` stores
        // the image without showing it, and `q=2` silences the terminal's answers, which would
        // otherwise arrive among the keys.
        if (at == 0) {
            out += "a=t,f=24,o=z,i=" + std::to_string(id) + ",s=" + std::to_string(width) +
                   ",v=" + std::to_string(height) + ",q=2,";
        }
        out += last ? "m=0;" : "m=1;";
        out.append(text, at, CHUNK_CHARS);
        out += ST;
        if (last) break;
    }
    return out;
}

// Shows part of a stored image at the cursor, which must be moved there first. With the placement
// id fixed at 1, placing an image again replaces its earlier placement instead of adding a second;
// `C=1` leaves the cursor where it is.
std::string kitty_place(uint32_t id, const SourceRect& source, int offset_x, int offset_y) {
    std::string out = "\x1b_Ga=p,i=" + std::to_string(id) + ",p=1,x=" + std::to_string(source.x) +
                      ",y=" + std::to_string(source.y) + ",w=" + std::to_string(source.width) +
                      ",h=" + std::to_string(source.height);
    if (offset_x != 0) out += ",X=" + std::to_string(offset_x);
    if (offset_y != 0) out += ",Y=" + std::to_string(offset_y);
    out += ",C=1,q=2\x1b\\";
    return out;
}

// The small `i` removes the placement but keeps the pixels, so kitty_place can show the image
// again; the capital `I` and `R` below free the pixels too, and the image must then be transmitted
// anew.
std::string kitty_unplace(uint32_t id) { return "\x1b_Ga=d,d=i,i=" + std::to_string(id) + ",q=2\x1b\\"; }

std::string kitty_delete(uint32_t id) { return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\"; }

std::string kitty_delete_all_bands() {
    return "\x1b_Ga=d,d=R,x=" + std::to_string(KITTY_FIRST_BAND_ID) + ",y=" + std::to_string(KITTY_LAST_BAND_ID) +
           ",q=2\x1b\\";
}

std::string tmux_passthrough(std::string_view sequence) {
    std::string out = "\x1bPtmux;";
    for (const char c : sequence) {
        // Each inner ESC is doubled, or tmux would take the sequence's own ST for the end of the
        // wrapping.
        if (c == ESC) out += ESC;
        out += c;
    }
    out += ST;
    return out;
}

// Cuts the window at the borders of the bands. With bands of 100 rows, a window of 100 rows from
// row 150 takes rows 150 to 199 from band 1 and 200 to 249 from band 2.
std::vector<BandPlacement> place_bands(const Window& window, const BandGeometry& g) {
    std::vector<BandPlacement> placements;
    if (g.band_rows <= 0 || g.terminal_cell_height <= 0) return placements;
    const int32_t last_row = std::min<int32_t>(window.top + window.rows, g.canvas_rows);
    const int columns = std::min(window.columns, g.canvas_width - window.left);
    if (columns <= 0) return placements;
    for (int32_t first = window.top; first < last_row;) {
        const int band = first / g.band_rows;
        const int32_t band_top = static_cast<int32_t>(band) * g.band_rows;
        const int32_t end = std::min<int32_t>(band_top + g.band_rows, last_row);
        BandPlacement p;
        p.band = band;
        p.source = {window.left * g.cell_width, (first - band_top) * g.cell_height, columns * g.cell_width,
                    (end - first) * g.cell_height};
        // Canvas and terminal cells may differ in height, so the place is found in pixels: 50 rows
        // of 16 pixels are 800, which in terminal cells of 24 is row 33, offset 8.
        const int64_t screen_y = static_cast<int64_t>(first - window.top) * g.cell_height;
        p.screen_row = static_cast<int>(screen_y / g.terminal_cell_height);
        p.offset_y = static_cast<int>(screen_y % g.terminal_cell_height);
        placements.push_back(p);
        first = end;
    }
    return placements;
}

// At least 1, also when the cell's size is not known (0), so a caller can divide by the result.
int cells_fitting(int pixels, int cell_pixels) { return cell_pixels <= 0 ? 1 : std::max(1, pixels / cell_pixels); }

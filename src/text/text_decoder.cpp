// The byte rules of the text view, one state per kind of escape sequence.
// A sequence consumes its bytes and draws nothing; a byte that cannot
// belong to it ends it and is then read as if no sequence had been under
// way, so a broken sequence never swallows the text after it.
#include "text/text_decoder.h"

#include <algorithm>

#include "common/cp437.h"
#include "common/utf8_decode.h"
#include "text/char_width.h"

namespace {

constexpr uint8_t BS = 0x08;
constexpr uint8_t TAB = 0x09;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t ESC = 0x1B;
constexpr uint8_t BEL = 0x07;
constexpr uint8_t DEL = 0x7F;

bool printable_ascii(uint8_t b) { return b >= 0x20 && b < DEL; }

}  // namespace

std::size_t TextDecoder::feed(const uint8_t* bytes, std::size_t length, std::vector<TextCell>& out) {
    std::size_t i = 0;
    while (i < length && !ended_) {
        const uint8_t b = bytes[i];
        if (state_ == State::text && printable_ascii(b) && !cr_pending_ && utf8_have_ == 0 && !backspaced_) {
            i += ascii_run(bytes + i, length - i, out);
            continue;
        }
        if (b >= 0x80 && state_ == State::text && !cr_pending_ && utf8_have_ == 0) {
            i += utf8_at(bytes + i, length - i, out);
            continue;
        }
        if (state_ == State::text) {
            byte_in_text(b, out);
        } else {
            sequence_byte(b, out);
        }
        ++i;
    }
    return i;
}

void TextDecoder::finish(std::vector<TextCell>& out) {
    if (ended_) return;
    if (cr_pending_) shown_control(CR, out);
    cr_pending_ = false;
    show_utf8_bytes(out);
    settle(out);
    state_ = State::text;
    ended_ = true;
}

// Printable ASCII, the bulk of any log: settled at once, all but the last
// byte, which a BS may still strike over.
// Flattened: an out-of-line push_back per byte would cost more than all the
// rest of the decoding.
[[gnu::flatten]] std::size_t TextDecoder::ascii_run(const uint8_t* bytes, std::size_t length, std::vector<TextCell>& out) {
    std::size_t n = 1;
    while (n < length && printable_ascii(bytes[n])) ++n;
    settle(out);
    out.reserve(out.size() + n);
    for (std::size_t k = 0; k + 1 < n; ++k) out.push_back(TextCell{bytes[k], style_, 1, false});
    held_[0] = TextCell{bytes[n - 1], style_, 1, false};
    holding_ = true;
    return n;
}

void TextDecoder::byte_in_text(uint8_t b, std::vector<TextCell>& out) {
    if (utf8_have_ > 0) {
        utf8_byte(b, out);
        return;
    }
    if (cr_pending_) {
        cr_pending_ = false;
        if (b == LF) {
            finish(out);  // the CR of a CRLF line is not shown
            return;
        }
        shown_control(CR, out);
    }
    if (printable_ascii(b)) {
        character(b, 1, out);
    } else if (b >= 0x80) {
        utf8_byte(b, out);
    } else {
        switch (b) {
        case LF: finish(out); break;
        case CR: cr_pending_ = true; break;
        case TAB: tab(out); break;
        case BS:
            // Only a character still held can be struck over; any other BS
            // has nothing before it to act on and is dropped.
            if (holding_) backspaced_ = true;
            break;
        case ESC: state_ = State::escape; break;
        default: shown_control(b, out); break;
        }
    }
}

void TextDecoder::sequence_byte(uint8_t b, std::vector<TextCell>& out) {
    switch (state_) {
    case State::escape: escape_byte(b, out); return;
    case State::csi:
    case State::csi_intermediate: csi_byte(b, out); return;
    case State::charset:
        // ESC, intermediates such as "(", and one final byte.
        if (b >= 0x20 && b <= 0x2F) return;
        state_ = State::text;
        if (b < 0x30 || b > 0x7E) byte_in_text(b, out);
        return;
    case State::string:
        // An ESC ends the string and starts a sequence of its own, so the
        // ST (ESC "\") is consumed as a two-byte sequence.
        if (b == BEL) state_ = State::text;
        if (b == ESC) state_ = State::escape;
        if (b == LF) {
            state_ = State::text;
            byte_in_text(b, out);
        }
        return;
    case State::text: break;
    }
}

void TextDecoder::escape_byte(uint8_t b, std::vector<TextCell>& out) {
    switch (b) {
    case '[':
        state_ = State::csi;
        csi_sgr_ = true;
        sgr_ = SgrReader(style_);
        return;
    case ']':  // OSC
    case 'P':  // DCS
    case '_':  // APC
    case '^':  // PM
    case 'X':  // SOS
        state_ = State::string;
        return;
    default: break;
    }
    if (b >= 0x20 && b <= 0x2F) {
        state_ = State::charset;
    } else if (b >= 0x30 && b <= 0x7E) {
        state_ = State::text;
    } else {
        // ESC before a control or a byte above 0x7E is dropped.
        state_ = State::text;
        byte_in_text(b, out);
    }
}

void TextDecoder::csi_byte(uint8_t b, std::vector<TextCell>& out) {
    if (b >= 0x30 && b <= 0x3F && state_ == State::csi) {
        if (b <= '9') {
            sgr_.digit(static_cast<uint8_t>(b - '0'));
        } else if (b == ';' || b == ':') {
            sgr_.separator(b == ':');
        } else {
            csi_sgr_ = false;  // private markers: ESC[>4;2m, ESC[?1m
        }
        return;
    }
    if (b >= 0x20 && b <= 0x2F) {
        state_ = State::csi_intermediate;
        csi_sgr_ = false;
        return;
    }
    state_ = State::text;
    if (b >= 0x40 && b <= 0x7E) {
        if (b == 'm' && csi_sgr_) style_ = sgr_.finish();
        return;
    }
    byte_in_text(b, out);
}

// A sequence whole in the bytes at hand is decoded from them; one the
// piece cuts short is kept, to go on byte by byte in the next piece.
std::size_t TextDecoder::utf8_at(const uint8_t* bytes, std::size_t length, std::vector<TextCell>& out) {
    const Utf8Step step = utf8_step(bytes, length);
    switch (step.kind) {
    case Utf8Step::Kind::scalar: scalar(step.scalar, bytes, step.length, out); break;
    case Utf8Step::Kind::invalid: shown_bytes(bytes, step.length, out); break;
    case Utf8Step::Kind::cut:
        std::copy(bytes, bytes + step.length, utf8_);
        utf8_have_ = step.length;
        break;
    }
    return step.length;
}

void TextDecoder::utf8_byte(uint8_t b, std::vector<TextCell>& out) {
    utf8_[utf8_have_] = b;
    const Utf8Step step = utf8_step(utf8_, static_cast<std::size_t>(utf8_have_) + 1);
    switch (step.kind) {
    case Utf8Step::Kind::scalar:
        utf8_have_ = 0;
        scalar(step.scalar, utf8_, step.length, out);
        return;
    case Utf8Step::Kind::cut: utf8_have_ = step.length; return;
    case Utf8Step::Kind::invalid: break;
    }
    if (utf8_have_ == 0) {
        shown_bytes(utf8_, 1, out);  // a byte that begins no sequence
        return;
    }
    // The bytes kept cannot go on with this one: they show, and the byte
    // is read afresh.
    show_utf8_bytes(out);
    byte_in_text(b, out);
}

void TextDecoder::scalar(char32_t ch, const uint8_t* bytes, int length, std::vector<TextCell>& out) {
    // C1 controls and what the C library cannot print show as their bytes.
    const int width = ch <= 0x9F ? -1 : char_width(ch);
    if (width < 0) {
        shown_bytes(bytes, length, out);
    } else if (width == 0) {
        mark(ch);
    } else {
        character(ch, width, out);
    }
}

void TextDecoder::character(char32_t ch, int width, std::vector<TextCell>& out) {
    const uint8_t w = static_cast<uint8_t>(width);
    if (holding_ && backspaced_) {
        // Overstrike as man pages use it: c BS c bold, _ BS c and c BS _
        // underlined; any other pair shows the second character.
        backspaced_ = false;
        TextCell& held = held_[0];
        if (ch == held.ch) {
            held.style.attrs |= TEXT_BOLD;
        } else if (ch == U'_') {
            held.style.attrs |= TEXT_UNDERLINE;
        } else {
            TextStyle style = style_;
            if (held.ch == U'_') {
                style = held.style;
                style.attrs |= TEXT_UNDERLINE;
            }
            held = TextCell{ch, style, w, false};
            held_marks_ = 0;
        }
        return;
    }
    settle(out);
    held_[0] = TextCell{ch, style_, w, false};
    holding_ = true;
}

void TextDecoder::mark(char32_t ch) {
    // A character keeps its first few marks, held with it so overstrike can
    // still replace it; the rest are dropped, so a line of nothing but marks
    // costs no more than any other. A mark with no character is dropped.
    if (holding_ && held_marks_ < MARKS_KEPT) held_[1 + held_marks_++] = TextCell{ch, style_, 0, false};
}

void TextDecoder::shown_bytes(const uint8_t* bytes, int count, std::vector<TextCell>& out) {
    settle(out);
    TextStyle style = style_;
    style.attrs |= TEXT_REVERSE;
    for (int k = 0; k < count; ++k) out.push_back(TextCell{cp437_to_unicode(bytes[k]), style, 1, false});
}

void TextDecoder::shown_control(uint8_t b, std::vector<TextCell>& out) {
    settle(out);
    TextStyle style = style_;
    style.attrs |= TEXT_REVERSE;
    out.push_back(TextCell{U'^', style, 1, false});
    out.push_back(TextCell{b == DEL ? U'?' : static_cast<char32_t>(b + 64), style, 1, false});
}

void TextDecoder::tab(std::vector<TextCell>& out) {
    settle(out);
    out.push_back(TextCell{U' ', style_, 0, true});
}

// The bytes of a sequence that was cut or turned out invalid: each shows
// as a byte that begins no valid sequence.
void TextDecoder::show_utf8_bytes(std::vector<TextCell>& out) {
    const int have = utf8_have_;
    utf8_have_ = 0;
    if (have > 0) shown_bytes(utf8_, have, out);
}

void TextDecoder::settle(std::vector<TextCell>& out) {
    if (!holding_) return;
    out.insert(out.end(), held_, held_ + 1 + held_marks_);
    holding_ = false;
    backspaced_ = false;
    held_marks_ = 0;
}

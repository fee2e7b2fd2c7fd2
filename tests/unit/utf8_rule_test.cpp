// One table of UTF-8, read by every reader of it: the decoder's step, the
// view choice, the names shown on a terminal and the text view. Each case
// is written out by hand as the pieces the bytes are made of; what each
// reader must make of a piece is said once, beside its test.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/output.h"
#include "app/view_choice.h"
#include "common/utf8_decode.h"
#include "text/text_decoder.h"

namespace {

using Kind = Utf8Step::Kind;

struct Piece {
    Kind kind;
    int length;
    char32_t scalar;
};

constexpr Piece ch(char32_t scalar, int length) { return {Kind::scalar, length, scalar}; }
// `length` bytes that are no character and show as that many bad bytes.
constexpr Piece bad(int length) { return {Kind::invalid, length, 0}; }
// The last `length` bytes begin a sequence the end cuts short.
constexpr Piece cut(int length) { return {Kind::cut, length, 0}; }

struct Case {
    const char* what;
    std::string bytes;
    std::vector<Piece> pieces;
};

// Every scalar here is an assigned character of width 1 or 2 (or a C1
// control), so the text view shows it as itself.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"one to four bytes", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82", {ch('A', 1), ch(0xE9, 2), ch(0x20AC, 3), ch(0x1F642, 4)}},
        {"lowest of each length", "\xC2\xA0\xE0\xA0\x80\xF0\x90\x80\x80", {ch(0xA0, 2), ch(0x800, 3), ch(0x10000, 4)}},
        {"highest of each length", "\xDF\xBF\xEF\xBF\xBD\xF4\x8F\xBF\xBD", {ch(0x7FF, 2), ch(0xFFFD, 3), ch(0x10FFFD, 4)}},
        {"next to the surrogates", "\xED\x9E\xA3\xEE\x80\x80", {ch(0xD7A3, 3), ch(0xE000, 3)}},
        {"C1 controls as UTF-8", "\xC2\x80\xC2\x9B\xC2\x9F", {ch(0x80, 2), ch(0x9B, 2), ch(0x9F, 2)}},
        // Overlong forms of "/", U+07FF and "/" again: none may decode.
        {"overlong two-byte", "\xC0\xAF\xC1\xBF", {bad(1), bad(1), bad(1), bad(1)}},
        {"overlong three-byte", "\xE0\x82\x9B" "a\xE0\x9F\xBF", {bad(1), bad(1), bad(1), ch('a', 1), bad(1), bad(1), bad(1)}},
        {"overlong four-byte", "\xF0\x80\x80\xAF\xF0\x8F\xBF\xBF", {bad(1), bad(1), bad(1), bad(1), bad(1), bad(1), bad(1), bad(1)}},
        {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", {bad(1), bad(1), bad(1), bad(1), bad(1), bad(1)}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {bad(1), bad(1), bad(1), bad(1)}},
        {"leads F5 to FF", "\xF5\x80\xF8\xFE\xFF", {bad(1), bad(1), bad(1), bad(1), bad(1)}},
        {"stray continuations", "a\x80\xBF" "b", {ch('a', 1), bad(1), bad(1), ch('b', 1)}},
        // A start of a sequence that another byte ends is one invalid part,
        // and that byte is read afresh.
        {"cut by ASCII", "\xE2\x82" "A", {bad(2), ch('A', 1)}},
        {"cut by a new sequence", "\xF0\x9F\x99\xC3\xA9", {bad(3), ch(0xE9, 2)}},
        {"lead after lead", "\xC3\xC3\xA9", {bad(1), ch(0xE9, 2)}},
        {"cut at the end, two bytes", "x\xC3", {ch('x', 1), cut(1)}},
        {"cut at the end, three bytes", "x\xE2\x82", {ch('x', 1), cut(2)}},
        {"cut at the end, four bytes", "x\xF0\x9F\x99", {ch('x', 1), cut(3)}},
        {"cut at the end after E0 A0", "\xE0\xA0", {cut(2)}},
        {"cut at the end after F4 8F BF", "\xF4\x8F\xBF", {cut(3)}},
    };
    return table;
}

bool is_c1(char32_t c) { return c >= 0x80 && c <= 0x9F; }

std::string trace(const Case& c) {
    std::string hex;
    for (unsigned char b : c.bytes) {
        static const char digits[] = "0123456789ABCDEF";
        hex += digits[b >> 4];
        hex += digits[b & 15];
        hex += ' ';
    }
    return std::string(c.what) + " [" + hex + "]";
}

TEST(Utf8Rule, TheDecodersSteps) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(trace(c));
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        std::size_t at = 0;
        for (const Piece& piece : c.pieces) {
            ASSERT_LT(at, c.bytes.size());
            const Utf8Step step = utf8_step(bytes + at, c.bytes.size() - at);
            EXPECT_EQ(step.kind, piece.kind) << "at byte " << at;
            EXPECT_EQ(step.length, piece.length) << "at byte " << at;
            EXPECT_EQ(step.scalar, piece.scalar) << "at byte " << at;
            at += static_cast<std::size_t>(piece.length);
        }
        EXPECT_EQ(at, c.bytes.size());
    }
}

// The view choice: valid with nothing invalid, a cut at the end invalid
// only when the bytes are the file's last ones; a named file opens as text
// when valid and holding a character of two bytes or more.
TEST(Utf8Rule, TheViewChoice) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(trace(c));
        bool any_bad = false, any_cut = false, multibyte = false;
        for (const Piece& piece : c.pieces) {
            any_bad |= piece.kind == Kind::invalid;
            any_cut |= piece.kind == Kind::cut;
            multibyte |= piece.kind == Kind::scalar && piece.length > 1;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        for (const bool whole : {true, false}) {
            const Utf8Check check = check_utf8(bytes, c.bytes.size(), whole);
            const bool valid = !any_bad && !(any_cut && whole);
            EXPECT_EQ(check.valid, valid) << (whole ? "whole" : "cut by the boundary");
            if (valid) {
                EXPECT_EQ(check.multibyte, multibyte);
            }

            FileHead head;
            head.bytes.assign(c.bytes.begin(), c.bytes.end());
            head.whole = whole;
            EXPECT_EQ(choose_view(ViewSwitch::none, head), valid && multibyte ? ViewKind::text : ViewKind::line);
        }
    }
}

// A name on a terminal: a character stays as its bytes, a C1 control is
// one "?", and every byte of an invalid or cut part is a "?".
TEST(Utf8Rule, TheNamesShownOnATerminal) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(trace(c));
        std::string expected;
        std::size_t at = 0;
        for (const Piece& piece : c.pieces) {
            const std::size_t n = static_cast<std::size_t>(piece.length);
            if (piece.kind != Kind::scalar) {
                expected.append(n, '?');
            } else if (is_c1(piece.scalar)) {
                expected += '?';
            } else {
                expected += c.bytes.substr(at, n);
            }
            at += n;
        }
        EXPECT_EQ(without_controls(c.bytes), expected);
    }
}

// The glyphs of bytes 0x80 to 0xFF in code page 437.
constexpr char32_t CP437_HIGH[] =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";
static_assert(sizeof CP437_HIGH / sizeof CP437_HIGH[0] == 129);

struct Shown {
    char32_t ch;
    bool reversed;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* os) {
    *os << "U+" << std::hex << static_cast<uint32_t>(shown.ch) << (shown.reversed ? " reversed" : "");
}

std::vector<Shown> decoded(const std::string& line, std::size_t piece) {
    std::vector<TextCell> cells;
    TextDecoder decoder;
    const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
    for (std::size_t at = 0; at < line.size();) at += decoder.feed(bytes + at, std::min(piece, line.size() - at), cells);
    decoder.finish(cells);
    std::vector<Shown> shown;
    for (const TextCell& cell : cells) shown.push_back({cell.ch, (cell.style.attrs & TEXT_REVERSE) != 0});
    return shown;
}

// The text view: a character as itself; a C1 control and every byte of an
// invalid or cut part as the byte's code page 437 glyph in reverse video.
// Read whole, a byte at a time, and in pieces of two, so a sequence split
// by the end of a read reads the same.
TEST(Utf8Rule, TheTextView) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(trace(c));
        std::vector<Shown> expected;
        std::size_t at = 0;
        for (const Piece& piece : c.pieces) {
            const std::size_t n = static_cast<std::size_t>(piece.length);
            if (piece.kind == Kind::scalar && !is_c1(piece.scalar)) {
                expected.push_back({piece.scalar, false});
            } else {
                for (std::size_t k = at; k < at + n; ++k)
                    expected.push_back({CP437_HIGH[static_cast<uint8_t>(c.bytes[k]) - 0x80], true});
            }
            at += n;
        }
        for (const std::size_t piece : {c.bytes.size(), std::size_t{1}, std::size_t{2}}) {
            EXPECT_EQ(decoded(c.bytes, piece), expected) << "fed in pieces of " << piece;
        }
    }
}

}  // namespace

// Turns one line's bytes into the cells the text view shows: UTF-8 with
// every invalid byte visible, controls as "^X", man-page overstrike, and
// escape sequences consumed with only SGR taking effect. The decoder is a
// small copyable value fed any number of pieces, so a line of any length
// is decoded in bounded memory and can be resumed from a saved copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/sgr_reader.h"
#include "common/text_cell.h"

class TextDecoder {
public:
    // Marks handed out with a character at most; more are dropped.
    static constexpr int MARKS_KEPT = 4;

    // Every line starts in the default colours with no attributes.
    TextDecoder() = default;

    // Decodes bytes of the line, appending the cells that are settled to
    // `out` (the caller may empty it between calls). Stops after an LF,
    // which ends the line; returns the bytes used.
    std::size_t feed(const uint8_t* bytes, std::size_t length, std::vector<TextCell>& out);
    // The line ends without an LF: what is still held is settled.
    void finish(std::vector<TextCell>& out);
    bool ended() const { return ended_; }

private:
    enum class State : uint8_t { text, escape, csi, csi_intermediate, charset, string };

    void byte_in_text(uint8_t b, std::vector<TextCell>& out);
    std::size_t ascii_run(const uint8_t* bytes, std::size_t length, std::vector<TextCell>& out);
    void escape_byte(uint8_t b, std::vector<TextCell>& out);
    void csi_byte(uint8_t b, std::vector<TextCell>& out);
    void sequence_byte(uint8_t b, std::vector<TextCell>& out);
    std::size_t utf8_at(const uint8_t* bytes, std::size_t length, std::vector<TextCell>& out);
    void utf8_byte(uint8_t b, std::vector<TextCell>& out);
    void scalar(char32_t ch, const uint8_t* bytes, int length, std::vector<TextCell>& out);
    void character(char32_t ch, int width, std::vector<TextCell>& out);
    void mark(char32_t ch);
    void shown_bytes(const uint8_t* bytes, int count, std::vector<TextCell>& out);
    void shown_control(uint8_t b, std::vector<TextCell>& out);
    void tab(std::vector<TextCell>& out);
    void show_utf8_bytes(std::vector<TextCell>& out);
    void settle(std::vector<TextCell>& out);

    TextStyle style_;
    State state_ = State::text;
    bool ended_ = false;
    bool cr_pending_ = false;
    // A BS after the held character: the next one strikes over it.
    bool backspaced_ = false;

    // The last character shown and its marks, held back until the next
    // thing shown, since a BS may yet change it; a mark joins it only while
    // it is held.
    int held_marks_ = 0;
    bool holding_ = false;
    TextCell held_[1 + MARKS_KEPT];

    // A UTF-8 sequence cut short by the end of a piece, its bytes so far.
    uint8_t utf8_[4] = {};
    int utf8_have_ = 0;

    // A control sequence under way, as SGR until a byte says otherwise.
    bool csi_sgr_ = true;
    SgrReader sgr_{TextStyle{}};
};

// The ANSI reader: ANSI art, and PCBoard text with its "@" codes, become
// a canvas in one pass over the bytes, in pieces of any size. It is the
// reader the playback draws from, so its state is all in the object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "art/art_reader.h"
#include "art/canvas.h"

// ANSI art. PCBoard text is ANSI art with its "@" codes for colours and
// the clear.
class CanvasBuilder : public ArtReader {
public:
    CanvasBuilder(int width, bool ice, bool pcboard = false);
    CanvasWriter& writer() { return writer_; }

    // False once the art has ended at a SUB.
    bool feed(const uint8_t* bytes, std::size_t length) override;
    Canvas so_far() override {
        CanvasBuilder copy(*this);
        return copy.finish(false);
    }
    Canvas finish(bool more_art) override;
    void follow(int rows) override { writer_.follow(rows); }
    int64_t followed_top() const override { return writer_.followed_top(); }

private:
    enum class State : uint8_t { text, escape, sequence, music, at_code, ended };

    void erase(int first, int last);
    void start_sequence();
    void end_sequence(uint8_t final_byte);
    void complete_parameter();
    void sgr_parameter(int value, bool empty);
    void clear();
    uint8_t drawn_attr() const;
    // The attribute and cell colours drawn from now on, after a change.
    void colours_changed();
    void set_pc_attribute(uint8_t background, uint8_t foreground);
    void at_code_byte(uint8_t b);
    void at_code_failed();

    CanvasWriter writer_;
    int width_;
    State state_ = State::text;

    int64_t r_ = 0;
    int c_ = 0;
    int64_t saved_r_ = 0;
    int saved_c_ = 0;

    // An RGB colour's place when the colour is a VGA one.
    static constexpr Rgb NO_RGB = 0xFF000000;
    struct Colours {
        uint8_t foreground = 7;  // 0 to 15
        uint8_t background = 0;  // 0 to 15
        bool bold = false, blink = false, invert = false;
        // Exact colours (38;2, 48;2, t, the 256-colour table's 16 to 255)
        // in place of the VGA ones.
        Rgb foreground_rgb = NO_RGB, background_rgb = NO_RGB;
    };
    Colours colours_;
    uint8_t attr_ = ATTR_TEXT;  // drawn attribute of colours_
    uint16_t cell_colours_ = 0;  // the canvas's index of colours_ drawn, 0 for VGA ones
    bool ice_;
    bool pcboard_;
    // The "@" code being read: its bytes so far.
    uint8_t at_code_[5] = {};
    int at_code_length_ = 0;

    // The sequence being read. Parameters of "m" are applied to a copy of the
    // colours as they arrive and kept only if the final byte is "m", so any
    // number of them costs no memory.
    static constexpr int KEPT_PARAMETERS = 4;
    int parameters_ = 0;
    int value_[KEPT_PARAMETERS] = {};
    bool empty_[KEPT_PARAMETERS] = {};
    int number_ = 0;
    bool has_digits_ = false;
    bool private_ = false;
    Colours pending_;
    // A 38/48 colour being read: which one, its selector (5 or 2), the
    // numbers it still takes and those taken.
    int extended_target_ = 0;  // 0 none, 38, 48
    int extended_mode_ = 0;    // 0 selector not yet read
    int extended_taken_ = 0;
    int extended_value_[3] = {};
    bool extended_bad_ = false;  // an empty number, or one above 255
};

// The whole art in one call: for tests and fuzzing.
Canvas build_canvas(const uint8_t* art, std::size_t length, int width, bool ice);

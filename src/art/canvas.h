// The art view's canvas: the file's art interpreted once, from its first
// byte, as a PC screen of a given width would show it, wrap included. Rows
// are kept in blocks that exist only once something is drawn on them, so a
// cursor sent far down costs nothing and the cell bound caps the memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/types.h"

constexpr int ART_DEFAULT_WIDTH = 80;
constexpr int ART_MAX_WIDTH = 1023;
constexpr int64_t ART_MAX_BYTES = int64_t{64} << 20;  // of art interpreted
constexpr int64_t ART_MAX_CELLS = 8000000;            // kept on the canvas

// A cell nobody drew: a blank in light grey on black.
constexpr ScreenCell ART_UNDRAWN = make_cell(' ', ATTR_TEXT);

class Canvas {
public:
    int width() const { return width_; }
    // Rows down to the lowest one drawn or erased on, at least one.
    int32_t rows() const { return rows_; }
    bool ice() const { return ice_; }
    // The art went past the bytes interpreted or drew below the kept rows.
    bool cut() const { return cut_; }
    // The row's `width()` cells, or nullptr for a row never touched (all
    // ART_UNDRAWN). Valid for 0 <= row < rows().
    const ScreenCell* row(int32_t row) const;
    ScreenCell cell(int32_t row, int column) const;

private:
    friend class CanvasBuilder;
    static constexpr int32_t BLOCK_ROWS = 64;

    int width_ = ART_DEFAULT_WIDTH;
    int32_t rows_ = 1;
    bool ice_ = false;
    bool cut_ = false;
    std::vector<std::unique_ptr<ScreenCell[]>> blocks_;
};

// Interprets the art a piece at a time, so a file is never held whole.
class CanvasBuilder {
public:
    CanvasBuilder(int width, bool ice);

    // Takes the next bytes of the art. False once the art has ended at a
    // SUB: what follows is not art and need not be read.
    bool feed(const uint8_t* bytes, std::size_t length);
    // `more_art`: the art goes on past the bytes fed (the byte bound).
    Canvas finish(bool more_art);

private:
    enum class State : uint8_t { text, escape, sequence, ended };

    ScreenCell* row_for_writing(int64_t row);
    void put(ScreenCell cell);
    void erase(int first, int last);
    void start_sequence();
    void end_sequence(uint8_t final_byte);
    void complete_parameter();
    void sgr_parameter(int value, bool empty);
    void clear();
    uint8_t drawn_attr() const;

    Canvas canvas_;
    int64_t row_limit_;    // rows 0 to row_limit_ - 1 are kept
    int64_t lowest_ = -1;  // lowest row drawn or erased on
    State state_ = State::text;

    int64_t r_ = 0;
    int c_ = 0;
    int64_t saved_r_ = 0;
    int saved_c_ = 0;
    ScreenCell* row_cells_ = nullptr;  // row r_, when it is kept and allocated
    int64_t row_cells_r_ = -1;

    struct Colours {
        uint8_t foreground = 7;  // 0 to 15
        uint8_t background = 0;  // 0 to 15
        bool bold = false, blink = false, invert = false;
    };
    Colours colours_;
    uint8_t attr_ = ATTR_TEXT;  // drawn attribute of colours_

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

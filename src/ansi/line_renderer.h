// The ANSI line renderer: one line of the file into the text area, with its
// colour and cursor sequences, attribute codes and tabs, clipped to the
// 80-column window at a horizontal scroll.
#pragma once

#include <cstdint>

#include "common/settings.h"

class TextConsole;

struct RenderState {
    int16_t reset_pending = 1;  // the next line starts a screenful
    int16_t cursor_x = 0;       // line column, before horizontal scroll
    int16_t cursor_y = 0;       // text row
    int16_t intensity = 0;      // 0 normal; any other value is bright
    int16_t foreground = 0;
    int16_t background = 0;
    int16_t saved_x = 0;
    int16_t saved_y = 0;
    uint8_t saved_attr = 7;
    uint8_t current_attr = 7;   // attribute of drawn cells, 7 at the start of every line
};

// ANSI colour number (0 to 7) to PC colour number.
extern const uint8_t colour_map[8];

// Draws lines onto one screen under one set of modes; the cursor and
// colours it carries from line to line are `state`.
class LineRenderer {
public:
    LineRenderer(TextConsole& console, const Settings& settings) : console_(console), settings_(settings) {}

    // Draws `line`, which ends at its first LF or NUL, and returns the row on
    // which the cursor stood when the line ended; the next line starts below it.
    int16_t render_line(const char* line, int16_t hscroll);

    TextConsole& console() const { return console_; }
    const Settings& settings() const { return settings_; }

    RenderState state;

private:
    void colour_walk(const char* line, int params, int end);
    int control_sequence(const char* line, int i, int16_t& furthest_x);

    TextConsole& console_;
    const Settings& settings_;
};

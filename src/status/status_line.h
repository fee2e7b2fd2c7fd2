// The status row below the text: the file's name, a message or the two mode
// indicators, the top line number and how far into the file the screen
// reaches. Every setter but set_size redraws the whole row. It draws on the
// screen it is given, below the text rows of the settings it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "common/text_cell.h"

class TextConsole;
struct Settings;

// What the view shown puts on the status row beside the mode indicators;
// each view hands over its own, so the row holds no flag of any view. The
// texts are copied, cut to their fields.
struct StatusFields {
    // While not empty, stands in place of both indicators ("Text", the
    // list's "Entry N of M").
    const char* indicators = "";
    // While not empty, stands in place of the clear-screen indicator
    // ("Art On", "Art On iCE").
    const char* second = "";
    // While not empty, stands in place of the name (the art's title).
    const char* title = "";
};

class StatusLine {
public:
    StatusLine(TextConsole& console, const Settings& settings, const char* name, const char* ansi_label,
               const char* clrscr_label, int16_t initial_size);

    void draw();
    void set_ansi(int16_t flag);
    void set_clrscr(int16_t flag);
    // The fields of the view now shown (the line view's are the defaults).
    void set_fields(const StatusFields& fields);
    // Another file is viewed: its display name, cut and upper-cased as at
    // creation.
    void set_name(const char* name);
    // A name that is the program's own word, shown as it is written.
    void set_name_as_written(const char* name);
    // While not empty, the place in the list of the file shown, at columns
    // 50 to 60: the list's, kept whichever view shows the file.
    void set_list_position(const char* text);
    void set_message(const char* text);
    // A message holding characters beyond code page 437: `text` on the pc
    // screen, `cells` (one per column of the message) on the text screen.
    void set_message(const char* text, std::vector<TextScreenCell> cells);
    void clear_message();
    void set_size(int64_t size);
    // Until the first position is set the percentage is left blank: there
    // is nothing yet it could be a share of.
    void set_position(int32_t line, int64_t position);
    // Asked at each position: while it says the size is still growing
    // (piped input arriving), the percentage is left blank too.
    void set_size_open(std::function<bool()> open) { size_open_ = std::move(open); }

private:
    void copy_name(const char* name);

    TextConsole& console_;
    const Settings& settings_;

    char name_[15];
    char title_[15];
    char ansi_label_[10];
    char clrscr_label_[10];
    char message_[40];
    char indicators_[40];
    char second_[15];
    char list_position_[12];
    int16_t ansi_flag_;
    int16_t clrscr_flag_;
    int16_t percent_;  // -1: no position yet
    int64_t size_;
    int32_t line_;
    std::function<bool()> size_open_;
};

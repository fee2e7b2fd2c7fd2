// The status row below the text: the file's name, a message or the two mode
// indicators, the top line number and how far into the file the screen
// reaches. Every setter but set_size redraws the whole row. It draws on the
// screen it is given, below the text rows of the settings it is given.
#pragma once

#include <cstdint>

class TextConsole;
struct Settings;

class StatusLine {
public:
    StatusLine(TextConsole& console, const Settings& settings, const char* name, const char* ansi_label,
               const char* clrscr_label, int16_t initial_size);

    void draw();
    void set_ansi(int16_t flag);
    void set_clrscr(int16_t flag);
    // While set, the second indicator reads "Art On" (then " iCE" when the
    // art shows bright backgrounds), and a `title` not empty, cut to the
    // name's field, stands in place of the name: the art view is shown.
    void set_art(int16_t flag, const char* title = "", bool ice = false);
    // While set, "Text" stands in place of both indicators: the text view.
    void set_text(int16_t flag);
    // Another file is viewed: its display name, cut and upper-cased as at
    // creation.
    void set_name(const char* name);
    // A name that is the program's own word, shown as it is written.
    void set_name_as_written(const char* name);
    // While not empty, shown where the indicators stand (the list's
    // "Entry N of M").
    void set_entry_field(const char* text);
    // While not empty, the place in the list of the file shown, at columns
    // 50 to 60.
    void set_list_position(const char* text);
    void set_message(const char* text);
    void clear_message();
    void set_size(int64_t size);
    // Until the first position is set the percentage is left blank: there
    // is nothing yet it could be a share of.
    void set_position(int32_t line, int64_t position);

private:
    void copy_name(const char* name);

    TextConsole& console_;
    const Settings& settings_;

    char name_[15];
    char title_[15];
    char ansi_label_[10];
    char clrscr_label_[10];
    char message_[40];
    char entry_field_[40];
    char list_position_[12];
    int16_t ansi_flag_;
    int16_t clrscr_flag_;
    int16_t art_flag_;
    bool ice_;
    int16_t text_flag_ = 0;
    int16_t percent_;  // -1: no position yet
    int64_t size_;
    int32_t line_;
};

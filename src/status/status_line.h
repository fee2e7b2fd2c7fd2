// The status row below the text: the file's name, a message or the two mode
// indicators, the top line number and how far into the file the screen
// reaches. Every setter but set_size redraws the whole row.
#pragma once

#include <cstdint>

class StatusLine {
public:
    StatusLine(const char* name, const char* ansi_label, const char* clrscr_label, int16_t initial_size);

    void draw();
    void set_ansi(int16_t flag);
    void set_clrscr(int16_t flag);
    // While set, the second indicator reads "Art On": the art view is shown.
    void set_art(int16_t flag);
    // Another file is viewed: its display name, cut and upper-cased as at
    // creation.
    void set_name(const char* name);
    void set_message(const char* text);
    void clear_message();
    void set_size(int64_t size);
    void set_position(int32_t line, int64_t position);
    // Shows `text` until one key code has been read, then removes it.
    void flash_message(const char* text);

private:
    void copy_name(const char* name);

    char name_[15];
    char ansi_label_[10];
    char clrscr_label_[10];
    char message_[40];
    int16_t ansi_flag_;
    int16_t clrscr_flag_;
    int16_t art_flag_;
    int16_t percent_;
    int64_t size_;
    int32_t line_;
};

// The line view: the file shown a screenful of lines at a time, cut at the
// 80-column window, every redraw read again from the page index. It keeps
// the view position and the size of the file it last saw.
#pragma once

#include <cstdint>

#include "app/view.h"

class LineStream;
struct PageIndex;
struct Session;

class LineView final : public View {
public:
    LineView(Session& session, LineStream& stream, PageIndex& index)
        : session_(session), stream_(stream), index_(index) {}

    // A file newly opened: its size taken, the position back at its top.
    void open_file();
    // The first screen after the loading message, which it clears.
    void show_first();
    // Standard input has ended: the percentage becomes a share of all of it.
    void input_ended();

    void show_fields() override;
    void show_top() override;
    void redraw() override;
    bool run(Command command) override;
    void find(const SearchText& text) override;
    KeysHelp keys_help() const override;

    int64_t file_size() const { return file_size_; }

private:
    int32_t top_line() const;
    void follow_file_size();
    void next_page();
    void previous_page();
    void line_up();
    void line_down();
    void end();
    void toggle_clrscr();

    Session& session_;
    LineStream& stream_;
    PageIndex& index_;
    int16_t page_ = 0;
    int16_t line_in_page_ = 0;
    int16_t hscroll_ = 0;
    int16_t max_page_ = 0;  // the furthest page reached, where End's scan starts
    int64_t file_size_ = 0;
    int64_t shown_end_ = 0;  // the file position the last drawing reached
};

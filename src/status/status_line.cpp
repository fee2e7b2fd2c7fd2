// The status row is always drawn whole, from the fields alone, so what it
// shows can never drift from the state it reports.
#include "status/status_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/settings.h"
#include "common/types.h"
#include "console/text_console.h"

namespace {

// Keeps the status row's texts and numbers in fixed-size fields and paints them at fixed columns
// of the row under the text. Setters cut their input to the field and then call draw, which picks
// what to show by precedence: a title over the name, a message over the indicators. A message may
// also carry cells, which are handed to the console as an overlay and must be dropped when a plain
// message replaces it or it is cleared.
constexpr int MESSAGE_COLUMN = 15;  // 0-based

// Copies at most `limit` characters of `text` and terminates the field.
void copy_cut(char* field, const char* text, std::size_t limit) {
    // Null counts as empty text. Callers pass the field's size less one, which leaves room for the
    // terminator.
    std::size_t n = text == nullptr ? 0 : strnlen(text, limit);
    if (n > 0) std::memcpy(field, text, n);
    field[n] = '\0';
}

}  // namespace

StatusLine::StatusLine(TextConsole& console, const Settings& settings, const char* name, const char* ansi_label,
                       const char* clrscr_label, int16_t initial_size)
    : console_(console), settings_(settings) {
    copy_name(name);
    copy_cut(ansi_label_, ansi_label, sizeof ansi_label_ - 1);
    copy_cut(clrscr_label_, clrscr_label, sizeof clrscr_label_ - 1);
    message_[0] = '\0';
    indicators_[0] = '\0';
    second_[0] = '\0';
    list_position_[0] = '\0';
    ansi_flag_ = 0;
    clrscr_flag_ = 0;
    title_[0] = '\0';
    // A negative percentage makes draw leave that area blank.
    percent_ = -1;
    size_ = initial_size;
    line_ = 1;
}

// Only ASCII a to z are raised; other bytes stay as they are. Raising the copy leaves the caller's
// string alone.
void StatusLine::copy_name(const char* name) {
    copy_cut(name_, name, sizeof name_ - 1);
    for (char* c = name_; *c != '\0'; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
}

void StatusLine::set_name(const char* name) {
    copy_name(name);
    draw();
}

void StatusLine::set_name_as_written(const char* name) {
    copy_cut(name_, name, sizeof name_ - 1);
    draw();
}

void StatusLine::set_fields(const StatusFields& fields) {
    copy_cut(indicators_, fields.indicators, sizeof indicators_ - 1);
    copy_cut(second_, fields.second, sizeof second_ - 1);
    copy_cut(title_, fields.title, sizeof title_ - 1);
    draw();
}

void StatusLine::set_list_position(const char* text) {
    copy_cut(list_position_, text, sizeof list_position_ - 1);
    draw();
}

void StatusLine::draw() {
    TextConsole& console = console_;
    const int text_rows = settings_.text_rows;
    const int row = text_rows + 1;  // 1-based console row
    // Blanking the row first removes the remains of longer texts from the previous draw. put_cell
    // takes a 0-based cell index, while move_cursor below takes 1-based columns and rows.
    for (int column = 0; column < SCREEN_COLS; ++column)
        console.put_cell(text_rows * SCREEN_COLS + column, make_cell(' ', ATTR_STATUS));
    console.set_attr(ATTR_STATUS_NAME);
    console.move_cursor(2, row);
    // Either text has at most 14 characters, so from column 2 it ends by column 15, just before
    // the message area.
    console.write_string(title_[0] != '\0' ? title_ : name_);
    console.move_cursor(16, row);
    console.set_attr(ATTR_STATUS);
    constexpr int POSITION_COLUMN = 50;
    // The list position gives way to a long message. A message of 33 characters ends at column 48
    // and leaves a blank before column 50; at 34 the sum reaches 50 and the position is hidden.
    if (list_position_[0] != '\0' && 16 + std::strlen(message_) < POSITION_COLUMN) {
        console.move_cursor(POSITION_COLUMN, row);
        console.write_string(list_position_);
        // The message or indicators are written next from the cursor, so it has to return to their
        // column.
        console.move_cursor(16, row);
    }
    if (message_[0] != '\0') {
        console.write_string(message_);
    } else if (indicators_[0] != '\0') {
        console.write_string(indicators_);
    } else {
        if (ansi_label_[0] != '\0') {
            console.write_string(ansi_label_);
            console.write_string(" ");
            console.write_string(ansi_flag_ != 0 ? "On" : "Off");
            console.write_string("    ");
        }
        if (second_[0] != '\0') {
            console.write_string(second_);
        } else if (clrscr_label_[0] != '\0') {
            console.write_string(clrscr_label_);
            console.write_string(" ");
            console.write_string(clrscr_flag_ != 0 ? "On" : "Off");
        }
    }
    char text[24];
    // A line number of eight digits or more (the text view has no page
    // limit) starts further left, so a blank stays before the percentage.
    constexpr int LINE_COLUMN = 62;
    constexpr int LINE_LAST_COLUMN = 73;
    const int length = std::snprintf(text, sizeof text, "Line %ld", static_cast<long>(line_));
    console.move_cursor(std::min(LINE_COLUMN, LINE_LAST_COLUMN + 1 - length), row);
    console.write_string(text);
    if (percent_ >= 0) {
        console.move_cursor(75, row);
        std::snprintf(text, sizeof text, "%d%%", percent_);
        console.write_string(text);
    }
    console.set_attr(ATTR_TEXT);
}

void StatusLine::set_ansi(int16_t flag) {
    ansi_flag_ = flag;
    draw();
}

void StatusLine::set_clrscr(int16_t flag) {
    clrscr_flag_ = flag;
    draw();
}

void StatusLine::set_message(const char* text) {
    // Drops the cells of an earlier message, which belong to other text.
    console_.set_status_overlay(0, {});
    copy_cut(message_, text, sizeof message_ - 1);
    draw();
}

void StatusLine::set_message(const char* text, std::vector<TextScreenCell> cells) {
    copy_cut(message_, text, sizeof message_ - 1);
    // There can be no more cells than characters kept in message_: 45 cells beside a text cut to
    // 39 become 39.
    cells.resize(std::min(cells.size(), std::strlen(message_)));
    console_.set_status_overlay(MESSAGE_COLUMN, std::move(cells));
    draw();
}

void StatusLine::clear_message() {
    console_.set_status_overlay(0, {});
    message_[0] = '\0';
    draw();
}

// The percentage isn't recomputed here; the new size counts from the next set_position.
void StatusLine::set_size(int64_t size) { size_ = size; }

void StatusLine::set_position(int32_t line, int64_t position) {
    line_ = line;
    // 128 bits, so files of any size get the true percentage; an empty file
    // is shown as read to its end.
    if (size_open_ && size_open_()) {
        percent_ = -1;
    } else if (size_ <= 0 || position >= size_) {
        percent_ = 100;
    } else {
        // Multiplying by 100 first keeps the precision, and the division rounds down: 999 of 1000
        // gives 99, so 100 appears only once the position reaches the size. A negative position
        // counts as 0.
        __int128 p = static_cast<__int128>(position < 0 ? 0 : position) * 100 / size_;
        percent_ = static_cast<int16_t>(p > 100 ? 100 : p);
    }
    draw();
}

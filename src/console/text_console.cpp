// The memory screen behind every drawing. It stands in for the PC's video
// memory: put_cell is one store, and nothing reaches the terminal until the
// program is about to wait (read_key) or announces long work (present).
#include "console/text_console.h"

#include "common/key_codes.h"
#include "common/cp437.h"
#include "common/pc_colours.h"

#include <algorithm>

namespace {

// The status colours shown in the text mode are the terminal's own cyan
// and black: its palette numbers, in ANSI order.
TextStyle style_of(uint8_t attr) {
    return {TextColour::palette(static_cast<uint8_t>(ansi_from_pc(attr & 15))),
            TextColour::palette(static_cast<uint8_t>(ansi_from_pc(attr >> 4 & 7))), 0};
}

}  // namespace

TextConsole::TextConsole() { reset(25); }

void TextConsole::reset(int rows) {
    rows_ = std::clamp(rows, 1, MAX_SCREEN_ROWS);
    std::fill(std::begin(cells_), std::end(cells_), make_cell(' ', ATTR_TEXT));
    attr_ = ATTR_TEXT;
    cursor_column_ = 1;
    cursor_row_ = 1;
    cursor_visible_ = true;
    keys_.clear();
    scan_code_next_ = false;
    key_observer_ = nullptr;
    present_observer_ = nullptr;
    hooks_ = ConsoleHooks{};
    events_.reset();
    stray_writes_ = 0;
    fence_ = -1;
    mode_ = ScreenMode::pc;
    status_row_ = 0;
    text_cells_.clear();
    picture_ = PictureShown{};
}

void TextConsole::set_terminal_size(int rows, int columns) {
    rows = std::clamp(rows, 1, MAX_TEXT_ROWS);
    columns = std::clamp(columns, 1, MAX_TEXT_COLUMNS);
    if (rows == text_rows_ && columns == text_columns_) return;
    text_rows_ = rows;
    text_columns_ = columns;
    if (!text_cells_.empty()) text_cells_.assign(static_cast<std::size_t>(rows) * columns, TextScreenCell{});
    events_.size_changed();
    // The terminal shows the new size before any key is read.
    copy_status_row();
}

void TextConsole::put_text_cell(int row, int column, const TextScreenCell& cell) {
    if (row < 0 || row >= text_rows_ || column < 0 || column >= text_columns_ || text_cells_.empty()) {
        ++stray_writes_;
        return;
    }
    text_cells_[static_cast<std::size_t>(row) * text_columns_ + column] = cell;
}

void TextConsole::set_screen_mode(ScreenMode mode, int status_row) {
    mode_ = mode;
    if (mode == ScreenMode::text && text_cells_.empty())
        text_cells_.assign(static_cast<std::size_t>(text_rows_) * text_columns_, TextScreenCell{});
    status_row_ = std::clamp(status_row, 0, rows_ - 1);
}

void TextConsole::copy_status_row() {
    if (mode_ != ScreenMode::text) return;
    TextScreenCell* row = text_cells_.data() + static_cast<std::size_t>(text_rows_ - 1) * text_columns_;
    const ScreenCell* status = cells_ + status_row_ * SCREEN_COLS;
    for (int column = 0; column < text_columns_; ++column) {
        const ScreenCell cell = column < SCREEN_COLS ? status[column] : make_cell(' ', ATTR_STATUS);
        TextScreenCell shown;
        shown.ch = cp437_to_unicode(cell_char(cell));
        shown.style = style_of(cell_attr(cell));
        row[column] = shown;
    }
    for (std::size_t k = 0; k < overlay_.size(); ++k) {
        const int column = overlay_column_ + static_cast<int>(k);
        if (column >= text_columns_) break;
        const TextStyle style = row[column].style;
        row[column] = overlay_[k];
        row[column].style = style;
    }
}

void TextConsole::set_status_overlay(int column, std::vector<TextScreenCell> cells) {
    overlay_column_ = column;
    overlay_ = std::move(cells);
}

void TextConsole::put_cell(int index, ScreenCell cell) {
    if (index < 0 || index >= rows_ * SCREEN_COLS || (fence_ >= 0 && index >= fence_)) {
        ++stray_writes_;
        return;
    }
    cells_[index] = cell;
}

void TextConsole::set_attr(uint8_t attr) { attr_ = attr; }

void TextConsole::clear_screen() {
    std::fill(cells_, cells_ + rows_ * SCREEN_COLS, make_cell(' ', attr_));
    cursor_column_ = 1;
    cursor_row_ = 1;
}

void TextConsole::move_cursor(int column, int row) {
    cursor_column_ = column;
    cursor_row_ = row;
}

void TextConsole::write_string(const char* text) {
    // Clipped at the right edge: a PC string write would wrap, but the
    // viewer's texts never reach it.
    for (; *text != '\0' && cursor_column_ <= SCREEN_COLS; ++text, ++cursor_column_) {
        if (cursor_row_ < 1 || cursor_row_ > rows_ || cursor_column_ < 1) {
            ++stray_writes_;
            continue;
        }
        cells_[(cursor_row_ - 1) * SCREEN_COLS + cursor_column_ - 1] =
            make_cell(static_cast<uint8_t>(*text), attr_);
    }
}

void TextConsole::hide_cursor() { cursor_visible_ = false; }

bool TextConsole::key_ready() { return events_.key_ready(); }

uint8_t TextConsole::read_key() {
    copy_status_row();
    if (key_observer_) key_observer_();
    // The wait shows the screen before it sleeps; what else comes
    // meanwhile is kept for the key loop.
    while (keys_.empty() && events_.next(NO_DEADLINE, KEYS_ONLY).kind != EventKind::none) {
    }
    // A console with no terminal and no queued keys has nothing more to
    // say: ESC ends whatever is waiting, so a scripted session cannot hang.
    if (keys_.empty()) return key_code::escape;
    uint8_t code = keys_.front();
    keys_.pop_front();
    scan_code_next_ = code == 0 && !scan_code_next_;
    return code;
}

bool TextConsole::screen_mode_is_tall() const { return rows_ >= 50; }

void TextConsole::set_25_line_mode() { rows_ = 25; }

void TextConsole::show() {
    copy_status_row();
    if (present_observer_) present_observer_();
    if (hooks_.present) hooks_.present(*this);
}

void TextConsole::present() {
    show();
    if (hooks_.keep_during_work) hooks_.keep_during_work(*this);
}

void TextConsole::repaint_all() {
    if (hooks_.repaint) hooks_.repaint();
}

void TextConsole::drop_repeats(std::size_t limit) {
    if (keys_.size() <= limit) return;
    // Whole keys only: a 0 and its scan code go together.
    std::deque<uint8_t> kept;
    std::size_t excess = keys_.size() - limit;
    std::size_t at = 0;
    if (scan_code_next_ && !keys_.empty()) kept.push_back(keys_[at++]);
    while (at < keys_.size()) {
        const bool extended = keys_[at] == 0 && at + 1 < keys_.size();
        const uint8_t scan = extended ? keys_[at + 1] : 0;
        if (extended && excess > 0 && (scan == key_code::up || scan == key_code::down)) {
            at += 2;
            excess = excess > 2 ? excess - 2 : 0;
            continue;
        }
        kept.push_back(keys_[at++]);
        if (extended) kept.push_back(keys_[at++]);
    }
    keys_.swap(kept);
}

bool TextConsole::key_queued(uint8_t code) const {
    bool scan_code = scan_code_next_;
    for (uint8_t queued : keys_) {
        if (!scan_code && queued == code) return true;
        scan_code = !scan_code && queued == key_code::extended;
    }
    return false;
}

void TextConsole::push_keys(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) keys_.push_back(c);
}

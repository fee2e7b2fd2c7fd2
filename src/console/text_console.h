// The text console: a memory screen of 80 x 50 cells, a cursor, the current
// attribute and a queue of key codes; beside it a text screen as large as the
// terminal, of text cells in the terminal's own palette, and the mode that
// says which of the two is shown. Every subsystem draws and reads keys
// here, so all of them can be tested without a terminal; a terminal, when
// one is attached, installs the hooks that show this memory on the real
// screen and keep the screen during long work, and is the source the
// console's one wait sleeps on. Nothing here knows what a terminal is.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "common/text_cell.h"
#include "common/types.h"
#include "console/event_wait.h"
#include "console/key_wait_hook.h"

class TextConsole;

// pc: the 80-column screen of cells and attributes; text: the text screen,
// whose bottom row is the status row of the pc screen, its colours carried
// over and the rest of the row in the status colours.
enum class ScreenMode : uint8_t { pc, text };

class PixelPicture;

// The pixel view's picture over the text rows: canvas rows `top` on and
// columns `left` on, `rows` x `columns` glyphs, each pixel `scale` x
// `scale`, from the screen's top-left. `serial` names the picture: a new
// one (another file, another font) has another.
struct PictureShown {
    uint64_t serial = 0;
    const PixelPicture* picture = nullptr;
    int32_t top = 0;
    int left = 0;
    int32_t rows = 0;
    int columns = 0;
    int scale = 1;
    // A search's match, drawn in reverse colours: canvas row `marked_row`
    // (-1 for none), columns `marked_first` to `marked_end` - 1.
    int32_t marked_row = -1;
    int marked_first = 0, marked_end = 0;
    bool operator==(const PictureShown&) const = default;
};

// What the terminal takes of pictures, as it answered (none without a
// terminal): the Kitty graphics protocol, sixel, and its cells' pixel size.
struct PixelTerminal {
    bool kitty = false;
    bool sixel = false;
    int cell_width = 0, cell_height = 0;
};

// What a terminal lends the console. Any may be empty.
struct ConsoleHooks {
    // Shows the memory screen.
    std::function<void(const TextConsole&)> present;
    // The screen is shown ahead of long work (present()): keep it, so it can
    // be shown again before the work is done (after Ctrl-Z and fg).
    std::function<void(const TextConsole&)> keep_during_work;
    // What the terminal shows may differ from the memory screen (another
    // program wrote to it): the next present sends the whole screen.
    std::function<void()> repaint;
    // Asks the terminal what it takes of pictures, the first time only.
    std::function<PixelTerminal()> pixel_terminal;
};

class TextConsole {
public:
    TextConsole();

    // The operations the viewer uses.
    void put_cell(int index, ScreenCell cell);
    void set_attr(uint8_t attr);
    void clear_screen();
    void move_cursor(int column, int row);  // 1-based
    void write_string(const char* text);
    void hide_cursor();
    bool key_ready();
    uint8_t read_key();
    bool screen_mode_is_tall() const;
    void set_25_line_mode();

    // Show the memory screen on the attached terminal now (before long work
    // that a message has announced). Does nothing without a terminal.
    void present();
    // The whole screen sent again at the next present (Ctrl-L).
    void repaint_all();
    // The one wait, over the terminal lent as its source.
    EventWait& events() { return events_; }
    // The other input the wait serves (see key_wait_hook.h).
    void set_key_wait_hook(KeyWaitHook hook) { events_.set_input(std::move(hook)); }
    const KeyWaitHook& key_wait_hook() const { return events_.input(); }

    // The memory side, for the terminal backend and for tests.
    // The whole state back to program start: blank screen of `rows` rows,
    // cursor shown, empty queue, no fence, no observers, no hooks, no
    // event source, no other input.
    void reset(int rows);
    int rows() const { return rows_; }
    ScreenCell cell(int index) const { return cells_[index]; }
    ScreenCell cell_at(int row, int column) const { return cells_[row * SCREEN_COLS + column]; }
    const ScreenCell* cells() const { return cells_; }
    uint8_t attr() const { return attr_; }
    int cursor_column() const { return cursor_column_; }
    int cursor_row() const { return cursor_row_; }
    bool cursor_visible() const { return cursor_visible_; }
    void push_key(uint8_t code) { keys_.push_back(code); }
    void push_keys(std::initializer_list<uint8_t> codes);
    // A backlog (a paste, a held key) longer than `limit` codes loses its
    // oldest Up and Down presses, which only repeat; every other key stays.
    void drop_repeats(std::size_t limit);
    std::size_t keys_waiting() const { return keys_.size(); }
    // Whether a plain key of this code is among the queued ones (no scan
    // code of an extended key is ever mistaken for it).
    bool key_queued(uint8_t code) const;
    // Writes that fell outside the screen's rows; the renderers must never
    // make one, and the tests and fuzzers check that they do not.
    long stray_writes() const { return stray_writes_; }
    // Make every write at or beyond this cell index a stray write (the
    // fuzzers fence off the status row this way). -1 lifts the fence.
    void set_write_fence(int first_forbidden_index) { fence_ = first_forbidden_index; }

    // Called each time the program is about to take a key code, the moment
    // the terminal would show the screen; tests look at the screen here.
    void set_key_observer(std::function<void()> observer) { key_observer_ = std::move(observer); }
    // Called each time the screen is shown ahead of long work.
    void set_present_observer(std::function<void()> observer) { present_observer_ = std::move(observer); }

    // The text screen: the terminal's size (at most MAX_TEXT_ROWS x
    // MAX_TEXT_COLUMNS of it), every cell blank in the default colours
    // after a change of size. Its memory is taken when the text mode is
    // first shown, so the pc views cost nothing on an enormous terminal.
    static constexpr int MAX_TEXT_ROWS = 500;
    static constexpr int MAX_TEXT_COLUMNS = 1000;
    // A change of size is the wait's resize event: the key loop has the
    // view shown lay itself out again.
    void set_terminal_size(int rows, int columns);
    int terminal_rows() const { return text_rows_; }
    int terminal_columns() const { return text_columns_; }
    // Only once the text mode has been shown.
    const TextScreenCell& text_cell(int row, int column) const {
        return text_cells_[static_cast<std::size_t>(row) * text_columns_ + column];
    }
    const TextScreenCell* text_cells() const { return text_cells_.data(); }
    // Outside the screen it counts as a stray write.
    void put_text_cell(int row, int column, const TextScreenCell& cell);
    // Characters the pc screen cannot hold, drawn over the text screen's
    // status row from `column` (0-based) on, in the colours of the pc cells
    // under them; none once `cells` is empty.
    void set_status_overlay(int column, std::vector<TextScreenCell> cells);
    // The text mode shows the text screen with the pc screen's row
    // `status_row` (0-based) as its bottom row.
    void set_screen_mode(ScreenMode mode, int status_row = 0);
    ScreenMode screen_mode() const { return mode_; }

    // The pixel view's picture, shown over the text rows at the next
    // present; nullptr when none is.
    void set_picture(const PictureShown& shown) { picture_ = shown; }
    void clear_picture() { picture_ = PictureShown{}; }
    const PictureShown* picture() const { return picture_.picture != nullptr ? &picture_ : nullptr; }
    // What the terminal takes of pictures (asked once, by the terminal).
    PixelTerminal pixel_terminal() { return hooks_.pixel_terminal ? hooks_.pixel_terminal() : PixelTerminal{}; }

    void install_hooks(ConsoleHooks hooks) { hooks_ = std::move(hooks); }
    // The hooks and the event source gone.
    void remove_hooks() {
        hooks_ = ConsoleHooks{};
        events_.set_source(nullptr);
    }

private:
    friend class EventWait;  // shows the screen before it sleeps

    ScreenCell cells_[SCREEN_COLS * MAX_SCREEN_ROWS];
    int rows_ = 25;
    uint8_t attr_ = ATTR_TEXT;
    int cursor_column_ = 1;
    int cursor_row_ = 1;
    bool cursor_visible_ = true;
    std::deque<uint8_t> keys_;
    bool scan_code_next_ = false;  // the 0 of an extended key was taken, its scan code not yet
    long stray_writes_ = 0;
    int fence_ = -1;
    void show();
    // The text screen's bottom row made from the pc screen's status row.
    void copy_status_row();

    ScreenMode mode_ = ScreenMode::pc;
    int status_row_ = 0;
    int text_rows_ = 24;
    int text_columns_ = 80;
    std::vector<TextScreenCell> text_cells_;
    int overlay_column_ = 0;
    std::vector<TextScreenCell> overlay_;

    PictureShown picture_;

    ConsoleHooks hooks_;
    EventWait events_{*this};
    std::function<void()> key_observer_;
    std::function<void()> present_observer_;
};

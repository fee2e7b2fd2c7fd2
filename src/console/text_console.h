// The text console: a memory screen of 80 x 50 cells, a cursor, the current
// attribute and a queue of key codes. Every subsystem draws and reads keys
// here, so all of them can be tested without a terminal; a terminal, when
// one is attached, installs the three hooks that show this memory on the
// real screen, fill the queue and keep the screen during long work. Nothing
// here knows what a terminal is.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <utility>

#include "common/types.h"
#include "console/key_wait_hook.h"

class TextConsole;

// What a terminal lends the console. Either may be empty.
struct ConsoleHooks {
    // Shows the memory screen.
    std::function<void(const TextConsole&)> present;
    // Moves every key that has arrived into the queue; with `wait`, sleeps
    // until at least one has.
    std::function<void(TextConsole&, bool wait)> fetch_keys;
    // The screen is shown ahead of long work (present()): keep it, so it can
    // be shown again before the work is done (after Ctrl-Z and fg).
    std::function<void(const TextConsole&)> keep_during_work;
    // What the terminal shows may differ from the memory screen (another
    // program wrote to it): the next present sends the whole screen.
    std::function<void()> repaint;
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
    // Sleeps until a key or the other input the key wait serves arrives;
    // false at once when there is no terminal.
    bool wait_for_input();
    // The other input the key wait serves (see key_wait_hook.h).
    void set_key_wait_hook(KeyWaitHook hook) { wait_hook_ = std::move(hook); }
    const KeyWaitHook& key_wait_hook() const { return wait_hook_; }

    // The memory side, for the terminal backend and for tests.
    // The whole state back to program start: blank screen of `rows` rows,
    // cursor shown, empty queue, no fence, no observers, no hooks, no
    // other input.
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

    void install_hooks(ConsoleHooks hooks) { hooks_ = std::move(hooks); }
    void remove_hooks() { hooks_ = ConsoleHooks{}; }

private:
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

    ConsoleHooks hooks_;
    KeyWaitHook wait_hook_;
    std::function<void()> key_observer_;
    std::function<void()> present_observer_;
};

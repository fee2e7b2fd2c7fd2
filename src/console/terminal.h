// The terminal backend: the only code that talks to the real terminal. It
// shows the memory screen through ncursesw, feeds the console's key queue,
// and keeps the terminal restorable at every moment, signals included.
#pragma once

class TextConsole;

enum class AttachResult { attached, no_terminal, too_small };

class Terminal {
public:
    // Opens the controlling terminal and takes it over: alternate screen,
    // no echo, keypad keys, signal handlers that restore it.
    AttachResult attach();
    // Gives the terminal back exactly as it was found.
    void detach();

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Shows the memory screen; only changed cells reach the terminal.
    void present(const TextConsole& screen);
    // Moves every key that has arrived into the console's queue; with
    // `wait`, sleeps until at least one has.
    void collect_keys(TextConsole& screen, bool wait);

private:
    int rows_ = 0;
    int columns_ = 0;
    bool attached_ = false;
};

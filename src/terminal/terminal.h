// The terminal backend: the only code that talks to the real terminal. It
// wires the tty, the terminfo entry, the key decoder and the screen writers
// together, and lends the memory console its hooks while attached, and
// itself as the source its wait sleeps on.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "console/event_wait.h"
#include "console/text_console.h"
#include "terminal/screen_writer.h"

class TextConsole;
class KeyDecoder;
class KittyPictures;

// unusable_type: a terminal is there, but $TERM names no entry that can be
// read or one that cannot draw a screen.
enum class AttachResult { attached, no_terminal, unusable_type, too_small };

class Terminal final : public EventSource {
public:
    Terminal();
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Opens the controlling terminal and takes it over: alternate screen,
    // no echo, keypad keys, signal handlers that restore it. Touches
    // nothing unless it succeeds. Without `alternate_screen` (-X) the view
    // is drawn on the terminal's own screen, and left there with its
    // bottom row erased and the cursor at that row's start.
    AttachResult attach(bool alternate_screen = true);
    // The controlling terminal's size, without taking it over; false when
    // there is no terminal or it cannot say.
    static bool measure(int& rows, int& columns);
    // Gives the terminal back exactly as it was found.
    void detach();

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Lends the console the hooks that show it, and itself to its wait.
    void install_in(TextConsole& console);

    // Shows the memory screen; only changed cells reach the terminal.
    void present(const TextConsole& screen);

    // The wait's source: the tty, its keys and its size, a steady clock.
    int64_t now_ms() override;
    Wake sleep(int input_fd, int64_t deadline_ms) override;
    // Every key that has arrived, into the console's queue.
    void take_keys(TextConsole& screen) override;
    bool size(int& rows, int& columns) override;
    std::string read_answer(int64_t deadline_ms) override;
    // What the terminal takes of pictures: asked in one round trip the
    // first time (at most 200 ms; keys typed meanwhile stay keys), then
    // kept. Once Kitty is known every ending deletes the bands.
    PixelTerminal pixel_terminal(TextConsole& console);

private:
    void keep_during_work(const TextConsole& screen);
    // The bytes for the screen the console shows, from what the terminal
    // shows, which its writer then remembers.
    std::string frame_bytes(const TextConsole& screen);
    ScreenWriter& writer_for(const TextConsole& screen) const;
    // Milliseconds from now to `deadline_ms`, for poll (-1: none).
    int timeout_until(int64_t deadline_ms);
    std::string leave_bytes(int rows) const;
    // The bytes that take the pictures from what the terminal shows to the
    // console's; `repainted`: the terminal's screen was drawn afresh.
    std::string picture_bytes(const TextConsole& screen, bool repainted);
    std::string sixel_bytes(const TextConsole& screen, bool repainted);

    // One writer per screen kind, by ScreenMode; only the one of the mode
    // shown knows what the terminal shows.
    std::array<std::unique_ptr<ScreenWriter>, 2> writers_;
    std::function<std::string(int rows)> whole_region_;  // may be empty
    std::string leave_;  // the leave bytes after the scroll region's reset
    // With -X: the bytes that erase the bottom row and leave the cursor at
    // its start, for the terminal's number of rows; empty otherwise.
    std::function<std::string(int rows)> keep_screen_;
    std::unique_ptr<KeyDecoder> keys_;
    int rows_ = 0;
    int columns_ = 0;
    bool attached_ = false;

    // The pixel view's: what the terminal answered, the bands it holds of
    // the picture shown (by its serial), and answers still to come, which
    // are dropped from the keys.
    bool pixels_asked_ = false;
    PixelTerminal pixels_;
    bool tmux_ = false;
    std::unique_ptr<KittyPictures> kitty_;
    uint64_t kitty_serial_ = 0;
    PictureShown kitty_shown_;
    bool kitty_placed_ = false;
    std::string late_answer_;
    bool answers_may_come_ = false;
    bool sixel_shown_ = false;
    PictureShown sixel_state_;
};

// One writer per kind of screen the console shows (the 80-column pc screen,
// the text screen), each keeping what the terminal shows of its own kind.
// The terminal holds one of each and picks by the console's screen mode, so
// it never asks which kind is shown; a new kind (pictures) is one more entry.
#pragma once

#include <memory>
#include <string>

#include "terminal/terminal_strings.h"

class TextConsole;

class ScreenWriter {
public:
    virtual ~ScreenWriter() = default;

    // The bytes that take the terminal from what this writer last left to
    // the console's screen, and it remembers what the terminal shows then.
    virtual std::string update(const TextConsole& screen) = 0;
    // The bytes that draw the console's screen on a terminal of `rows` x
    // `columns` whose content is unknown (a return from Ctrl-Z); what this
    // writer remembers is left as it is.
    virtual std::string from_nothing(const TextConsole& screen, int rows, int columns) const = 0;
    // Another writer takes the terminal over: the bytes that undo what this
    // one set up there, and it forgets what the terminal shows, so a switch
    // back starts from a clear.
    virtual std::string hand_over(int rows, int columns) = 0;
    // The terminal's content is unknown at this size (start, resize, resume).
    virtual void forget(int rows, int columns) = 0;
};

std::unique_ptr<ScreenWriter> pc_screen_writer(const TerminalStrings& strings);
std::unique_ptr<ScreenWriter> text_screen_writer(const TerminalStrings& strings);

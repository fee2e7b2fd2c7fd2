// The terminal's terminfo entry, read once at the start through the curses
// library's terminfo layer (curses itself is never started, so it never
// writes to the terminal): every string the frame writer sends, the key
// sequences, and the bytes that enter and leave the view, each entering
// step beside the leaving step that undoes it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "terminal/capabilities.h"
#include "terminal/terminal_strings.h"

// Loads the entry of $TERM for the terminal open on `tty_fd`; false when
// there is none. Writes nothing.
bool terminfo_open(int tty_fd);
void terminfo_close();

// A terminfo entry, every capability of the table read once; tests fill
// in made-up ones.
class TerminfoEntry {
public:
    TerminfoEntry();
    const std::string& string(Cap c) const;  // empty where absent
    int number(Cap c) const;                 // -1 where absent
    bool flag(Cap c) const;
    void set(Cap c, std::string value);
    void set(Cap c, int value);  // a number, or a flag as 1

private:
    std::array<std::string, CAPABILITY_COUNT> strings_;
    std::array<int, CAPABILITY_COUNT> numbers_;
};
// The entry loaded by terminfo_open().
TerminfoEntry loaded_entry();

// Names of the table that terminfo does not know as capabilities of their
// kind: a name spelt wrong would otherwise read as absent in every entry.
std::vector<std::string> unknown_capability_names();

// A parameterised string formatted, without delay marks.
std::string with_parameters(const std::string& format, long a, long b = 0);

struct ModeBytes {
    std::string enter;
    std::string leave;
};
// Without `alternate_screen` (-X) the view draws on the terminal's own
// screen and leaves it there: no alternate screen, and no clear to stand in
// for one.
ModeBytes mode_bytes(const TerminfoEntry& entry, bool alternate_screen = true);

// How the terminal shows colours, one rule for every screen writer: direct
// colour where the entry says so (RGB or Tc, or 2^24 colours) or the terminal
// does (`direct_announced`: COLORTERM) over an entry of 256 colours or more.
ColourDepth colour_depth(const TerminfoEntry& entry, bool direct_announced);

// Every string the screen writers send. `direct_announced`: the terminal says
// it shows RGB colours (COLORTERM), which terminfo's colour count seldom tells.
TerminalStrings terminal_strings(const TerminfoEntry& entry, bool direct_announced = false);

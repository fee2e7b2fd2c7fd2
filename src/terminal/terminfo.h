// The terminal's terminfo entry, read once at the start through the curses
// library's terminfo layer (curses itself is never started, so it never
// writes to the terminal): every string the frame writer sends, the key
// sequences, and the bytes that enter and leave the view, each entering
// step beside the leaving step that undoes it.
#pragma once

#include <functional>
#include <string>

#include "terminal/frame_writer.h"

// Loads the entry of $TERM for the terminal open on `tty_fd`; false when
// there is none. Writes nothing.
bool terminfo_open(int tty_fd);
void terminfo_close();

// A terminfo entry as the strings are built from it; tests give made-up ones.
struct TerminfoEntry {
    std::function<std::string(const char*)> string;  // empty where absent
    std::function<int(const char*)> number;          // -1 where absent
    std::function<bool(const char*)> flag;
};
// The entry loaded by terminfo_open().
TerminfoEntry loaded_entry();

// A parameterised string formatted, without delay marks.
std::string with_parameters(const std::string& format, long a, long b = 0);

struct ModeBytes {
    std::string enter;
    std::string leave;
};
ModeBytes mode_bytes(const TerminfoEntry& entry);

TerminalStrings terminal_strings(const TerminfoEntry& entry);

// One run of the viewer: its settings, the memory screen, the line
// renderer and its state, the status row, standard input's spool, the
// search highlight and what the open file says of itself. Start-up makes the one session and hands it down; what
// lies below the app takes only the parts it draws on, and each test makes
// a fresh session of its own.
#pragma once

#include <cstdint>
#include <functional>

#include "ansi/line_renderer.h"
#include "app/highlight.h"
#include "art/file_kind.h"
#include "common/settings.h"
#include "console/text_console.h"
#include "status/status_line.h"
#include "input/input_spool.h"
#include "view/page_renderer.h"

struct Session {
    // The percentage waits for piped input's end: until then the size is
    // no share of anything.
    Session() { status.set_size_open([this] { return spool.receiving(); }); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The one place key codes are taken from the console: the key loop,
    // the prompt and every message that waits for a key come here.
    uint8_t read_code() { return console.read_key(); }
    // Shows `text` on the status row until one key code has been read (and
    // used up), then removes it.
    void flash(const char* text);
    // End's first step in every view: "Please wait..." on the screen, and
    // standard input still arriving waited for to its end, unless a key says
    // stop (that key does nothing else). The message stays for the caller.
    void wait_before_end();

    PageTarget page_target() { return {renderer, status, settings}; }

    Settings settings;
    TextConsole console;
    LineRenderer renderer{console, settings};
    StatusLine status{console, settings, "", "Ansi", "Clrscr", 1};
    InputSpool spool;  // standard input, when it is a pipe
    Highlight highlight;
    FileKinds file_kinds;  // of the open file, its SAUCE record read once
    // Start-up's wait for piped input ended at a key, still queued.
    bool key_cut_wait = false;
    // A member of an archive still being unpacked into the file viewed:
    // unpacks some more, false once it is all there. End waits for it as
    // for standard input.
    std::function<bool()> unpack_more;
};

// The terminal backend, the one place where the tty, terminfo and the
// memory console meet. Output runs with the signals blocked, so a handler
// that gives the terminal back never cuts an escape sequence in half.
#include "terminal/terminal.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "console/key_wait_hook.h"
#include "console/text_console.h"
#include "terminal/frame_writer.h"
#include "terminal/keys.h"
#include "terminal/terminfo.h"
#include "terminal/tty.h"

namespace {

// A lone ESC is told from the start of a sequence within this time.
constexpr int ESCAPE_WAIT_MS = 25;

// The glyphs are Unicode; a locale without UTF-8 could not show them.
void use_utf8_locale() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Bytes that have arrived, waiting at most `timeout_ms` for the first.
std::string read_arrived(int timeout_ms) {
    pollfd fd = {tty::descriptor(), POLLIN, 0};
    if (::poll(&fd, 1, timeout_ms) <= 0 || (fd.revents & POLLIN) == 0) return {};
    char bytes[256];
    const ssize_t n = ::read(tty::descriptor(), bytes, sizeof bytes);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

Terminal::Terminal() = default;
Terminal::~Terminal() { detach(); }

AttachResult Terminal::attach() {
    if (attached_) return AttachResult::attached;
    if (!tty::open()) return AttachResult::no_terminal;
    int rows = 0, columns = 0;
    const bool sized = tty::size(rows, columns);
    if (sized && rows < 3) {
        tty::close();
        return AttachResult::too_small;
    }
    if (!terminfo_open(tty::descriptor())) {
        tty::close();
        return AttachResult::no_terminal;
    }
    const TerminfoEntry entry = loaded_entry();
    if (!sized) {
        rows = entry.number("lines");
        columns = entry.number("cols");
    }
    // Without cursor addressing there is no way to draw a screen.
    const AttachResult refused = rows < 3 || columns < 1 ? AttachResult::too_small
                                 : entry.string("cup").empty() ? AttachResult::no_terminal
                                                                : AttachResult::attached;
    if (refused != AttachResult::attached) {
        terminfo_close();
        tty::close();
        return refused;
    }

    use_utf8_locale();
    writer_ = std::make_unique<FrameWriter>(terminal_strings(entry));
    keys_ = std::make_unique<KeyDecoder>(key_sequences(entry.string));
    const ModeBytes modes = mode_bytes(entry);
    terminfo_close();

    tty::take_over(modes.enter, modes.leave);
    rows_ = rows;
    columns_ = columns;
    writer_->reset(rows_, columns_);
    attached_ = true;
    return AttachResult::attached;
}

void Terminal::detach() {
    if (!attached_) return;
    tty::give_back();
    writer_.reset();
    keys_.reset();
    attached_ = false;
}

void Terminal::install_in(TextConsole& console) {
    console.install_hooks({
        [this](const TextConsole& screen) { present(screen); },
        [this](TextConsole& screen, bool wait) { fetch_keys(screen, wait); },
    });
}

void Terminal::present(const TextConsole& memory) {
    if (!attached_) return;
    tty::SignalsBlocked blocked;
    if (tty::take_repaint_request()) {
        tty::size(rows_, columns_);
        writer_->reset(rows_, columns_);
    }
    const std::string bytes = writer_->update(memory.cells(), memory.rows(), memory.cursor_visible());
    tty::write_all(bytes.data(), bytes.size());
}

void Terminal::fetch_keys(TextConsole& memory, bool wait) {
    if (!attached_) return;
    for (;;) {
        bool served = false;
        if (wait) {
            const tty::Woken woken = tty::wait_for_input(key_wait_hook.fd);
            // A resize or a return from Ctrl-Z woke the wait: show the view again.
            present(memory);
            // The other input is served, and its waiter gets control back.
            served = woken.other;
            if (served) key_wait_hook.on_ready();
            if (!woken.input) {
                if (served) return;
                continue;
            }
        }
        std::vector<uint8_t> codes = keys_->feed(read_arrived(0));
        while (keys_->waiting()) {
            const std::string more = read_arrived(ESCAPE_WAIT_MS);
            const std::vector<uint8_t> decoded = more.empty() ? keys_->timed_out() : keys_->feed(more);
            codes.insert(codes.end(), decoded.begin(), decoded.end());
        }
        for (uint8_t code : codes) memory.push_key(code);
        if (!wait || !codes.empty() || served) return;
    }
}

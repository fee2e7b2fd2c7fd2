// The terminal backend, the one place where the tty, terminfo and the
// memory console meet. Output runs with the signals blocked, so a handler
// that gives the terminal back never cuts an escape sequence in half.
#include "terminal/terminal.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "console/text_console.h"
#include "pixel/kitty_graphics.h"
#include "pixel/kitty_pictures.h"
#include "pixel/pixel_picture.h"
#include "pixel/sixel_picture.h"
#include "terminal/keys.h"
#include "terminal/terminfo.h"
#include "terminal/tty.h"

namespace {

// A lone ESC is told from the start of a sequence within this time.
constexpr int ESCAPE_WAIT_MS = 25;
// A tty that cannot say its size is taken for the common one.
constexpr int UNKNOWN_ROWS = 24;
constexpr int UNKNOWN_COLUMNS = 80;
// Keys are read and decoded in batches this large, so a paste is taken in
// at once; a backlog beyond KEYS_KEPT codes loses its oldest Up and Down.
constexpr std::size_t READ_BATCH = 1 << 16;
constexpr std::size_t KEYS_KEPT = 4096;

// Terminals that show RGB colours say so here; few terminfo entries do.
bool direct_colour_announced() {
    const char* value = std::getenv("COLORTERM");
    return value != nullptr && (std::strcmp(value, "truecolor") == 0 || std::strcmp(value, "24bit") == 0);
}

// Bytes that have arrived, waiting at most `timeout_ms` for the first.
std::string read_arrived(int timeout_ms) {
    std::string bytes;
    pollfd fd = {tty::descriptor(), POLLIN, 0};
    // Read in small pieces: a buffer of the whole batch would be memory
    // touched on every key for the rare paste.
    char piece[4096];
    while (bytes.size() < READ_BATCH) {
        fd.revents = 0;
        if (::poll(&fd, 1, bytes.empty() ? timeout_ms : 0) <= 0) break;
        if ((fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) tty::hang_up();
        if ((fd.revents & POLLIN) == 0) break;
        const std::size_t n = tty::read_bytes(piece, std::min(sizeof piece, READ_BATCH - bytes.size()));
        bytes.append(piece, n);
        if (n == 0) break;
    }
    return bytes;
}

}  // namespace

Terminal::Terminal() = default;
Terminal::~Terminal() { detach(); }

bool Terminal::measure(int& rows, int& columns) {
    if (!tty::open()) return false;
    const bool sized = tty::size(rows, columns);
    tty::close();
    return sized;
}

AttachResult Terminal::attach(bool alternate_screen) {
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
        return AttachResult::unusable_type;
    }
    const TerminfoEntry entry = loaded_entry();
    if (!sized) {
        rows = UNKNOWN_ROWS;
        columns = UNKNOWN_COLUMNS;
    }
    // Without cursor addressing there is no way to draw a screen.
    if (entry.string(Cap::cup).empty()) {
        terminfo_close();
        tty::close();
        return AttachResult::unusable_type;
    }

    const TerminalStrings strings = terminal_strings(entry, direct_colour_announced());
    whole_region_ = strings.whole_region;
    keep_screen_ = nullptr;
    if (!alternate_screen) {
        keep_screen_ = [move = strings.move, off = strings.attributes_off, erase = strings.erase_to_end](int rows) {
            return off + move(rows - 1, 0) + erase;
        };
    }
    writers_[static_cast<std::size_t>(ScreenMode::pc)] = pc_screen_writer(strings);
    writers_[static_cast<std::size_t>(ScreenMode::text)] = text_screen_writer(strings);
    keys_ = std::make_unique<KeyDecoder>(key_sequences([&](Cap c) { return entry.string(c); }));
    const ModeBytes modes = mode_bytes(entry, alternate_screen);
    terminfo_close();

    // Leaving starts with the scroll region (the alternate screen may share
    // it with the shell's), so later output scrolls the whole terminal.
    leave_ = modes.leave;
    tty::take_over(modes.enter, leave_bytes(rows));
    rows_ = rows;
    columns_ = columns;
    for (const auto& writer : writers_) writer->forget(rows_, columns_);
    attached_ = true;
    return AttachResult::attached;
}

std::string Terminal::leave_bytes(int rows) const {
    return (whole_region_ ? whole_region_(rows) : std::string()) + (keep_screen_ ? keep_screen_(rows) : std::string()) +
           leave_;
}

void Terminal::detach() {
    if (!attached_) return;
    tty::give_back();
    for (auto& writer : writers_) writer.reset();
    kitty_.reset();
    keys_.reset();
    attached_ = false;
}

void Terminal::install_in(TextConsole& console) {
    console.install_hooks({
        [this](const TextConsole& screen) { present(screen); },
        [this](const TextConsole& screen) { keep_during_work(screen); },
        [] { tty::request_repaint(); },
        [this, &console] { return pixel_terminal(console); },
    });
    console.events().set_source(this);
}

void Terminal::present(const TextConsole& memory) {
    if (!attached_) return;
    tty::SignalsBlocked blocked;
    bool repainted = false;
    if (tty::take_repaint_request()) {
        // The reset in the leave bytes is for the size the terminal has now.
        if (tty::size(rows_, columns_)) tty::set_leave(leave_bytes(rows_));
        for (const auto& writer : writers_) writer->forget(rows_, columns_);
        repainted = true;
    }
    // Pictures off before a screen drawn afresh or cleared (kitty frees
    // every image not placed at a clear), on after the cells under them.
    const std::string frame = frame_bytes(memory);
    const bool cleared = repainted || frame.find("\x1b[2J") != std::string::npos ||
                         frame.find("\x1b[3J") != std::string::npos;
    std::string bytes = cleared && kitty_ != nullptr ? kitty_->remove_all() : std::string();
    if (cleared) kitty_placed_ = false;
    bytes += frame;
    bytes += picture_bytes(memory, cleared);
    tty::write_all(bytes.data(), bytes.size());
}

// Sixel: one image of the window per screen, in the text layer; when the
// picture goes, the cells under it are drawn again over it.
std::string Terminal::sixel_bytes(const TextConsole& memory, bool repainted) {
    const PictureShown* wanted = memory.picture();
    if (wanted == nullptr) {
        if (!sixel_shown_) return {};
        sixel_shown_ = false;
        return writer_for(memory).from_nothing(memory, rows_, columns_);
    }
    if (sixel_shown_ && !repainted && sixel_state_ == *wanted) return {};
    const PixelPicture& picture = *wanted->picture;
    const int width = wanted->columns * picture.cell_width() * wanted->scale;
    const int height = wanted->rows * picture.cell_height() * wanted->scale;
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    const PictureShown mark = *wanted;
    picture.draw(wanted->top, wanted->rows, wanted->left, wanted->columns, wanted->scale, rgb.data(),
                 static_cast<std::size_t>(width) * 3, [mark](int32_t row, int column) {
                     return row == mark.marked_row && column >= mark.marked_first && column < mark.marked_end;
                 });
    const std::string image = sixel_image(rgb.data(), width, height);
    sixel_shown_ = true;
    sixel_state_ = *wanted;
    return "\x1b" "7\x1b[1;1H" + (tmux_ ? tmux_passthrough(image) : image) + "\x1b" "8";
}

std::string Terminal::picture_bytes(const TextConsole& memory, bool repainted) {
    if (!pixels_.kitty && pixels_.sixel) return sixel_bytes(memory, repainted);
    const PictureShown* wanted = memory.picture();
    if (wanted == nullptr || !pixels_.kitty) {
        if (kitty_ == nullptr) return {};
        std::string bytes = kitty_->remove_all();
        kitty_.reset();
        kitty_placed_ = false;
        return bytes;
    }
    std::string bytes;
    if (kitty_ == nullptr || kitty_serial_ != wanted->serial) {
        if (kitty_ != nullptr) bytes += kitty_->remove_all();
        kitty_ = std::make_unique<KittyPictures>(*wanted->picture, tmux_);
        kitty_serial_ = wanted->serial;
        kitty_placed_ = false;
    }
    if (kitty_placed_ && kitty_shown_ == *wanted) return bytes;
    const Window window{wanted->top, wanted->left, wanted->rows, wanted->columns};
    bytes += kitty_->show(window, wanted->scale, 0, pixels_.cell_height);
    bytes += wanted->marked_row >= 0 ? kitty_->mark(window, wanted->scale, 0, pixels_.cell_width, pixels_.cell_height,
                                                     wanted->marked_row, wanted->marked_first, wanted->marked_end)
                                     : kitty_->unmark();
    kitty_shown_ = *wanted;
    kitty_placed_ = true;
    return bytes;
}

PixelTerminal Terminal::pixel_terminal(TextConsole& memory) {
    if (!attached_ || pixels_asked_) return pixels_;
    pixels_asked_ = true;
    const char* tmux = std::getenv("TMUX");
    tmux_ = tmux != nullptr && *tmux != '\0';
    int cell_width = 0, cell_height = 0;
    const bool pixel_size = tty::cell_pixels(cell_width, cell_height);
    const std::string query = detection_query(!pixel_size);
    const std::string sent = tmux_ ? tmux_passthrough(query) : query;
    {
        tty::SignalsBlocked blocked;
        tty::write_all(sent.data(), sent.size());
    }
    constexpr int64_t WAIT_MS = 200;
    const int64_t deadline = now_ms() + WAIT_MS;
    TerminalAnswers answers;
    std::string keys;
    while (!answers.attributes) {
        const std::string arrived = read_answer(deadline);
        if (arrived.empty()) break;
        keys += take_answers(arrived, late_answer_, answers);
    }
    // What is left of the wait is the reader's: keys. Answers that come
    // later are dropped as they arrive (take_keys).
    if (answers.attributes) {
        keys += late_answer_;
        late_answer_.clear();
    }
    if (!keys.empty()) {
        for (uint8_t code : keys_->feed(keys)) memory.push_key(code);
    }
    answers_may_come_ = !answers.attributes;
    pixels_.kitty = answers.kitty;
    pixels_.sixel = answers.sixel;
    if (pixel_size) {
        pixels_.cell_width = cell_width;
        pixels_.cell_height = cell_height;
    } else {
        pixels_.cell_width = answers.cell_width;
        pixels_.cell_height = answers.cell_height;
    }
    if (pixels_.kitty) {
        // Every ending from now on deletes every band, however it ends.
        const std::string delete_all = kitty_delete_all_bands();
        leave_ = (tmux_ ? tmux_passthrough(delete_all) : delete_all) + leave_;
        tty::set_leave(leave_bytes(rows_));
    }
    return pixels_;
}

ScreenWriter& Terminal::writer_for(const TextConsole& memory) const {
    return *writers_[static_cast<std::size_t>(memory.screen_mode())];
}

// Only the writer of the screen shown knows what the terminal shows: the
// others hand the terminal over and forget it, so a switch of screens
// starts from a clear.
std::string Terminal::frame_bytes(const TextConsole& memory) {
    ScreenWriter& shown = writer_for(memory);
    std::string bytes;
    for (const auto& writer : writers_)
        if (writer.get() != &shown) bytes += writer->hand_over(rows_, columns_);
    return bytes + shown.update(memory);
}

void Terminal::keep_during_work(const TextConsole& memory) {
    if (!attached_) return;
    // Drawn whole from nothing: on return from Ctrl-Z the screen is unknown.
    tty::set_resume_screen(writer_for(memory).from_nothing(memory, rows_, columns_));
}

int64_t Terminal::now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int Terminal::timeout_until(int64_t deadline_ms) {
    if (deadline_ms == NO_DEADLINE) return -1;
    const int64_t left = deadline_ms - now_ms();
    return static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

Wake Terminal::sleep(int input_fd, int64_t deadline_ms) {
    if (!attached_) return {};
    // The view answers again: it repaints itself after Ctrl-Z.
    tty::set_resume_screen({});
    const tty::Woken woken = tty::wait_for_input(input_fd, timeout_until(deadline_ms));
    Wake wake;
    wake.keys = woken.input;
    wake.input = woken.other;
    // A resize, or a return from Ctrl-Z, whose repaint the next present makes.
    wake.resized = woken.signalled;
    return wake;
}

bool Terminal::size(int& rows, int& columns) { return attached_ && tty::size(rows, columns); }

void Terminal::take_keys(TextConsole& memory) {
    if (!attached_) return;
    std::string arrived = read_arrived(0);
    if (answers_may_come_) {
        // A late answer to the pixel query is read and dropped; an ESC
        // that might begin one is a key once nothing follows it.
        TerminalAnswers late;
        arrived = take_answers(arrived, late_answer_, late);
        if (!late_answer_.empty()) {
            const std::string more = read_arrived(ESCAPE_WAIT_MS);
            arrived += take_answers(more, late_answer_, late);
            arrived += late_answer_;
            late_answer_.clear();
        }
        if (late.attributes) answers_may_come_ = false;
    }
    std::vector<uint8_t> codes = keys_->feed(arrived);
    while (keys_->waiting()) {
        const std::string more = read_arrived(ESCAPE_WAIT_MS);
        const std::vector<uint8_t> decoded = more.empty() ? keys_->timed_out() : keys_->feed(more);
        codes.insert(codes.end(), decoded.begin(), decoded.end());
    }
    for (uint8_t code : codes) memory.push_key(code);
    memory.drop_repeats(KEYS_KEPT);
}

// Not through the key decoder: an answer is the terminal's, not the reader's.
std::string Terminal::read_answer(int64_t deadline_ms) {
    if (!attached_) return {};
    return read_arrived(timeout_until(deadline_ms));
}

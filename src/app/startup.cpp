// Start-up: the switches and the file names, every check that ends the run
// with one line on standard output, and the hand-over to the pager. The
// terminal is not touched until a file is known to be viewable. Two names
// or more, or an archive, start on the list of a pack.
#include "app/startup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/one_screen.h"
#include "app/open_file.h"
#include "app/output.h"
#include "app/pager.h"
#include "app/pager_options.h"
#include "app/screen_size.h"
#include "app/session.h"
#include "app/view_choice.h"
#include "art/file_kind.h"
#include "common/utf8_decode.h"
#include "pack/archive.h"
#include "pack/pack_list.h"
#include "pixel/png_export.h"
#include "terminal/terminal.h"
#include "input/input_spool.h"
#include "view/line_stream.h"
#include "view/page_index.h"

namespace {

constexpr const char USAGE[] =
    "HUEPAGER: a fast [ANSI] file viewer.\n"
    "\n"
    "usage: HUEPAGER [/c] [/t] <filename>\n"
    "      /c forces ANSI clrscr ON\n"
    "      /t forces ANSI capability OFF\n"
    "commands:\n"
    "HOME/END goto start/end of text\n"
    "   PGDWN next page\n"
    "    PGUP previous page\n"
    "  UP/DWN scroll one line up/down\n"
    "  LF/RGT scroll one char left/right\n"
    "       A toggle between ansi & plain ascii\n"
    "       C toggle ansi clearscreen on/off\n"
    "     F/N find word/search next\n"
    "       L load another file\n"
    "     ESC exit\n"
    "v 1.12 feb 95\n"
    "\n";


constexpr const char NO_MEMORY[] = "Not enuff memory to allocate index...\n";

// After the first bytes of a pipe, what more comes this soon is shown with
// them (a burst is seldom cut in one piece), well within the 50 ms in
// which what has arrived must show.
constexpr int64_t FIRST_SCREEN_SETTLE_MS = 10;

constexpr const char PARTING[] = "Thank you for using HUEPAGER.\nv 1.12 feb 95\n";

enum class StandardInputResult { opened, no_spool, no_memory };

// Standard input as the file: a regular file read in place, a pipe through
// the spool.
StandardInputResult open_standard_input(StandardInput input, LineStream& stream, InputSpool& spool) {
    int fd;
    if (input == StandardInput::pipe) {
        if (!spool.open(STDIN_FILENO)) return StandardInputResult::no_spool;
        fd = spool.reader();
    } else {
        fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    }
    return stream.adopt(fd) ? StandardInputResult::opened : StandardInputResult::no_memory;
}

// A switch is chosen by its second character alone; one that is not known
// does nothing. The view switches say which view the file opens in.
void apply_switch(Settings& settings, const char* word, ViewSwitch& view) {
    switch (word[1]) {
    case '2': settings.force_25_lines = 1; break;
    case 'C': case 'c': settings.clrscr_mode = 1; break;
    case 'T': case 't': settings.ansi_enabled = 0; break;
    case 'W': case 'w': view = ViewSwitch::art; break;
    case 'V': case 'v': view = ViewSwitch::pixels; break;
    case 'U': case 'u': view = ViewSwitch::text; break;
    case 'L': case 'l': view = ViewSwitch::line; break;
    case 'P': case 'p': view = ViewSwitch::play; break;
    default: break;
    }
}

// The view chosen, as the modes record it.
void apply_view(Settings& settings, ViewKind view) {
    settings.art_mode = view == ViewKind::art ? 1 : 0;
    settings.text_mode = view == ViewKind::text ? 1 : 0;
}

// HUEPAGER holds switches as if typed before the others, so a user can make
// the art view the default. A file name never comes from there: words that
// are not switches are passed over.
void apply_environment_switches(Settings& settings, ViewSwitch& view) {
    const char* value = std::getenv("HUEPAGER");
    if (value == nullptr) return;
    std::string words(value);
    std::size_t at = 0;
    while (at < words.size()) {
        const std::size_t begin = words.find_first_not_of(" \t", at);
        if (begin == std::string::npos) break;
        std::size_t end = words.find_first_of(" \t", begin);
        if (end == std::string::npos) end = words.size();
        const std::string word = words.substr(begin, end - begin);
        if (word[0] == '/') apply_switch(settings, word.c_str(), view);
        at = end;
    }
}

int fail(const char* format, const std::string& name = "") {
    std::printf(format, name_for_output(name).c_str());
    return checked_output_status(1);
}

// $TERM as the refusal shows it: never a control byte, at most 40 characters.
int refuse_terminal_type() {
    const char* term = std::getenv("TERM");
    const std::string safe = without_controls(term != nullptr ? term : "");
    constexpr int SHOWN_MAX = 40;
    const auto* bytes = reinterpret_cast<const uint8_t*>(safe.data());
    std::size_t end = 0;
    for (int shown = 0; end < safe.size() && shown < SHOWN_MAX; ++shown)
        end += utf8_step(bytes + end, safe.size() - end).length;
    std::printf("HUEPAGER cannot use the terminal type \"%s\".\n", safe.substr(0, end).c_str());
    return checked_output_status(1);
}

}  // namespace

int huepager_main(int argc, char** argv) {
    Session session;
    Settings& settings = session.settings;
    std::vector<std::string> names;

    switch (early_request(argc, argv)) {
    case EarlyRequest::none: break;
    case EarlyRequest::help:
        std::fputs(USAGE, stdout);
        std::fputs(HELP_ADDITIONS, stdout);
        return checked_output_status(0);
    case EarlyRequest::version:
        std::fputs(VERSION_LINE, stdout);
        return checked_output_status(0);
    }
    // The export needs no terminal: it is over before one is looked at.
    if (const PngRequest png = png_request(argc, argv); png.wanted) {
        if (!png.usable) {
            std::fputs(PNG_USAGE, stdout);
            return checked_output_status(1);
        }
        return export_png(png.picture, png.file);
    }

    if (!take_baud(argc, argv, settings.baud)) {
        std::fputs(BAUD_REFUSAL, stdout);
        return checked_output_status(1);
    }
    // Of the view switches the later wins, the command line's over HUEPAGER's.
    ViewSwitch view = ViewSwitch::none;
    apply_environment_switches(settings, view);
    ViewSwitch typed_view = ViewSwitch::none;
    PagerOptions pager_options;
    read_less_options(std::getenv("LESS"), pager_options);
    CommandWords words = split_words(argc, argv, [&](const char* word) { return take_pager_option(word, pager_options); });
    names = std::move(words.names);
    for (auto arg = words.switches.rbegin(); arg != words.switches.rend(); ++arg) {
        ViewSwitch word_view = ViewSwitch::none;
        apply_switch(settings, *arg, word_view);
        if (typed_view == ViewSwitch::none) typed_view = word_view;  // the walk goes right to left
    }
    if (typed_view != ViewSwitch::none) view = typed_view;
    settings.play = view == ViewSwitch::play ? 1 : 0;
    if (view == ViewSwitch::play) view = ViewSwitch::art;
    settings.art_mode = view == ViewSwitch::art || view == ViewSwitch::pixels ? 1 : 0;
    settings.pixel_view = view == ViewSwitch::pixels ? 1 : 0;
    settings.view_switched = view != ViewSwitch::none ? 1 : 0;
    // A view switch wins: the pager options are for the view that opens by itself.
    if (settings.view_switched != 0) pager_options = PagerOptions{};
    // Of several names the first that can be viewed is the one start-up
    // checks; when none can, the first one's refusal ends the run as before.
    std::unique_ptr<PackList> list;
    if (names.size() > 1) list = std::make_unique<PackList>(names);
    std::string file_name = names.empty() ? "" : names.front();
    if (list != nullptr) {
        for (std::size_t k = 0; k < list->size(); ++k) {
            if (list->entry(k).state != PackEntry::State::file) continue;
            file_name = list->entry(k).name;
            list->choose(k, settings.text_rows);
            break;
        }
    }

    // With no file name, or "-", standard input is viewed when it is a pipe
    // or a regular file; a terminal or a device gets the usage text.
    const bool from_stdin = file_name.empty() || file_name == "-";
    const StandardInput input = from_stdin ? standard_input_kind(STDIN_FILENO) : StandardInput::unusable;
    if (from_stdin && input == StandardInput::unusable) {
        std::fputs(USAGE, stdout);
        return checked_output_status(0);
    }

    PageIndexPtr index(allocate_page_index());
    if (index == nullptr) return fail(NO_MEMORY);

    LineStream stream;
    InputSpool& spool = session.spool;
    if (input != StandardInput::unusable) {
        switch (open_standard_input(input, stream, spool)) {
        case StandardInputResult::opened: break;
        case StandardInputResult::no_spool: return fail("HUEPAGER cannot keep standard input: %s\n", spool.error());
        case StandardInputResult::no_memory: return fail(NO_MEMORY);
        }
    }
    switch (input != StandardInput::unusable ? OpenResult::opened : open_file(file_name, stream)) {
    case OpenResult::opened: break;
    case OpenResult::not_found: return fail(NOT_FOUND_FORMAT, file_name);
    case OpenResult::not_regular: return fail(NOT_REGULAR_FORMAT, file_name);
    // The stream's buffer is memory like the index: never an empty file.
    case OpenResult::no_memory: return fail(NO_MEMORY);
    }
    // A single name that is an archive is the list of its members.
    if (list == nullptr && !from_stdin) {
        // The list's own descriptor: the rest of the headers are read through it.
        const int archive_fd = ::fcntl(stream.descriptor(), F_DUPFD_CLOEXEC, 0);
        std::unique_ptr<ArchiveScan> rest;
        const ArchiveListing listing = list_pack(archive_fd, rest);
        if (listing.is_archive) {
            list = std::make_unique<PackList>(file_name, archive_fd, listing, std::move(rest));
        } else if (archive_fd >= 0) {
            ::close(archive_fd);
        }
    }
    if (list != nullptr) stream.close();

    // -F and -X are settled before the terminal is touched: a pipe is read
    // until it ends or holds more than the text view's first screen, with
    // nothing shown meanwhile, and the view chosen on that.
    // What the automatic rule looks at; `complete`: nothing more will come.
    const auto head_of_input = [&](bool complete) {
        const int fd = stream.descriptor();
        return read_head(fd, from_stdin, complete,
                         complete && session.file_kinds.of(fd, from_stdin ? "" : file_name).sauce.present);
    };
    std::optional<ViewKind> chosen;
    bool keep_screen = false;
    int measured_rows = 0, measured_columns = 0;
    if (list == nullptr && (pager_options.quit_if_one_screen || pager_options.no_init) &&
        Terminal::measure(measured_rows, measured_columns) && measured_rows >= 3) {
        const int rows = measured_rows - 1;  // the text view's text rows
        if (input == StandardInput::pipe) read_one_screen(spool, stream.descriptor(), rows, measured_columns);
        const bool complete = input != StandardInput::pipe || !spool.receiving();
        chosen = choose_view(view, head_of_input(complete));
        if (*chosen == ViewKind::text && pager_options.quit_if_one_screen && complete) {
            struct stat st;
            const int64_t size = ::fstat(stream.descriptor(), &st) == 0 ? st.st_size : 0;
            if (fits_one_screen(stream.descriptor(), size, rows, measured_columns)) {
                print_file(stream.descriptor(), size);
                return checked_output_status(0);
            }
        }
        keep_screen = *chosen == ViewKind::text && pager_options.no_init;
    }

    Terminal terminal;
    AttachResult attached = terminal.attach(!keep_screen);
    if (attached == AttachResult::unusable_type) return refuse_terminal_type();
    if (attached != AttachResult::attached) {
        return fail(attached == AttachResult::no_terminal ? "HUEPAGER needs a terminal.\n"
                                                          : "HUEPAGER needs a terminal of at least 3 rows.\n");
    }
    const ScreenSize size = screen_size(terminal.rows(), settings.force_25_lines != 0);
    if (size.text_rows == 0) {
        terminal.detach();
        return fail("HUEPAGER needs a terminal of at least 3 rows.\n");
    }
    TextConsole& console = session.console;
    console.reset(size.console_rows);
    console.set_terminal_size(terminal.rows(), terminal.columns());
    terminal.install_in(console);
    settings.text_rows = size.text_rows;

    StatusLine& status = session.status;
    // man names the page it pipes in.
    const char* page_name = from_stdin ? std::getenv("MAN_PN") : nullptr;
    if (page_name != nullptr && page_name[0] != '\0') {
        status.set_name_as_written(page_name);
    } else {
        status.set_name(from_stdin ? "(STDIN)" : display_name(file_name));
    }
    status.set_ansi(settings.ansi_enabled != 0 ? 1 : 0);
    status.set_clrscr(settings.clrscr_mode != 0 ? 1 : 0);

    if (input == StandardInput::pipe) {
        // The first screen as soon as a screenful has arrived, or shortly
        // after the first bytes: a slow pipe's first line shows at once;
        // the rest is read while the view waits for keys, as far as it
        // needs. The art view interprets the whole file at once, so it
        // waits for the end (a key cuts it short); so does input that shows
        // itself as art in what has come by then.
        spool.keep_while_waiting(console);
        status.set_message("Please wait. Loading...");
        console.present();
        const bool art_chosen = settings.art_mode != 0 && settings.ansi_enabled != 0;
        if (art_chosen) {
            spool.wait_for_lines(console, INT32_MAX);
        } else {
            // The text view fills the terminal's height, the others the text rows.
            const int screenful = std::max<int>(settings.text_rows, console.terminal_rows() - 1);
            spool.wait_for_first_screen(console, screenful, FIRST_SCREEN_SETTLE_MS);
        }
        const bool art_found = !art_chosen && settings.ansi_enabled != 0 && !console.key_ready() &&
                               opens_as_art(session.file_kinds.of(stream.descriptor(), ""));
        if (art_found) spool.wait_for_lines(console, INT32_MAX);
        session.key_cut_wait = (art_chosen || art_found) && spool.receiving() && console.key_ready();
    }
    // Decided on what standard input has sent by the first screen (or by
    // -F and -X before); a list's files are decided as each one opens.
    const bool complete = input != StandardInput::pipe || !spool.receiving();
    if (!chosen) chosen = choose_view(view, list == nullptr ? head_of_input(complete) : FileHead{});
    apply_view(settings, *chosen);

    const ViewKind last_shown = list != nullptr ? view_pack(session, *list, stream, *index)
                                                : view_file(session, stream, *index, from_stdin ? "" : file_name);

    console.remove_hooks();
    terminal.detach();
    // The text view ends as a Unix pager does; the PC's views say goodbye.
    if (last_shown != ViewKind::text) std::fputs(PARTING, stdout);
    return checked_output_status(0);
}

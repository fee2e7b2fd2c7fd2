// Start-up: the switches and the file names, every check that ends the run
// with one line on standard output, and the hand-over to the pager. The
// terminal is not touched until a file is known to be viewable. Two names
// or more, or an archive, start on the list of a pack.
#include "app/startup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/open_file.h"
#include "app/output.h"
#include "app/pager.h"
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

    // Of the view switches the later wins, the command line's over HUEPAGER's.
    ViewSwitch view = ViewSwitch::none;
    apply_environment_switches(settings, view);
    ViewSwitch typed_view = ViewSwitch::none;
    CommandWords words = split_words(argc, argv);
    names = std::move(words.names);
    for (auto arg = words.switches.rbegin(); arg != words.switches.rend(); ++arg) {
        ViewSwitch word_view = ViewSwitch::none;
        apply_switch(settings, *arg, word_view);
        if (typed_view == ViewSwitch::none) typed_view = word_view;  // the walk goes right to left
    }
    if (typed_view != ViewSwitch::none) view = typed_view;
    settings.art_mode = view == ViewSwitch::art || view == ViewSwitch::pixels ? 1 : 0;
    settings.pixel_view = view == ViewSwitch::pixels ? 1 : 0;
    settings.view_switched = view != ViewSwitch::none ? 1 : 0;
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
        const ArchiveListing listing = list_archive(stream.descriptor());
        if (listing.is_archive) {
            list = std::make_unique<PackList>(file_name, ::fcntl(stream.descriptor(), F_DUPFD_CLOEXEC, 0), listing);
        }
    }
    if (list != nullptr) stream.close();

    Terminal terminal;
    AttachResult attached = terminal.attach();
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
    status.set_name(from_stdin ? "(STDIN)" : display_name(file_name));
    status.set_ansi(settings.ansi_enabled != 0 ? 1 : 0);
    status.set_clrscr(settings.clrscr_mode != 0 ? 1 : 0);

    if (input == StandardInput::pipe) {
        // The first screen as soon as a screenful has arrived; the rest is
        // kept while the view waits for keys. The art view interprets the
        // whole file at once, so it waits for the end (a key cuts it short);
        // so does input that shows itself as art in what has come by then.
        spool.keep_while_waiting(console);
        status.set_message("Please wait. Loading...");
        console.present();
        const bool art_chosen = settings.art_mode != 0 && settings.ansi_enabled != 0;
        spool.wait_for_lines(console, art_chosen ? INT32_MAX : settings.text_rows);
        const bool art_found = !art_chosen && settings.ansi_enabled != 0 && !console.key_ready() &&
                               opens_as_art(session.file_kinds.of(stream.descriptor(), ""));
        if (art_found) spool.wait_for_lines(console, INT32_MAX);
        session.key_cut_wait = (art_chosen || art_found) && spool.receiving() && console.key_ready();
    }
    // Decided on what standard input has sent by the first screen; a list's
    // files open in the view the switches ask for.
    const bool complete = input != StandardInput::pipe || !spool.receiving();
    const auto has_sauce = [&] {
        return complete && session.file_kinds.of(stream.descriptor(), from_stdin ? "" : file_name).sauce.present;
    };
    const FileHead head =
        list == nullptr ? read_head(stream.descriptor(), from_stdin, complete, has_sauce()) : FileHead{};
    apply_view(settings, choose_view(view, head));

    if (list != nullptr) {
        view_pack(session, *list, stream, *index);
    } else {
        view_file(session, stream, *index, from_stdin ? "" : file_name);
    }

    console.remove_hooks();
    terminal.detach();
    std::fputs(PARTING, stdout);
    return checked_output_status(0);
}

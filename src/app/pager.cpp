// The pager turns each key code into a command of the key table and hands
// it to the view shown; what no view takes is the pager's: switching ANSI
// display and views, the Find prompt, loading another file, opening the
// entries of a list. It owns the three views of the open file and the list
// view, and knows which one is shown from the modes and from whether a file
// is open. An archive named in a list of names is a list of its own, kept
// while it is shown or one of its members is.
#include "app/pager.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/art_view.h"
#include "app/ask.h"
#include "app/find.h"
#include "app/line_view.h"
#include "app/list_view.h"
#include "app/open_file.h"
#include "app/sauce_box.h"
#include "app/session.h"
#include "app/text_view.h"
#include "art/file_kind.h"
#include "common/key_codes.h"
#include "pack/pack_list.h"
#include "view/line_stream.h"
#include "view/page_index.h"

namespace {

constexpr uint8_t ATTR_HELP_TITLE = 0x0F;  // white on black

// One table for plain character codes and the second codes of extended
// keys: nothing tells them apart, so typed 'Q' pages down like PgDn.
// The keys added since are plain characters only: F2, F4, F5 and F8 and
// Delete share their codes with '<', '>', '?', 'B' and 'S', and F1 alone
// (not ';') shows the keys.
Command added_command_for(uint8_t code, bool extended) {
    if (extended) return code == key_code::f1 ? Command::help : Command::none;
    switch (code) {
    case key_code::slash: return Command::find;
    case key_code::lower_q: return Command::quit;  // 'Q' is PgDn's scan code
    case key_code::ctrl_l: return Command::repaint;
    case key_code::question_mark: case key_code::lower_h: return Command::help;
    case key_code::greater: case key_code::period: return Command::next_file;
    case key_code::less: case key_code::comma: return Command::previous_file;
    case key_code::upper_s: case key_code::lower_s: return Command::sauce;
    case key_code::upper_b: case key_code::lower_b: return Command::toggle_ice;
    default: return Command::none;
    }
}

Command command_for(uint8_t code, bool extended) {
    switch (code) {
    case key_code::enter: return Command::open_entry;
    case key_code::space: case key_code::page_down: return Command::next_page;
    case key_code::page_up: return Command::previous_page;
    case key_code::up: return Command::line_up;
    case key_code::down: return Command::line_down;
    case key_code::left: return Command::column_left;
    case key_code::right: return Command::column_right;
    case key_code::home: return Command::top;
    case key_code::end: return Command::end;
    case key_code::upper_a: case key_code::lower_a: return Command::toggle_ansi;
    case key_code::upper_c: case key_code::lower_c: return Command::toggle_clrscr;
    case key_code::upper_w: case key_code::lower_w: return Command::toggle_view;
    case key_code::upper_u: case key_code::lower_u: return Command::toggle_text;
    case key_code::upper_f: case key_code::lower_f: return Command::find;
    case key_code::upper_n: case key_code::lower_n: return Command::search_next;
    case key_code::upper_l: case key_code::lower_l: return Command::load;
    default: return added_command_for(code, extended);
    }
}

constexpr const char CANNOT_READ_MEMBER[] = "Cannot read this member.";

class Pager {
public:
    Pager(Session& session, LineStream& stream, PageIndex& index, const std::string& name = "")
        : session_(session), stream_(stream), index_(index), line_(session, stream, index), art_(session),
          text_(session, stream), list_view_(session), name_(name), art_chosen_(session.settings.art_mode != 0) {
        session_.console.set_resize_observer([this] {
            if (stream_.is_open() && text_shown()) text_.resized();
            if (stream_.is_open() && art_shown() && art_.built()) art_.resized();
        });
    }
    ~Pager() { session_.console.set_resize_observer(nullptr); }

    void start_file();
    // The list as the run starts on it.
    void start_list(PackList& list);
    void run(Command command);
    // Standard input has ended: the view shown takes in all of it.
    void input_ended();
    // ESC was read while a view was being made: the view ends now.
    bool leaving() const { return leaving_; }
    // ESC: back to the list from a file or from an archive's list opened
    // from it; false when there is nothing to go back to.
    bool go_back();
    // The run has a list: `q` leaves it from anywhere.
    bool has_list() const { return names_ != nullptr; }

private:
    bool art_shown() const { return session_.settings.art_mode != 0 && session_.settings.ansi_enabled != 0; }
    bool text_shown() const { return session_.settings.text_mode != 0 && !art_shown(); }
    View& shown() {
        if (!stream_.is_open()) return list_view_;
        if (art_shown()) return art_;
        if (text_shown()) return text_;
        return line_;
    }
    PackList& list() { return archive_ != nullptr ? *archive_ : *names_; }

    void enter_art(bool rebuild);
    void leave_art();
    void enter_text();
    void leave_text();
    void toggle_text();
    void toggle_ansi();
    void toggle_view();
    void toggle_ice();
    // The SAUCE box of the file shown, or of the list's chosen entry.
    void show_sauce();
    void find(bool again);
    void load();
    void repaint();
    void show_help();
    // Everything start-up sets for a file, set again for a newly opened one.
    void begin_file(const std::string& name);
    void show_list(PackList& list);
    void close_file();
    // Opens entry k of the list shown or whose file is shown; what cannot
    // be opened is said on the list, with that entry chosen.
    void open_entry(std::size_t k);
    void step(bool forward);
    // A refusal to open an entry: the list, with the reason flashed.
    void refuse(const char* text);

    Session& session_;
    LineStream& stream_;
    PageIndex& index_;
    LineView line_;
    ArtView art_;
    TextView text_;
    ListView list_view_;
    Finder finder_;
    bool leaving_ = false;
    std::string name_;  // of the open file, whose extension can say its format
    // The art view by /w or W; a file that is art opens in it either way.
    bool art_chosen_;
    PackList* names_ = nullptr;          // the list the run started on
    std::unique_ptr<PackList> archive_;  // an archive opened from a list of names
};

// The view of a file from its top, as it starts: at start-up, and for a
// file loaded while viewing, in the modes as they stand.
void Pager::start_file() {
    const Settings& settings = session_.settings;
    TextConsole& console = session_.console;
    session_.status.set_ansi(settings.ansi_enabled != 0 ? 1 : 0);
    session_.status.set_clrscr(settings.clrscr_mode != 0 ? 1 : 0);
    index_.entry[0] = 0;
    console.set_attr(ATTR_TEXT);
    console.hide_cursor();
    console.clear_screen();
    session_.status.set_message("Please wait. Loading...");
    console.present();
    line_.open_file();
    // A file that is art opens in the art view, unless a switch chose the view.
    if (session_.settings.view_switched == 0) {
        const FileKind& kind = session_.file_kinds.of(stream_.descriptor(), name_);
        session_.settings.art_mode = art_chosen_ || opens_as_art(kind) ? 1 : 0;
    }
    text_.open_file();
    if (art_shown()) {
        enter_art(true);
    } else if (text_shown()) {
        enter_text();
    } else {
        console.set_screen_mode(ScreenMode::pc);  // art before it may have had the text screen
        line_.show_first();
    }
}

// Either way a new view starts at the top of the file. A canvas is made of
// what has arrived: a pipe still sending is kept no longer, so an endless
// one cannot fill the disk behind a picture that will not change.
void Pager::enter_art(bool rebuild) {
    art_.show_fields();
    if (rebuild || !art_.built()) {
        const bool built = art_.build(stream_.descriptor(), name_);
        session_.spool.stop();
        if (!built) {
            leaving_ = true;  // ESC while it loaded: the view ends as at ESC
            return;
        }
    }
    art_.show_top();
}

// The art view has stopped the input when it showed; the list has no file.
void Pager::input_ended() {
    if (!stream_.is_open() || art_shown()) return;
    if (text_shown()) {
        text_.redraw();
    } else {
        line_.input_ended();
    }
}

// The text view uses the terminal's whole screen; the status row of the
// pc screen becomes its bottom row.
void Pager::enter_text() {
    session_.settings.text_mode = 1;
    session_.status.clear_message();
    text_.show_fields();
    text_.show_top();
}

void Pager::leave_text() {
    session_.settings.text_mode = 0;
    session_.status.set_text(0);
    session_.console.set_screen_mode(ScreenMode::pc);
}

// U: between the line view and the text view; from the art view to the
// text view. Either way the new view starts at the top.
void Pager::toggle_text() {
    Settings& settings = session_.settings;
    if (text_shown()) {
        leave_text();
        session_.console.clear_screen();
        line_.show_fields();
        line_.show_top();
        return;
    }
    settings.art_mode = 0;
    session_.console.clear_screen();
    enter_text();
}

void Pager::leave_art() {
    session_.console.set_screen_mode(ScreenMode::pc);
    session_.console.clear_screen();
    line_.show_fields();
    line_.show_top();
}

void Pager::toggle_ansi() {
    Settings& settings = session_.settings;
    if (art_shown()) {
        settings.ansi_enabled = 0;
        leave_art();
        return;
    }
    settings.ansi_enabled = settings.ansi_enabled == 0 ? 1 : 0;
    session_.console.clear_screen();
    if (art_shown()) {
        enter_art(false);
        return;
    }
    line_.show_fields();
    line_.redraw();
}

// W: the art view is built again from the file as it is now.
void Pager::toggle_view() {
    Settings& settings = session_.settings;
    if (art_shown()) {
        settings.art_mode = 0;
        art_chosen_ = false;
        leave_art();
        return;
    }
    if (settings.ansi_enabled == 0) return;
    if (text_shown()) leave_text();
    settings.art_mode = 1;
    art_chosen_ = true;
    session_.console.clear_screen();
    enter_art(true);
}

// The canvas is built again in the other colour mode, at the same place.
void Pager::toggle_ice() {
    if (!art_shown() || !art_.turn_ice()) return;
    if (!art_.build(stream_.descriptor(), name_)) {
        leaving_ = true;  // ESC while it loaded
        return;
    }
    art_.show_fields();
    art_.redraw();
}

void Pager::show_sauce() {
    FileKind kind;
    if (stream_.is_open()) {
        kind = session_.file_kinds.of(stream_.descriptor(), name_);
    } else {
        const PackEntry& entry = list().entry(list().chosen());
        int fd = -1;
        if (entry.state == PackEntry::State::member) {
            const MemberFile member = read_member(list().archive_fd(), entry.member);
            if (member.status == MemberStatus::whole || member.status == MemberStatus::cut) fd = member.fd;
        } else if (entry.state == PackEntry::State::file) {
            fd = ::open(entry.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        }
        if (fd >= 0) {
            kind = read_file_kind(fd, entry.name);
            ::close(fd);
        }
    }
    // The box is drawn on the pc screen: over art on the text screen it
    // stands on a blank one, and the art comes back after it.
    TextConsole& console = session_.console;
    const ScreenMode mode = console.screen_mode();
    if (kind.sauce.present && mode == ScreenMode::text) {
        console.set_screen_mode(ScreenMode::pc);
        for (int i = 0; i < session_.settings.text_rows * SCREEN_COLS; ++i) console.put_cell(i, make_cell(' ', ATTR_BLANK));
    }
    if (!show_sauce_box(session_, kind)) session_.flash("No SAUCE record.");
    if (console.screen_mode() != mode) {
        console.set_screen_mode(mode, session_.settings.text_rows);
        shown().redraw();
    }
}

void Pager::find(bool again) {
    if (!finder_.choose_text(session_, again)) return;
    shown().find(finder_.text());
}

// On success the old file is closed and everything start-up sets for a
// file is set again; a refusal leaves the file being viewed as it was.
void Pager::load() {
    std::string name;
    if (!ask(session_, PromptKind::load, name)) return;
    char refusal[40];
    switch (open_file(name, stream_)) {
    case OpenResult::opened: break;
    case OpenResult::not_found:
        std::snprintf(refusal, sizeof refusal, NOT_FOUND_FORMAT, name.c_str());
        session_.flash(refusal);
        return;
    case OpenResult::not_regular:
        std::snprintf(refusal, sizeof refusal, NOT_REGULAR_FORMAT, name.c_str());
        session_.flash(refusal);
        return;
    case OpenResult::no_memory:
        session_.flash(NO_MEMORY_TEXT);
        return;
    }
    begin_file(name);
}

void Pager::begin_file(const std::string& name) {
    session_.spool.stop();  // standard input is no longer viewed
    std::fill(std::begin(index_.entry), std::end(index_.entry), 0);  // as allocated
    session_.settings.last_line = LAST_LINE_UNKNOWN;
    session_.renderer.state = RenderState{};  // nothing of the old file's cursor or colours
    art_.forget_file();
    name_ = name;
    StatusLine& status = session_.status;
    status.set_entry_field("");
    status.set_list_position(has_list() && list().size() > 1 ? list().position().c_str() : "");
    status.set_name(display_name(name));
    start_file();
}

void Pager::repaint() {
    shown().redraw();
    session_.console.repaint_all();
}

// The keys of the view shown, over its text rows (on the pc screen for the
// text view too); any key goes back to the view as it was, and does
// nothing else.
void Pager::show_help() {
    TextConsole& console = session_.console;
    const ScreenMode mode = console.screen_mode();
    console.set_screen_mode(ScreenMode::pc);
    const int text_rows = session_.settings.text_rows;
    for (int i = 0; i < text_rows * SCREEN_COLS; ++i) console.put_cell(i, make_cell(' ', ATTR_BLANK));
    console.set_attr(ATTR_HELP_TITLE);
    console.move_cursor(3, 1);
    console.write_string("HUEPAGER keys");
    console.set_attr(ATTR_TEXT);
    // The view's own keys, then the pager's, which mean the same in every view.
    static const char* const PAGER_KEYS[] = {
        "? h F1             these keys",
        "Ctrl-L             redraw the whole screen",
        "ESC q              leave",
    };
    int row = 3;
    for (KeysHelp lines : {shown().keys_help(), KeysHelp(PAGER_KEYS)}) {
        for (const char* line : lines) {
            if (row > text_rows) break;
            console.move_cursor(3, row++);
            console.write_string(line);
        }
    }
    session_.status.set_message("Any key returns to the view.");
    if (session_.read_code() == key_code::extended) session_.read_code();
    session_.status.clear_message();
    console.set_screen_mode(mode, session_.settings.text_rows);
    shown().redraw();
}

void Pager::start_list(PackList& list) {
    names_ = &list;
    list.choose(list.chosen(), session_.settings.text_rows);  // the window fitted to the screen
    show_list(list);
}

void Pager::show_list(PackList& list) {
    if (session_.console.screen_mode() == ScreenMode::text) {
        session_.status.set_text(0);
        session_.console.set_screen_mode(ScreenMode::pc);
    }
    session_.console.set_attr(ATTR_TEXT);
    session_.console.hide_cursor();
    session_.console.clear_screen();
    list_view_.show_list(list);
    list_view_.show_fields();
    list_view_.redraw();
}

// The file's view ends as it ends at ESC; the memory of its canvas goes too.
void Pager::close_file() {
    stream_.close();
    art_.forget_file();
}

bool Pager::go_back() {
    if (!has_list()) return false;
    if (stream_.is_open()) {
        close_file();
    } else if (archive_ != nullptr) {
        archive_.reset();
    } else {
        return false;
    }
    show_list(list());
    return true;
}

void Pager::refuse(const char* text) {
    if (stream_.is_open()) close_file();
    show_list(list());
    session_.flash(text);
}

void Pager::open_entry(std::size_t k) {
    PackList& shown_list = list();
    shown_list.choose(k, session_.settings.text_rows);
    const PackEntry& entry = shown_list.entry(k);
    bool cut = false;
    if (entry.state == PackEntry::State::member) {
        const MemberFile member = read_member(shown_list.archive_fd(), entry.member);
        switch (member.status) {
        case MemberStatus::unreadable: refuse(CANNOT_READ_MEMBER); return;
        case MemberStatus::no_space: refuse(member.error.c_str()); return;
        case MemberStatus::whole: case MemberStatus::cut: break;
        }
        cut = member.status == MemberStatus::cut;
        if (!stream_.adopt(member.fd)) {
            refuse(NO_MEMORY_TEXT);
            return;
        }
    } else {
        const OpenResult opened = open_file(entry.name, stream_);
        if (opened == OpenResult::no_memory) {
            refuse(NO_MEMORY_TEXT);
            return;
        }
        if (opened != OpenResult::opened) {
            char refusal[40];
            std::snprintf(refusal, sizeof refusal, opened == OpenResult::not_found ? NOT_FOUND_FORMAT : NOT_REGULAR_FORMAT,
                          entry.name.c_str());
            refuse(refusal);
            return;
        }
        // An archive among the names is a list of its own.
        const ArchiveListing listing = list_archive(stream_.descriptor());
        if (listing.is_archive) {
            const int archive_fd = ::fcntl(stream_.descriptor(), F_DUPFD_CLOEXEC, 0);
            close_file();
            archive_ = std::make_unique<PackList>(entry.name, archive_fd, listing);
            show_list(*archive_);
            return;
        }
    }
    begin_file(entry.name);
    if (cut) session_.flash("File too big..!");
}

// `>` and `<` step from the chosen entry, from a file or from the list.
void Pager::step(bool forward) {
    PackList& shown_list = list();
    const std::size_t k = shown_list.chosen();
    if (forward ? k + 1 >= shown_list.size() : k == 0) {
        session_.flash(forward ? "No next file." : "No previous file.");
        return;
    }
    open_entry(forward ? k + 1 : k - 1);
}

void Pager::run(Command command) {
    // In a file, Enter pages on as Space does.
    if (command == Command::open_entry && stream_.is_open()) command = Command::next_page;
    if (shown().run(command)) return;
    switch (command) {
    case Command::open_entry: open_entry(list().chosen()); break;
    case Command::next_file: case Command::previous_file:
        if (has_list()) {
            step(command == Command::next_file);
        } else {
            session_.flash(command == Command::next_file ? "No next file." : "No previous file.");
        }
        break;
    case Command::toggle_ansi: toggle_ansi(); break;
    case Command::toggle_view: toggle_view(); break;
    case Command::toggle_text: toggle_text(); break;
    case Command::find: find(false); break;
    case Command::search_next: find(true); break;
    case Command::load: load(); break;
    case Command::toggle_ice: toggle_ice(); break;
    case Command::sauce: show_sauce(); break;
    case Command::repaint: repaint(); break;
    case Command::help: show_help(); break;
    default: break;
    }
}

}  // namespace

namespace {

void key_loop(Session& session, Pager& pager, LineStream& stream) {
    while (!pager.leaving()) {
        // Standard input is kept until a key comes: its end shows in the
        // view at once, and a cut for want of room is told once, as it
        // happens.
        const bool receiving = session.spool.receiving();
        session.spool.wait_for_key(session.console);
        if (receiving && !session.spool.receiving()) pager.input_ended();
        if (session.spool.take_cut_notice()) session.flash(INPUT_CUT_TEXT);
        uint8_t code = session.read_code();
        const bool extended = code == key_code::extended;
        if (extended) code = session.read_code();
        end_highlight(session.console, session.highlight);
        if (code == key_code::escape) {
            if (pager.go_back()) continue;
            break;
        }
        const Command command = command_for(code, extended);
        if (command == Command::quit) break;
        pager.run(command);
    }
    // Keys typed ahead of an ESC that cut the loading short go with it.
    if (pager.leaving())
        while (session.console.keys_waiting() > 0) session.read_code();
    stream.close();
    session.console.set_screen_mode(ScreenMode::pc);
    session.console.set_attr(ATTR_TEXT);
    session.console.clear_screen();
}

}  // namespace

void view_file(Session& session, LineStream& stream, PageIndex& index, const std::string& name) {
    Pager pager(session, stream, index, name);
    pager.start_file();
    key_loop(session, pager, stream);
}

void view_pack(Session& session, PackList& list, LineStream& stream, PageIndex& index) {
    Pager pager(session, stream, index);
    pager.start_list(list);
    key_loop(session, pager, stream);
}

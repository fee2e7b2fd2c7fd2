// The pager turns each key code into a command of the key table and hands
// it to the view shown; what no view takes is the pager's: switching ANSI
// display and views, the Find prompt, loading another file, opening the
// entries of a list. It owns the three views of the open file and the list
// view; which one is shown is one value, changed only by switch_to, which
// the modes decide when a file opens or a toggle turns them. The way
// through a pack's entries is PackNavigation's.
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
#include "app/pack_navigation.h"
#include "app/sauce_box.h"
#include "app/session.h"
#include "app/text_view.h"
#include "app/view_choice.h"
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
    case key_code::lower_p: return Command::play;  // 'P' is Down's scan code
    case key_code::upper_v: case key_code::lower_v: return Command::toggle_pixels;
    case key_code::upper_z: case key_code::lower_z: return Command::zoom;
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

class Pager final : private PackHost {
public:
    Pager(Session& session, LineStream& stream, PageIndex& index, const std::string& name = "")
        : session_(session), stream_(stream), index_(index), line_(session, stream, index), art_(session),
          text_(session, stream), list_view_(session), name_(name), art_chosen_(session.settings.art_mode != 0) {}

    void start_file();
    // The list as the run starts on it.
    void start_list(PackList& list) { pack_.start(list); }
    void run(Command command);
    // Standard input has ended: the view shown takes in all of it.
    void input_ended();
    // More has come: of standard input, where the view had drawn all there
    // was, or of a list's headers, which the list shown takes in.
    void input_arrived();
    // A member shown while unpacked that stopped short says why, once.
    void tell_notice() {
        const std::string notice = pack_.take_notice();
        if (!notice.empty()) session_.flash(notice.c_str());
    }
    // The terminal's size changed: the view shown lays itself out again.
    void resized() { shown().resized(); }
    // ESC was read while a view was being made: the view ends now.
    bool leaving() const { return leaving_; }
    ViewKind shown_kind() const { return shown_; }
    // A playback's clock: when its next frame is due, and the frame.
    int64_t deadline() const { return shown_ == ViewKind::art ? art_.deadline() : NO_DEADLINE; }
    void tick(int64_t now_ms) {
        if (shown_ == ViewKind::art) art_.tick(now_ms);
    }
    // A key while a playback runs: true when it was the playback's.
    bool play_key(uint8_t code, bool extended) { return shown_ == ViewKind::art && art_.play_key(code, extended); }
    // ESC: back to the list from a file or from an archive's list opened
    // from it; false when there is nothing to go back to.
    bool go_back() { return pack_.go_back(); }

private:
    // How a view starts when it is switched to.
    enum class Entry : uint8_t {
        opened,  // a file just opened: the canvas built, the line view's first screen
        top,     // from the top of the file, on a cleared screen (the canvas built again)
        kept,    // with what it had: the canvas, the line view's place, the list's choice
    };
    View& view_of(ViewKind kind) {
        switch (kind) {
        case ViewKind::art: return art_;
        case ViewKind::text: return text_;
        case ViewKind::list: return list_view_;
        case ViewKind::line: break;
        }
        return line_;
    }
    View& shown() { return view_of(shown_); }
    bool has_list() const { return pack_.has_list(); }
    PackList& list() { return pack_.list(); }

    // The one way the view shown changes.
    void switch_to(ViewKind kind, Entry entry);
    void toggle_text();
    // V outside the art view: the art view, at the top, in pixels.
    void to_pixels();
    void toggle_ansi();
    void toggle_view();
    void toggle_ice();
    void play();
    // The SAUCE box of the file shown, or of the list's chosen entry.
    void show_sauce();
    void find(bool again);
    void load();
    void repaint();
    void show_help();
    // Everything start-up sets for a file, set again for a newly opened one.
    void begin(const std::string& name);
    // The same for an entry of a list, in the view its content chooses.
    void begin_file(const std::string& name) override;
    void show_list(PackList& list) override;
    void close_file() override;

    Session& session_;
    LineStream& stream_;
    PageIndex& index_;
    LineView line_;
    ArtView art_;
    TextView text_;
    ListView list_view_;
    Finder finder_;
    bool leaving_ = false;
    ViewKind shown_ = ViewKind::line;
    std::string name_;  // of the open file, whose extension can say its format
    // The art view by /w or W; a file that is art opens in it either way.
    bool art_chosen_;
    PackNavigation pack_{session_, stream_, *this};
};

// The view of a file from its top, as it starts: at start-up, and for a
// file loaded while viewing, in the modes as they stand.
void Pager::start_file() {
    Settings& settings = session_.settings;
    TextConsole& console = session_.console;
    session_.status.set_ansi(settings.ansi_enabled != 0 ? 1 : 0);
    session_.status.set_clrscr(settings.clrscr_mode != 0 ? 1 : 0);
    index_.entry[0] = 0;
    console.set_attr(ATTR_TEXT);
    console.hide_cursor();
    console.clear_screen();
    session_.status.set_message("Please wait. Loading...");
    // The text view opens at once on a screen of its own: a pc screen sent
    // before it would be bytes for nothing. (Art still chosen by its content
    // says it is loading in the art view.)
    if (settings.text_mode == 0) console.present();
    line_.open_file();
    // A file that is art opens in the art view, unless a switch chose the view.
    if (settings.view_switched == 0) {
        const FileKind& kind = session_.file_kinds.of(stream_.descriptor(), name_);
        settings.art_mode = art_chosen_ || opens_as_art(kind) ? 1 : 0;
    }
    text_.open_file();
    ViewKind kind = ViewKind::line;
    if (settings.art_mode != 0 && settings.ansi_enabled != 0) {
        kind = ViewKind::art;
    } else if (settings.text_mode != 0) {
        kind = ViewKind::text;
    }
    switch_to(kind, Entry::opened);
}

// Every view but the text view, and art in colours of its own, is on the pc
// screen, so that is where a switch starts. The art view interprets the
// whole input: a pipe still sending is read to its end first, unless a key
// cuts that short (the key then stays for the key loop, as at start-up);
// then it is kept no longer, so an endless one cannot fill the disk behind
// a picture that will not change.
// The text view uses the terminal's whole screen; the status row of the pc
// screen becomes its bottom row.
void Pager::switch_to(ViewKind kind, Entry entry) {
    TextConsole& console = session_.console;
    if (console.screen_mode() == ScreenMode::text) console.set_screen_mode(ScreenMode::pc);
    // The art view puts its picture back when it draws in pixels.
    console.clear_picture();
    shown_ = kind;
    if (kind == ViewKind::list) {
        console.set_attr(ATTR_TEXT);
        console.hide_cursor();
    }
    if (entry != Entry::opened) console.clear_screen();
    View& view = view_of(kind);
    switch (kind) {
    case ViewKind::art:
        view.show_fields();
        if (entry != Entry::kept || !art_.built()) {
            if (session_.spool.receiving()) {
                session_.status.set_message("Please wait. Loading...");
                console.present();
                if (!session_.spool.wait_for_end(console)) session_.key_cut_wait = true;
            }
            const bool built = art_.build(stream_.descriptor(), name_);
            session_.spool.stop();
            if (!built) {
                leaving_ = true;  // ESC while it loaded: the view ends as at ESC
                return;
            }
        }
        view.show_top();
        // An ANSiMation is only seen played; /p plays every file.
        if (entry == Entry::opened &&
            (session_.settings.play != 0 || is_animation(session_.file_kinds.of(stream_.descriptor(), name_))))
            art_.play(stream_.descriptor(), name_);
        return;
    case ViewKind::text:
        session_.status.clear_message();
        view.show_fields();
        view.show_top();
        return;
    case ViewKind::line:
        if (entry == Entry::opened) {
            line_.show_first();
            return;
        }
        view.show_fields();
        if (entry == Entry::top) {
            view.show_top();
        } else {
            view.redraw();
        }
        return;
    case ViewKind::list:
        view.show_fields();
        view.redraw();
        return;
    }
}

// The art view has stopped the input when it showed.
void Pager::input_ended() {
    if (shown_ == ViewKind::list) {
        list_view_.redraw();
    } else if (shown_ == ViewKind::text) {
        text_.redraw();
    } else if (shown_ == ViewKind::line) {
        line_.input_ended();
    }
    tell_notice();
}

void Pager::input_arrived() {
    if (shown_ == ViewKind::list) {
        list_view_.redraw();
    } else if (session_.spool.view_behind() && (shown_ == ViewKind::text || shown_ == ViewKind::line)) {
        shown().redraw();
    }
    tell_notice();
}

// U: between the line view and the text view; from the art view to the
// text view. Either way the new view starts at the top.
void Pager::toggle_text() {
    Settings& settings = session_.settings;
    if (shown_ == ViewKind::text) {
        settings.text_mode = 0;
        switch_to(ViewKind::line, Entry::top);
        return;
    }
    settings.art_mode = 0;
    settings.text_mode = 1;
    switch_to(ViewKind::text, Entry::top);
}

void Pager::to_pixels() {
    if (!stream_.is_open()) return;
    Settings& settings = session_.settings;
    settings.ansi_enabled = 1;
    settings.text_mode = 0;
    settings.art_mode = 1;
    settings.pixel_view = 1;
    switch_to(ViewKind::art, Entry::top);
}

// A: the art view goes while ANSI display is off, and comes back with it.
void Pager::toggle_ansi() {
    Settings& settings = session_.settings;
    if (shown_ == ViewKind::art) {
        settings.ansi_enabled = 0;
        switch_to(ViewKind::line, Entry::top);
        return;
    }
    settings.ansi_enabled = settings.ansi_enabled == 0 ? 1 : 0;
    const bool art = settings.art_mode != 0 && settings.ansi_enabled != 0;
    switch_to(art ? ViewKind::art : ViewKind::line, Entry::kept);
}

// W: the art view is built again from the file as it is now.
void Pager::toggle_view() {
    Settings& settings = session_.settings;
    if (shown_ == ViewKind::art) {
        settings.art_mode = 0;
        art_chosen_ = false;
        switch_to(ViewKind::line, Entry::top);
        return;
    }
    if (settings.ansi_enabled == 0) return;
    settings.text_mode = 0;
    settings.art_mode = 1;
    art_chosen_ = true;
    switch_to(ViewKind::art, Entry::top);
}

// The canvas is built again in the other colour mode, at the same place.
void Pager::toggle_ice() {
    if (shown_ != ViewKind::art || !art_.turn_ice()) return;
    if (!art_.build(stream_.descriptor(), name_)) {
        leaving_ = true;  // ESC while it loaded
        return;
    }
    art_.show_fields();
    art_.redraw();
}

// p: from the line or text view, the art view first, as W makes it.
void Pager::play() {
    Settings& settings = session_.settings;
    if (!stream_.is_open() || settings.ansi_enabled == 0) return;
    if (shown_ != ViewKind::art) {
        settings.text_mode = 0;
        settings.art_mode = 1;
        art_chosen_ = true;
        switch_to(ViewKind::art, Entry::top);
        if (leaving_) return;
    }
    art_.play(stream_.descriptor(), name_);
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
        console.clear_picture();  // the pixel view's would stand over the box
        for (int i = 0; i < session_.settings.text_rows * SCREEN_COLS; ++i) console.put_cell(i, make_cell(' ', ATTR_BLANK));
    }
    if (!show_sauce_box(session_, kind)) session_.flash("No SAUCE record.");
    if (console.screen_mode() != mode) {
        console.set_screen_mode(mode, session_.settings.text_rows);
        shown().redraw();
    }
}

void Pager::find(bool again) {
    View& view = shown();
    if (!finder_.choose_text(session_, again, view.finds_any_character())) return;
    if (!finder_.text().ascii() && !view.finds_any_character()) {
        session_.flash("..not found!");  // typed in the text view, repeated here
        return;
    }
    view.find(finder_.text());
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
    begin(name);  // in the modes as they stand
}

// A list's entry opens in the view that opening it by name chooses, unless
// a switch fixed the view.
void Pager::begin_file(const std::string& name) {
    Settings& settings = session_.settings;
    if (settings.view_switched == 0) {
        const int fd = stream_.descriptor();
        const FileHead head = read_head(fd, false, true, session_.file_kinds.of(fd, name).sauce.present);
        settings.text_mode = choose_view(ViewSwitch::none, head) == ViewKind::text ? 1 : 0;
    }
    begin(name);
}

void Pager::begin(const std::string& name) {
    session_.spool.stop();  // standard input is no longer viewed
    std::fill(std::begin(index_.entry), std::end(index_.entry), 0);  // as allocated
    session_.settings.last_line = LAST_LINE_UNKNOWN;
    session_.renderer.state = RenderState{};  // nothing of the old file's cursor or colours
    art_.forget_file();
    name_ = name;
    StatusLine& status = session_.status;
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
    console.clear_picture();  // the pixel view's would stand over the keys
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

void Pager::show_list(PackList& list) {
    list_view_.show_list(list);
    switch_to(ViewKind::list, Entry::kept);
}

// The file's view ends as it ends at ESC; the memory of its canvas goes too.
void Pager::close_file() {
    stream_.close();
    art_.forget_file();
}

void Pager::run(Command command) {
    // In a file, Enter pages on as Space does.
    if (command == Command::open_entry && stream_.is_open()) command = Command::next_page;
    if (shown().run(command)) return;
    switch (command) {
    case Command::open_entry: pack_.open_entry(list().chosen()); break;
    case Command::next_file: case Command::previous_file:
        if (has_list()) {
            pack_.step(command == Command::next_file);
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
    case Command::play: play(); break;
    case Command::toggle_pixels: to_pixels(); break;
    case Command::sauce: show_sauce(); break;
    case Command::repaint: repaint(); break;
    case Command::help: show_help(); break;
    default: break;
    }
}

}  // namespace

namespace {

// Every event is taken here, in the order the wait gives them; a key is
// read through the session like every other code. Standard input is kept
// while the loop waits, as far as the view needs: what arrives while the
// view shows all there was is drawn at once, its end shows in the view at
// once, and a cut for want of room is told once, as it happens. A playback
// gives the wait its deadline, the time its next frame is due; without one
// it has none.
ViewKind key_loop(Session& session, Pager& pager, LineStream& stream) {
    EventWait& events = session.console.events();
    while (!pager.leaving()) {
        // After the event or the command that met it (End, a search).
        if (session.spool.take_cut_notice()) session.flash(INPUT_CUT_TEXT);
        const Event event = events.next(pager.deadline());
        switch (event.kind) {
        case EventKind::resize: pager.resized(); break;
        case EventKind::input_ended: pager.input_ended(); break;
        case EventKind::input_arrived: pager.input_arrived(); break;
        case EventKind::tick: pager.tick(event.time_ms); break;
        case EventKind::answer: break;
        case EventKind::key: case EventKind::none: break;
        }
        if (event.kind != EventKind::key && event.kind != EventKind::none) continue;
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
        if (pager.play_key(code, extended)) continue;
        pager.run(command);
    }
    // Keys typed ahead of an ESC that cut the loading short go with it.
    if (pager.leaving())
        while (session.console.keys_waiting() > 0) session.read_code();
    stream.close();
    session.console.set_screen_mode(ScreenMode::pc);
    session.console.set_attr(ATTR_TEXT);
    session.console.clear_screen();
    return pager.shown_kind();
}

}  // namespace

ViewKind view_file(Session& session, LineStream& stream, PageIndex& index, const std::string& name) {
    session.console.events().forget_resize();
    Pager pager(session, stream, index, name);
    pager.start_file();
    return key_loop(session, pager, stream);
}

ViewKind view_pack(Session& session, PackList& list, LineStream& stream, PageIndex& index) {
    session.console.events().forget_resize();
    Pager pager(session, stream, index);
    pager.start_list(list);
    return key_loop(session, pager, stream);
}

// Screen row i shows canvas row top + i, columns left to left + 79 (or the
// window's width on the text screen); what lies beyond the canvas is blank
// on black. Each command redraws the whole text area from the canvas, which
// costs no file access.
#include "app/art_view.h"

#include <algorithm>
#include <cstdio>

#include "app/find.h"
#include "app/session.h"
#include "art/art_file.h"
#include "art/file_kind.h"
#include "common/key_codes.h"
#include "common/types.h"
#include "pixel/kitty_graphics.h"
#include "pixel/pixel_font.h"

namespace {

constexpr ScreenCell BEYOND = make_cell(' ', ATTR_BLANK);

// Unpacks 0xRRGGBB: the casts keep the low 8 bits of each shift, so 0xAA5500 gives red 0xAA, green
// 0x55, blue 0.
TextColour colour_of(Rgb rgb) {
    return TextColour::rgb(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// VGA black, whatever the file's palette: never the terminal's own default.
const TextScreenCell BEYOND_TEXT{U' ', {}, {colour_of(0), colour_of(0), 0}, 1};

// The search shows that it is busy past this many cells.
constexpr int64_t LONG_SEARCH_CELLS = 2000000;

}  // namespace

// Loads the file anew and keeps the reader's place as far as the new canvas allows. On failure
// both `canvas_` and `look_` are left empty and the result is false, so the methods that
// dereference them must not be called then.
bool ArtView::build(int fd, const std::string& name) {
    TextConsole& console = session_.console;
    session_.status.set_message("Please wait. Loading...");
    console.present();
    // A NUL inside the title would end it early on the status row.
    const FileKind& kind = session_.file_kinds.of(fd, name);
    nine_ = kind.sauce.present && nine_pixel_spacing(kind.sauce.flags);
    title_ = kind.sauce.title;
    std::replace(title_.begin(), title_.end(), '\0', ' ');
    // The callback turns false once a key is ready and Escape is among those queued. The old
    // canvas stays in place while load_canvas runs and is replaced or dropped after it returns.
    const ArtLoad load{[&console] { return !(console.key_ready() && console.key_queued(key_code::escape)); }, name,
                       ice_, true, &kind};
    std::optional<Canvas> built = load_canvas(fd, load);
    session_.status.clear_message();
    // The picture is of the canvas that goes.
    session_.console.clear_picture();
    picture_.reset();
    if (!built) {
        look_.reset();
        canvas_.reset();
        return false;
    }
    // `look_` is built from `*canvas_`, so it goes before the canvas does and is made again from
    // the new one.
    look_.reset();
    canvas_ = std::make_unique<Canvas>(std::move(*built));
    look_.emplace(*canvas_);
    // A reload may give fewer rows: with `top_` at 120 and 100 rows it becomes 99, the last row.
    top_ = std::min(top_, canvas_->rows() - 1);
    return true;
}

// Changes the wish in `ice_` and nothing on the screen: the canvas in place keeps its colours
// until build or start_playing reads `ice_`. False means that the format has no such choice and
// `ice_` is as it was.
bool ArtView::turn_ice() {
    const ArtFormat format = canvas_->format();
    if (format != ArtFormat::ansi && format != ArtFormat::binary) return false;
    // The opposite of what the canvas shows now, not of `ice_`, which is empty until the reader
    // has chosen.
    ice_ = !canvas_->ice();
    return true;
}

// Drops what belongs to one file. `pixels_`, `scale_` and `baud_` stay, so the next file opens in
// the same view and plays at the last speed. The console's picture is cleared before `picture_` is
// freed, because draw_picture hands over a bare pointer to it.
void ArtView::forget_file() {
    playback_.reset();
    session_.console.clear_picture();
    picture_.reset();
    font_.reset();
    look_.reset();
    canvas_.reset();
    top_ = 0;
    left_ = 0;
    cut_told_ = false;
    damage_told_ = false;
    ice_.reset();
    title_.clear();
}

void ArtView::show_fields() {
    session_.status.set_ansi(1);
    if (playback_) {
        const int baud = playback_->baud();
        const char* state = playback_->paused() ? "Pause" : "Play";
        if (baud == PLAY_MAX) {
            std::snprintf(play_field_, sizeof play_field_, "%s Max", state);
        } else {
            std::snprintf(play_field_, sizeof play_field_, "%s %d", state, baud);
        }
        session_.status.set_fields({play_field_, "", title_.c_str()});
        return;
    }
    const bool ice = canvas_ != nullptr && canvas_->ice();
    const char* indicators = ice ? (pixels_ ? "Art On iCE Pix" : "Art On iCE") : (pixels_ ? "Art On Pix" : "Art On");
    session_.status.set_fields({"", indicators, title_.c_str()});
}

// Needs a canvas. When the pixel view can't start, the setting is cleared as well, so the next
// call doesn't try again and flash the same message.
void ArtView::show_top() {
    top_ = 0;
    left_ = 0;
    // /v, HUEPAGER=/v and V from another view come in pixels.
    if (session_.settings.pixel_view != 0 && !pixels_ && !start_pixels()) session_.settings.pixel_view = 0;
    show_fields();
    session_.status.set_size(canvas_->rows());
    redraw();
    // The key that cut the wait for a pipe short is the reader's answer to
    // the wait, not to a message not yet seen: it stays for the key loop.
    const bool key_for_the_loop = session_.key_cut_wait;
    // The flag is good for one showing: it is copied, then cleared, so the next show_top can flash
    // its messages again.
    session_.key_cut_wait = false;
    tell_once(canvas_->damaged(), damage_told_, "Damaged file..!", key_for_the_loop);
    tell_once(canvas_->cut(), cut_told_, "File too big..!", key_for_the_loop);
}

// `told` is set just when the text is flashed. A message held back for a waiting key therefore
// stays due and can come at the next show_top.
void ArtView::tell_once(bool happened, bool& told, const char* text, bool key_for_the_loop) {
    if (!happened || told || key_for_the_loop) return;
    told = true;
    session_.flash(text);
}

// The text screen is needed when the cells can't be shown as plain PC cells, or when both canvas
// and terminal are wider than 80. A 160-column canvas gets it on a 132-column terminal, but on an
// 80-column one stays on the PC screen and scrolls sideways. shown_rows and window read the
// result, so this runs before them.
void ArtView::choose_screen() {
    const bool wide = canvas_->width() > SCREEN_COLS && session_.console.terminal_columns() > SCREEN_COLS;
    on_text_screen_ = !look_->pc_cells() || wide;
    session_.console.set_screen_mode(on_text_screen_ ? ScreenMode::text : ScreenMode::pc, session_.settings.text_rows);
}

// In the pixel view this is the count from the last draw_picture. On the text screen one terminal
// row is left out, and the result is at least 1 however small the terminal.
int ArtView::shown_rows() const {
    if (pixels_) return picture_rows_;
    return on_text_screen_ ? std::max(1, session_.console.terminal_rows() - 1) : session_.settings.text_rows;
}

// Columns of canvas in view, at least 80 outside the pixel view: a 160-column canvas on a
// 132-column terminal gives 132, a 40-column one gives 80. The terminal itself may be narrower
// than the result.
int ArtView::window() const {
    if (pixels_) return picture_columns_;
    if (!on_text_screen_) return SCREEN_COLS;
    return std::max(SCREEN_COLS, std::min(session_.console.terminal_columns(), canvas_->width()));
}

void ArtView::redraw() {
    if (pixels_) {
        // Sets `picture_rows_`, which shown_rows returns in this view, so the position is worked
        // out after it.
        draw_picture();
        session_.status.set_position(top_ + 1, static_cast<int64_t>(top_) + shown_rows());
        return;
    }
    session_.console.clear_picture();
    choose_screen();
    // The window may have grown since `left_` was set: a canvas of 160 columns in a window of 132
    // allows 28 at most, and one that fits allows 0.
    left_ = static_cast<int16_t>(std::min<int>(left_, std::max(0, canvas_->width() - window())));
    if (on_text_screen_) {
        draw_text_screen();
    } else {
        draw_pc_screen();
    }
    // The percentage is how far down the canvas the screen reaches, or
    // while playing how much of the art is drawn.
    if (playback_) {
        session_.status.set_position(top_ + 1, playback_->played());
        return;
    }
    session_.status.set_position(top_ + 1, static_cast<int64_t>(top_) + shown_rows());
}

void ArtView::resized() {
    if (!canvas_) return;
    if (pixels_) {
        redraw();
        return;
    }
    const bool was_on_text_screen = on_text_screen_;
    choose_screen();
    // The PC screen's grid doesn't depend on the terminal's size, so a change that starts and ends
    // on it needs no new cells. Coming from or going to the text screen does.
    if (was_on_text_screen || on_text_screen_) redraw();
    if (playback_) playback_->follow(shown_rows());
}

void ArtView::set_canvas(Canvas canvas) {
    look_.reset();
    canvas_ = std::make_unique<Canvas>(std::move(canvas));
    look_.emplace(*canvas_);
}

// The descriptor and the name are kept because Home during play starts over from them; the
// descriptor must stay open until playing ends.
bool ArtView::play(int fd, const std::string& name) {
    if (!plays(session_.file_kinds.of(fd, name).format)) {
        session_.flash("Nothing to play.");
        return false;
    }
    play_fd_ = fd;
    play_name_ = name;
    start_playing();
    return true;
}

// The blank first frame, and the clock from when it is out.
void ArtView::start_playing() {
    // The setting gives the speed the first time; after that `baud_` holds the speed at which the
    // last play ended.
    if (!baud_) baud_ = session_.settings.baud;
    const FileKind& kind = session_.file_kinds.of(play_fd_, play_name_);
    playback_ = std::make_unique<Playback>(play_fd_, kind, ice_, *baud_, shown_rows());
    set_canvas(playback_->frame());
    top_ = 0;
    show_fields();
    session_.status.set_size(playback_->length());
    redraw();
    // Repeated after the redraw, since choose_screen may have changed the number of rows the
    // playback was made with.
    playback_->follow(shown_rows());
    session_.console.present();
    playback_->start(session_.console.events().now_ms());
    // A playback that is done at once goes straight to the finished canvas.
    if (playback_->done()) stop();
}

void ArtView::show_frame() {
    set_canvas(playback_->frame());
    // The playback's own top row can lie outside the frame, so it is held to the frame's rows.
    top_ = static_cast<int32_t>(std::clamp<int64_t>(playback_->top(), 0, canvas_->rows() - 1));
    redraw();
    playback_->follow(shown_rows());
}

void ArtView::tick(int64_t now_ms) {
    if (!playback_ || !playback_->advance(now_ms)) return;
    if (playback_->done()) {
        // stop() frees `playback_`, which show_frame would dereference, hence the return.
        stop();
        return;
    }
    show_frame();
}

// The order matters. Speed, final canvas and top row are taken from the playback before it is
// freed, and it is freed before show_fields and redraw, which show the playing state while
// `playback_` is set. Without a playback nothing happens.
void ArtView::stop() {
    if (!playback_) return;
    baud_ = playback_->baud();
    set_canvas(playback_->finish());
    top_ = static_cast<int32_t>(std::clamp<int64_t>(playback_->top(), 0, canvas_->rows() - 1));
    playback_.reset();
    show_fields();
    session_.status.set_size(canvas_->rows());
    redraw();
}

// True means that the key was used up here. Any key without a meaning during play ends it and
// returns false, so the caller can still give that key its usual effect.
bool ArtView::play_key(uint8_t code, bool extended) {
    if (!playback_) return false;
    // What fell due before the key is drawn first: a pause shows it.
    const int64_t now = session_.console.events().now_ms();
    tick(now);
    // The tick may have ended the play; the key is then an ordinary one.
    if (!playback_) return false;
    if (extended && code == key_code::home) {
        // Saved first, because start_playing replaces the playback and takes its speed from
        // `baud_`.
        baud_ = playback_->baud();
        start_playing();
        return true;
    }
    if ((extended && code == key_code::end) || (!extended && code == key_code::lower_p)) {
        stop();
        return true;
    }
    if (!extended && (code == key_code::space || code == key_code::plus || code == key_code::minus)) {
        if (code == key_code::space) {
            playback_->toggle_pause(now);
        } else {
            playback_->step_speed(code == key_code::plus, now);
        }
        show_fields();
        redraw();
        return true;
    }
    stop();
    return false;
}

// Only a canvas whose cells look as their bytes and attributes do comes
// here: the cells go to the pc screen as they are.
void ArtView::draw_pc_screen() {
    const Canvas& canvas = *canvas_;
    const int width = canvas.width();
    const int text_rows = session_.settings.text_rows;
    for (int i = 0; i < text_rows; ++i) {
        const int64_t row = static_cast<int64_t>(top_) + i;
        // Null stands for a row within the canvas that was never drawn on. Its cells are
        // ART_UNDRAWN as far as the canvas is wide, and BEYOND further right.
        const ScreenCell* cells = row < canvas.rows() ? canvas.row(static_cast<int32_t>(row)) : nullptr;
        for (int column = 0; column < SCREEN_COLS; ++column) {
            const int x = left_ + column;
            ScreenCell cell = BEYOND;
            if (row < canvas.rows() && x < width) cell = cells != nullptr ? cells[x] : ART_UNDRAWN;
            session_.console.put_cell(i * SCREEN_COLS + column, cell);
        }
    }
}

// Each cell as it looks (its code page's glyph, its RGB colours).
void ArtView::draw_text_screen() {
    const Canvas& canvas = *canvas_;
    const CellLook& look = *look_;
    TextConsole& console = session_.console;
    const int width = canvas.width();
    const int columns = console.terminal_columns();
    // window() is at least 80, so a 60-column terminal cuts it to 60. On a 100-column terminal
    // with an 80-column canvas, columns 80 to 99 are still written, as blanks, to cover what stood
    // there.
    const int drawn_columns = std::min(columns, window());
    const int rows = shown_rows();
    for (int i = 0; i < rows; ++i) {
        const int64_t row = static_cast<int64_t>(top_) + i;
        const bool in_canvas = row < canvas.rows();
        const ScreenCell* cells = in_canvas ? canvas.row(static_cast<int32_t>(row)) : nullptr;
        const uint16_t* colours = in_canvas ? canvas.colour_row(static_cast<int32_t>(row)) : nullptr;
        for (int column = 0; column < columns; ++column) {
            const int x = left_ + column;
            if (!in_canvas || column >= drawn_columns || x >= width) {
                console.put_text_cell(i, column, BEYOND_TEXT);
                continue;
            }
            const DrawnCell drawn = look.of(cells, colours, x);
            TextScreenCell shown;
            shown.ch = drawn.glyph;
            shown.style = {colour_of(drawn.foreground), colour_of(drawn.background), 0};
            console.put_text_cell(i, column, shown);
        }
    }
}

// Each command moves `top_` or `left_` within the canvas and falls out to the one redraw below.
// False means that the command isn't this view's, and nothing has changed.
bool ArtView::run(Command command) {
    const int text_rows = shown_rows();
    const int32_t rows = canvas_->rows();
    switch (command) {
    case Command::next_page: {
        // Pages overlap by one row: with 24 rows shown, top 0 goes to 23. A step past the last row
        // is not shortened but dropped: in a canvas of 40 rows, 23 would go to 46, so it stays at
        // 23.
        const int64_t next = static_cast<int64_t>(top_) + text_rows - 1;
        if (next <= rows - 1) top_ = static_cast<int32_t>(next);
        break;
    }
    case Command::previous_page: top_ = std::max(0, top_ - (text_rows - 1)); break;
    case Command::line_down: top_ = std::min(rows - 1, top_ + 1); break;
    case Command::line_up: top_ = std::max(0, top_ - 1); break;
    case Command::column_right:
        // The last column stops at the right edge: 160 columns in a window of 80 let `left_` reach
        // 80.
        left_ = static_cast<int16_t>(std::min(std::max(0, canvas_->width() - window()), left_ + 1));
        break;
    case Command::column_left: left_ = static_cast<int16_t>(std::max(0, left_ - 1)); break;
    case Command::top: top_ = 0; break;
    // Fills the last page: 100 rows with 24 shown give 76, and a canvas shorter than the screen
    // gives 0.
    case Command::end: top_ = std::max(0, rows - text_rows); break;
    case Command::toggle_clrscr: return true;  // no meaning on a canvas
    case Command::toggle_pixels:
        turn_pixels();
        return true;
    case Command::zoom:
        if (!pixels_) return true;
        // Swaps 1 and 2, the two scales.
        scale_ = 3 - scale_;
        break;
    default: return false;
    }
    redraw();
    return true;
}

// Sets `pixels_` on success and leaves it alone on failure, after a message. The caller does the
// redraw and looks after the setting.
bool ArtView::start_pixels() {
    const PixelTerminal terminal = session_.console.pixel_terminal();
    if (!(terminal.kitty || terminal.sixel) || terminal.cell_width <= 0 || terminal.cell_height <= 0) {
        session_.flash("No pixel graphics on this terminal.");
        return false;
    }
    // build drops the picture but not the font, so either one missing makes both anew: the font
    // depends on the canvas just loaded.
    if (font_ == nullptr || picture_ == nullptr) {
        FontResult font = font_for(*canvas_);
        if (font.font == nullptr) {
            session_.flash(font.error.c_str());
            return false;
        }
        font_ = std::move(font.font);
        picture_ = std::make_unique<PixelPicture>(*canvas_, *font_, nine_);
        static uint64_t serials = 0;
        // The counter is shared by all views and goes up with each picture, so a new picture
        // differs from the old one even if it lands at the same address.
        picture_serial_ = ++serials;
    }
    pixels_ = true;
    return true;
}

void ArtView::turn_pixels() {
    if (pixels_) {
        pixels_ = false;
        session_.settings.pixel_view = 0;
        session_.console.clear_picture();
    } else if (start_pixels()) {
        session_.settings.pixel_view = 1;
    } else {
        return;
    }
    show_fields();
    redraw();
}

// The text rows are VGA black under the picture, which the terminal places
// over them; V x P glyphs fit the rows' pixels.
void ArtView::draw_picture() {
    TextConsole& console = session_.console;
    // The view can still be on when the picture is gone, after build or forget_file; it is then
    // made here for the new canvas.
    if (picture_ == nullptr && !start_pixels()) {
        // Must come before the redraw, which would otherwise call draw_picture again without end.
        pixels_ = false;
        redraw();
        return;
    }
    on_text_screen_ = true;
    console.set_screen_mode(ScreenMode::text, session_.settings.text_rows);
    const PixelTerminal terminal = console.pixel_terminal();
    const int rows = std::max(1, console.terminal_rows() - 1);
    const int columns = console.terminal_columns();
    for (int i = 0; i < rows; ++i)
        for (int column = 0; column < columns; ++column) console.put_text_cell(i, column, BEYOND_TEXT);
    picture_columns_ = cells_fitting(columns * terminal.cell_width, picture_->cell_width() * scale_);
    picture_rows_ = cells_fitting(rows * terminal.cell_height, picture_->cell_height() * scale_);
    // Uses the column count just computed, since zooming or a resize changes how far the window
    // can go right.
    left_ = static_cast<int16_t>(std::clamp<int>(left_, 0, std::max(0, canvas_->width() - picture_columns_)));
    PictureShown shown;
    shown.serial = picture_serial_;
    // A bare pointer: `picture_` keeps ownership, so the console's picture has to be cleared
    // before it is reset.
    shown.picture = picture_.get();
    shown.top = top_;
    shown.left = left_;
    shown.rows = picture_rows_;
    shown.columns = picture_columns_;
    shown.scale = scale_;
    console.set_picture(shown);
}

void ArtView::show_from(int32_t row) {
    top_ = std::clamp(row, 0, canvas_->rows() - 1);
    redraw();
}

KeysHelp ArtView::keys_help() const {
    static const char* const LINES[] = {
        "PgDn Enter Space   next page of the picture",
        "PgUp               previous page",
        "Down Up            one row down, up",
        "Right Left         one column right, left",
        "Home End           top, bottom of the picture",
        "A                  ANSI display off: the plain line view",
        "W                  the line view",
        "B                  iCE colours on or off: blink as bright backgrounds",
        "p                  play it as it arrived over a modem (Space pauses)",
        "V                  pixel view on or off: the art in its own font",
        "Z                  in the pixel view, every pixel doubled or not",
        "S                  the SAUCE record: title, author, comments",
        "F /                find a text, in the rows below the top row",
        "N                  search next: the same text again",
        "L                  load another file (Tab completes the name)",
    };
    return LINES;
}

// Searches downwards from the row below the top one, without wrapping, so that the same search
// repeated moves on to the next matching row. A match is brought to the top row of the screen;
// without one the view stays where it is.
void ArtView::find(const SearchText& text) {
    const Canvas& canvas = *canvas_;
    const int width = canvas.width();
    const int32_t rows = canvas.rows();
    // At 80 columns this is reached with more than 25,000 rows left to search.
    const bool long_search = static_cast<int64_t>(rows - top_) * width > LONG_SEARCH_CELLS;
    if (long_search) announce_long_search(session_);
    // A row never drawn on is blanks alone.
    bool blank_matches = text.length() <= width;
    // True for a text of spaces that fits the width; any other character makes it false for good.
    for (int k = 0; k < text.length(); ++k) blank_matches = blank_matches && text.folded(k) == ' ';
    int32_t found = -1;
    for (int32_t row = top_ + 1; row < rows && found < 0; ++row) {
        const ScreenCell* cells = canvas.row(row);
        if (cells == nullptr ? blank_matches : find_in_cells(cells, width, text) >= 0) found = row;
    }
    if (long_search) session_.status.clear_message();
    if (found < 0) {
        session_.flash("..not found!");
        return;
    }
    // Comes before the test of `pixels_`, because its redraw may fall back from the pixel view. It
    // also leaves the match in screen row 0, where the highlighting looks for it.
    show_from(found);
    if (pixels_) {
        // The match's cells in reverse colours until the next redraw.
        const ScreenCell* cells = canvas.row(found);
        // Stays -1 when the match is a row never drawn on, and then nothing is marked.
        const int first = cells != nullptr ? find_in_cells(cells, width, text) : -1;
        if (first >= 0 && session_.console.picture() != nullptr) {
            PictureShown shown = *session_.console.picture();
            shown.marked_row = found;
            shown.marked_first = first;
            // One past the last column: 5 characters from column 10 end at 15.
            shown.marked_end = first + text.length();
            session_.console.set_picture(shown);
        }
        return;
    }
    if (on_text_screen_) {
        highlight_on_text_screen(found, text);
    } else {
        highlight_match(session_.console, session_.highlight, text);
    }
}

// The match's colours swapped where it is in the window; the next redraw
// takes the mark away.
void ArtView::highlight_on_text_screen(int32_t row, const SearchText& text) {
    const ScreenCell* cells = canvas_->row(row);
    if (cells == nullptr) return;
    // The search covers the row from `left_` on, so a match that starts left of the window isn't
    // marked. With `left_` 20, a hit at index 5 gives column 25; no hit gives -1 and so 19, which
    // the next line catches.
    const int first = left_ + find_in_cells(cells + left_, canvas_->width() - left_, text);
    if (first < left_) return;
    TextConsole& console = session_.console;
    // Clipped to the window and the terminal, since a match may run past the right edge.
    const int end = std::min({first + text.length(), left_ + window(), left_ + console.terminal_columns()});
    for (int x = first; x < end; ++x) {
        TextScreenCell cell = console.text_cell(0, x - left_);
        std::swap(cell.style.fg, cell.style.bg);
        console.put_text_cell(0, x - left_, cell);
    }
}

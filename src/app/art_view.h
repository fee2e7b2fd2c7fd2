// The art view: the file shown as its canvas, a PC screen of the art's own
// width, paged by canvas rows instead of file lines. The canvas is built
// once, when the view first shows, and kept until it is asked for again.
// Art that does not look as its bytes and attributes do on a PC (colours
// of its own, another code page), or wider than 80 columns on a wider
// terminal, is drawn on the terminal-sized text screen in RGB instead.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/view.h"
#include "art/canvas.h"
#include "art/cell_look.h"
#include "app/playback.h"
#include "pixel/pixel_picture.h"

struct Session;

class ArtView final : public View {
public:
    explicit ArtView(Session& session) : session_(session) {}

    // Builds the canvas of the open file, with the loading message on the
    // status row while it runs, and keys read as it goes: false, with no
    // canvas, when ESC stopped it (the ESC stays queued for the key loop).
    // `name` is the file's, whose extension can say its format.
    bool build(int fd, const std::string& name);
    bool built() const { return canvas_ != nullptr; }
    // B: iCE colours turned over for the file shown, to take effect at the
    // next build; false when its format always shows all 16 backgrounds.
    bool turn_ice();
    // Another file: the canvas of the old one is dropped.
    void forget_file();

    void show_fields() override;
    // At the top of the canvas, drawn, with the status row set for it; the
    // first time a damaged or cut canvas shows, "Damaged file..!" or "File
    // too big..!" flashes.
    void show_top() override;
    void redraw() override;
    // The terminal's size changed: the window and the screen drawn on
    // follow it.
    void resized() override;
    bool run(Command command) override;

    // Plays the open file `fd` from its first byte, at the speed last
    // played at (--baud's at first); false, with "Nothing to play."
    // flashed, for a format that does not play.
    bool play(int fd, const std::string& name);
    bool playing() const { return playback_ != nullptr; }
    // When the next frame is due (NO_DEADLINE when not playing).
    int64_t deadline() const { return playback_ ? playback_->deadline() : NO_DEADLINE; }
    // The frame of the bytes due by `now_ms`; the playing stops after the
    // last byte.
    void tick(int64_t now_ms);
    // A key while playing: true when it was the playback's own; any other
    // stops the playing first and is left to be acted on.
    bool play_key(uint8_t code, bool extended);
    // The last frame, the window where the drawing left it.
    void stop();
    // Through the canvas rows below the top row.
    void find(const SearchText& text) override;
    KeysHelp keys_help() const override;

private:
    void show_from(int32_t row);
    void set_canvas(Canvas canvas);
    void start_playing();
    void show_frame();
    // The text screen or the pc screen, chosen for the canvas and terminal.
    void choose_screen();
    void draw_pc_screen();
    void draw_text_screen();
    // Rows of the canvas on the screen, and columns of it (V) on the text
    // screen.
    int shown_rows() const;
    int window() const;
    void highlight_on_text_screen(int32_t row, const SearchText& text);
    void tell_once(bool happened, bool& told, const char* text, bool key_for_the_loop);
    // V: the pixel view on, when the terminal takes pictures (else a flash
    // and nothing changes), or off.
    void turn_pixels();
    bool start_pixels();
    void draw_picture();

    Session& session_;
    std::unique_ptr<Canvas> canvas_;
    int32_t top_ = 0;    // first canvas row shown
    int16_t left_ = 0;   // first canvas column shown
    bool cut_told_ = false;
    bool damage_told_ = false;
    std::optional<bool> ice_;  // by hand, whatever the record says
    std::string title_;        // the record's, for the status row
    bool on_text_screen_ = false;
    std::optional<CellLook> look_;  // of canvas_
    // While playing: canvas_ is the frame shown.
    std::unique_ptr<Playback> playback_;
    int play_fd_ = -1;
    std::string play_name_;
    std::optional<int> baud_;  // the speed last played at
    char play_field_[16] = {};

    // The pixel view: on or off, its doubling, the font and the picture
    // of canvas_ (made when first drawn in pixels), the glyphs fitting the
    // screen (V x P), and whether the record asks for 9-pixel cells.
    bool pixels_ = false;
    int scale_ = 1;
    bool nine_ = false;
    std::shared_ptr<const ArtFont> font_;
    std::unique_ptr<PixelPicture> picture_;
    uint64_t picture_serial_ = 0;
    int picture_columns_ = 1;
    int picture_rows_ = 1;
};

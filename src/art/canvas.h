// The art view's canvas: the file's art interpreted once, from its first
// byte, as a PC screen of a given width would show it, wrap included. Rows
// are kept in blocks that exist only once something is drawn on them, so a
// cursor sent far down costs nothing and the cell bound caps the memory.
// While it is built, a wide row keeps only the span of cells written one by
// one and a blank on either side of it, so clearing the canvas or erasing a
// row costs the same however much was drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "art/art_format.h"
#include "art/code_page.h"
#include "common/pc_colours.h"
#include "common/types.h"

constexpr int ART_DEFAULT_WIDTH = 80;
constexpr int ART_MAX_WIDTH = 1023;         // of ANSI art, by its SAUCE record
constexpr int ART_MAX_FORMAT_WIDTH = 4096;  // of the formats that give their own
constexpr int64_t ART_MAX_BYTES = int64_t{64} << 20;  // of art interpreted
constexpr int64_t ART_MAX_CELLS = 8000000;            // kept on the canvas

// A cell nobody drew: a blank in light grey on black.
constexpr ScreenCell ART_UNDRAWN = make_cell(' ', ATTR_TEXT);

// A colour as 0xRRGGBB.
using Rgb = uint32_t;
using Palette = std::array<Rgb, 16>;
struct CellRgb {
    Rgb foreground, background;
    bool operator==(const CellRgb&) const = default;
};
// A font a file carries: glyphs 8 pixels wide, each `height` bytes (one a
// pixel row, bit 7 the leftmost pixel), 256 of them or 512 (attribute bit 3
// choosing the second half). Bytes of a font cut short stay 0.
struct ArtFont {
    int height = 16;
    int glyphs = 256;
    std::vector<uint8_t> bitmaps;  // glyphs x height bytes, glyph 0 first
    const uint8_t* glyph(int index) const { return bitmaps.data() + static_cast<std::size_t>(index) * height; }
};

// Cell colours the canvas can tell apart; later ones show as the cell's
// attribute does.
constexpr std::size_t ART_MAX_CELL_COLOURS = 65535;

class Canvas {
public:
    int width() const { return width_; }
    // Rows down to the lowest one drawn or erased on, at least one.
    int32_t rows() const { return rows_; }
    bool ice() const { return ice_; }
    // The art went past the bytes interpreted or drew below the kept rows.
    bool cut() const { return cut_; }
    ArtFormat format() const { return format_; }
    // The bytes did not fit the format: the canvas is what was read of them.
    bool damaged() const { return damaged_; }
    // The file carries a font of its own, which a text screen draws as the
    // code page's glyphs.
    bool own_font() const { return font_ != nullptr; }
    const ArtFont* font() const { return font_.get(); }
    // The set the glyphs are shown in: the record's, 437 with a font.
    int code_page() const { return code_page_; }
    // The file's own 16 colours, which the cells' attributes pick from as
    // they would from the VGA colours; nullptr for the VGA colours.
    const Palette* palette() const { return has_palette_ ? &palette_ : nullptr; }
    // Colours of each cell's own (TundraDraw's): for the row's `width()`
    // cells, 0 for a cell shown by its attribute, else an index into
    // `cell_colours()`. nullptr for a row with none.
    const uint16_t* colour_row(int32_t row) const;
    const std::vector<CellRgb>& cell_colours() const { return cell_colours_; }
    // The row's `width()` cells, or nullptr for a row never touched (all
    // ART_UNDRAWN). Valid for 0 <= row < rows().
    const ScreenCell* row(int32_t row) const;
    ScreenCell cell(int32_t row, int column) const;

private:
    friend class CanvasWriter;
    friend void reduce_to_vga(Canvas& canvas);
    static constexpr int32_t BLOCK_ROWS = 64;

    int width_ = ART_DEFAULT_WIDTH;
    int32_t rows_ = 1;
    bool ice_ = false;
    bool cut_ = false;
    ArtFormat format_ = ArtFormat::ansi;
    bool damaged_ = false;
    std::shared_ptr<const ArtFont> font_;
    int code_page_ = CODE_PAGE_437;
    bool has_palette_ = false;
    Palette palette_{};
    std::vector<std::unique_ptr<ScreenCell[]>> blocks_;
    // Beside blocks_, when cells carry their own colours; entry 0 of
    // cell_colours_ stands for none.
    std::vector<std::unique_ptr<uint16_t[]>> colour_blocks_;
    std::vector<CellRgb> cell_colours_;
};

// The VGA colours in PC order, as 0xRRGGBB.
extern const Palette VGA_PALETTE;

// The canvas in the VGA colours alone: each attribute's colours taken to
// the nearest VGA colours of the file's palette, and the cells' own colours
// dropped (their attributes are already the nearest).
void reduce_to_vga(Canvas& canvas);

// Fills a canvas for every format's reader: cells put anywhere, rows erased
// from either end or whole, the canvas cleared, each in time that does not
// grow with what was drawn before.
class CanvasWriter {
public:
    explicit CanvasWriter(int width);
    // A copy of everything written so far, to be finished on its own while
    // this one goes on: the canvas so far. Costs a copy of the cells.
    CanvasWriter(const CanvasWriter& other);
    CanvasWriter& operator=(const CanvasWriter&) = delete;
    CanvasWriter(CanvasWriter&&) = default;

    int width() const { return canvas_.width_; }
    // Row `row` ready to be written from `column` on: the row's first cell,
    // or nullptr when the row is past the kept rows (the canvas is then
    // cut). The cells written from `column` on are told with `written_to`.
    ScreenCell* row_from(int64_t row, int column) {
        if (row == row_ && (!lazy_ || (column >= span_->lo && column <= span_->hi))) return cells_;
        return row_from_elsewhere(row, column);
    }
    // Cells `column` to `end` - 1 of the row last given by `row_from` hold
    // what was written there.
    void written_to(int end) {
        if (lazy_ && end > span_->hi) span_->hi = static_cast<uint16_t>(end);
    }
    void put(int64_t row, int column, ScreenCell cell);
    // Cells `first` to `last` (at most the last column) of `row` become
    // blanks in `attr` (and colours `colours`, with cell colours); the range
    // starts at column 0 or ends at the last. The row counts as drawn on
    // even when the range is empty.
    void erase(int64_t row, int first, int last, uint8_t attr, uint16_t colours = 0);
    // Nothing drawn so far remains.
    void clear();
    void set_ice(bool ice) { canvas_.ice_ = ice; }
    void set_cut() { canvas_.cut_ = true; }
    void set_damaged() { canvas_.damaged_ = true; }
    // The file's font, its bytes to come: written through `font_bytes`.
    void set_font(int height, int glyphs) {
        auto font = std::make_shared<ArtFont>();
        font->height = height;
        font->glyphs = glyphs;
        font->bitmaps.assign(static_cast<std::size_t>(height) * glyphs, 0);
        font_ = font;
        canvas_.font_ = std::move(font);
    }
    // The font's bytes (set_font's height x glyphs).
    uint8_t* font_bytes() { return font_->bitmaps.data(); }
    void set_palette(const Palette& palette) {
        canvas_.palette_ = palette;
        canvas_.has_palette_ = true;
    }
    // The canvas has at least `rows` rows (those past the kept rows cut it).
    void set_rows(int64_t rows);
    // Cells get colours of their own from now on (those written before
    // show by their attribute).
    void keep_cell_colours();
    bool keeps_cell_colours() const { return cell_colours_; }
    // The index `put_coloured` takes for these colours.
    uint16_t colour_index(const CellRgb& colours);
    // The colours of the cells of the row last given by `row_from`, with
    // cell colours (else nullptr).
    uint16_t* colours_of_row() { return colours_; }
    void put_coloured(int64_t row, int column, ScreenCell cell, uint16_t colours) {
        ScreenCell* cells = row_from(row, column);
        if (cells == nullptr) return;
        cells[column] = cell;
        written_to(column + 1);
        colours_[column] = colours;
    }
    // A finished canvas marked with its file's format and code page.
    static void mark(Canvas& canvas, ArtFormat format, int code_page) {
        canvas.format_ = format;
        canvas.code_page_ = code_page;
    }
    // Rows 0 to row_limit() - 1 are kept.
    int64_t row_limit() const { return row_limit_; }
    // A window of `rows` rows kept over the row last drawn or erased on, as
    // a playback's screen follows the drawing: a row below it becomes its
    // bottom row, one above it its top row; a clear takes it to row 0.
    void follow(int rows) { follow_rows_ = rows; }
    int64_t followed_top() const { return follow_top_; }
    Canvas finish();

private:
    // A wide row while it is built: cells lo to hi - 1 as written, blanks
    // in attribute `left` (and colours `left_colours`, with cell colours)
    // before them and in `right` after.
    struct RowSpan {
        uint16_t lo = 0, hi = 0;
        uint8_t left = ATTR_TEXT, right = ATTR_TEXT;
        uint16_t left_colours = 0, right_colours = 0;
    };
    // Rows narrower than this are written out at once: their fills are
    // too short to be worth a span, whose memory would outweigh the row's.
    static constexpr int LAZY_WIDTH = 32;

    ScreenCell* row_from_elsewhere(int64_t row, int column);
    bool select(int64_t row);
    uint16_t colour_index_of(const CellRgb& colours);
    std::size_t colour_slot(uint64_t key) const;
    void widen_span(int column);
    void materialise(std::size_t block);

    Canvas canvas_;
    std::shared_ptr<ArtFont> font_;  // the canvas's, being filled
    bool lazy_;
    int64_t row_limit_;    // rows 0 to row_limit_ - 1 are kept
    int64_t lowest_ = -1;  // lowest row drawn or erased on since the last clear
    // Per block: the spans of its rows (wide rows only) and a bit for each
    // row written since the last clear; the blocks with such rows, so a
    // clear resets only those.
    std::vector<std::unique_ptr<RowSpan[]>> spans_;
    std::vector<uint64_t> written_rows_;
    std::vector<uint32_t> written_blocks_;
    int64_t rows_at_least_ = 1;
    bool cell_colours_ = false;
    // An open hash of the colours met to their index, a word a slot so a
    // search reads one word: fore- and background in bits 0 to 47, the
    // index above them. No colours met get index 0, so 0 is an empty slot.
    std::vector<uint64_t> colour_slots_;
    // The colours last asked for (none yet: no RGB has a top byte).
    CellRgb last_colours_{0xFF000000, 0};
    uint16_t last_index_ = 0;
    int follow_rows_ = 0;  // 0: no window followed
    int64_t follow_top_ = 0;
    // The row last selected.
    int64_t row_ = -1;
    ScreenCell* cells_ = nullptr;
    RowSpan* span_ = nullptr;
    uint16_t* colours_ = nullptr;  // with cell colours
};

// The nearest of the 16 VGA colours to 0xRRGGBB (PC colour number); a tie
// goes to the lower number.
inline int nearest_vga(Rgb rgb) {
    return nearest_vga(static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF));
}

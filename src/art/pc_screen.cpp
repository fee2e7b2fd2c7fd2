// Binary screens and Artworx files: the PC's text-mode memory as it was,
// pairs of glyph and attribute row by row. Artworx puts a version byte, a
// palette of 64 colours and a font before them and always shows bright
// backgrounds; a binary screen's bit 7 is blink unless iCE colours are on.
#include "art/art_reader.h"

namespace {

constexpr std::size_t ARTWORX_HEAD = 1 + 192;  // version byte, 64 colours of 3 bytes
constexpr int64_t ARTWORX_FONT = 4096;
// The file's 16 colours among the 64.
constexpr int ARTWORX_COLOURS[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

class PcScreenReader : public ArtReader {
public:
    PcScreenReader(int width, bool ice, bool artworx)
        : writer_(width), cursor_(writer_), attr_mask_(ice ? 0xFF : 0x7F),
          stage_(artworx ? Stage::head : Stage::cells) {
        writer_.set_ice(ice);
    }
    PcScreenReader(const PcScreenReader& other)
        : ArtReader(other), writer_(other.writer_), cursor_(other.cursor_, writer_), attr_mask_(other.attr_mask_),
          stage_(other.stage_), gather_(other.gather_), font_read_(other.font_read_) {}

    Canvas so_far() override {
        cursor_.done();
        PcScreenReader copy(*this);
        return copy.finish(false);
    }

    bool feed(const uint8_t* bytes, std::size_t length) override {
        const uint8_t* p = bytes;
        const uint8_t* const end = bytes + length;
        if (stage_ == Stage::head) {
            const uint8_t* head = gather_.take(p, end, ARTWORX_HEAD);
            if (head == nullptr) return true;
            Palette palette{};
            for (int i = 0; i < 16; ++i) palette[i] = six_bit_rgb(head + 1 + 3 * ARTWORX_COLOURS[i]);
            writer_.set_palette(palette);
            writer_.set_font(16, 256);
            stage_ = Stage::font;
        }
        if (stage_ == Stage::font) {
            const int64_t n = std::min<int64_t>(end - p, ARTWORX_FONT - font_read_);
            std::copy(p, p + n, writer_.font_bytes() + font_read_);
            p += n;
            font_read_ += n;
            if (font_read_ < ARTWORX_FONT) return true;
            stage_ = Stage::cells;
        }
        // A pair split between two pieces, then whole pairs.
        if (gather_.holding()) {
            const uint8_t* pair = gather_.take(p, end, 2);
            if (pair == nullptr) return true;
            if (!put(pair)) return false;
        }
        for (; end - p >= 2; p += 2)
            if (!put(p)) return false;
        if (p < end) gather_.take(p, end, 2);
        return true;
    }

    Canvas finish(bool more_art) override {
        cursor_.done();
        // An odd last byte is no cell, and a last row not full shows as far
        // as it goes; a header or font cut short is damage.
        if (stage_ != Stage::cells) writer_.set_damaged();
        if (more_art) writer_.set_cut();
        return writer_.finish();
    }

private:
    enum class Stage : uint8_t { head, font, cells };

    bool put(const uint8_t* pair) {
        return cursor_.put(make_cell(pair[0], static_cast<uint8_t>(pair[1] & attr_mask_)));
    }

    CanvasWriter writer_;
    CellCursor cursor_;
    uint8_t attr_mask_;
    Stage stage_;
    Gather gather_;
    int64_t font_read_ = 0;
};

}  // namespace

std::unique_ptr<ArtReader> make_pc_screen_reader(int width, bool ice, bool artworx) {
    return std::make_unique<PcScreenReader>(width, ice, artworx);
}
